#pragma once
// A label that reads its text again twice a second (gold, best scores): cheap, and it follows whatever
// changed the value, in this scene or a store.

#include <functional>
#include <string>

#include "engine/core/Object.hpp"

namespace eng {
class Text;
}

class PolledLabel : public eng::Component {
 public:
  void OnEnable() override;
  void Update() override;

  eng::Text* label = nullptr;
  std::function<std::string()> source;
  float period = 0.5f;

  // The gold balance, the best solo score under the current merge rule, and that score's caption, which
  // names the rule.
  static std::string Gold();
  static std::string BestSolo();
  static std::string BestSoloCaption();

 private:
  void Refresh();
  float wait_ = 0.0f;
};
