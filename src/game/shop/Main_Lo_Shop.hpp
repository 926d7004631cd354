#pragma once
// The lobby shop panel: its entries offer the profile pictures of one character, one variant each, for
// gold. Fills them with character 0 when it starts.

#include <vector>

#include "engine/core/Math.hpp"
#include "engine/core/Object.hpp"

namespace eng {
class RoundedImage;
class RectTransform;
}  // namespace eng

namespace mergeduel {

class Plitme;

class Main_Lo_Shop : public eng::Component {
 public:
  void Start() override;

  // Entry i shows variant i of character `f`; entries past the last variant are switched off.
  void ButtonSetup(int f);
  void ResetPlitmes();

  std::vector<Plitme*> Plitmes;  // in display order

  // The character tabs, tab f for character f: the one on show is lit.
  std::vector<eng::RoundedImage*> CharacterTabs;
  eng::Color TabColor = eng::Color::White();
  eng::Color ShownTabColor = eng::Color::White();
  eng::RectTransform* TabMarker = nullptr;  // moved under the tab on show
  int shownCharacter() const { return shown_; }

 private:
  int shown_ = 0;
};

}  // namespace mergeduel
