#pragma once
// A label that reads its text again twice a second (gold, best scores): cheap, and it follows whatever
// changed the value, in this scene or a store.

#include <functional>
#include <string>

#include "engine/core/Object.hpp"

namespace eng {
class Text;
}

namespace mergeduel {

class PolledLabel : public eng::Component {
 public:
  void OnEnable() override;
  void Update() override;

  eng::Text* label = nullptr;
  std::function<std::string()> source;
  // When set, the text is built again only when this value changes (for a text dearer to build than to
  // check, such as a caption longer than a short string's room).
  std::function<int()> version;
  float period = 0.5f;

  // The gold balance, the best solo score under the current merge rule, and that score's caption, which
  // names the rule.
  static std::string Gold();
  static std::string BestSolo();
  static std::string BestSoloCaption();
  static int BestSoloCaptionVersion();  // what the caption depends on: the merge rule

 private:
  void Refresh();
  float wait_ = 0.0f;
  int shownVersion_ = 0;
  bool hasVersion_ = false;
};

}  // namespace mergeduel
