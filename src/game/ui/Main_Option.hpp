#pragma once
// The options panel: merge count, computer sounds and the four physics sliders, all straight from and to
// the settings store. It also lights the chosen merge rule's button, says in one line what that rule does,
// and shows each slider's value beside it.

#include <vector>

#include "engine/core/Math.hpp"
#include "engine/core/Object.hpp"

namespace eng {
class Text;
class Slider;
class RoundedImage;
}  // namespace eng

class Main_Option : public eng::Component {
 public:
  void Awake() override;
  void Start() override;
  void Update() override;

  eng::Text* MergeLv = nullptr;
  eng::Text* CpuSound = nullptr;
  eng::Slider* FrictionSlider = nullptr;
  eng::Slider* BounceSlider = nullptr;
  eng::Slider* SpeedSlider = nullptr;
  eng::Slider* WeightSlider = nullptr;

  std::vector<eng::RoundedImage*> MergeButtons;  // for "Merge" 1, 2 and 3
  eng::Color MergeChosenColor = eng::Color::White();
  eng::Color MergeOtherColor = eng::Color::White();
  eng::Text* MergeHint = nullptr;
  eng::Text* FrictionValue = nullptr;
  eng::Text* BounceValue = nullptr;
  eng::Text* SpeedValue = nullptr;
  eng::Text* WeightValue = nullptr;

  // The name of each merge rule as the panel shows it ("2 Merge", "3 Merge", "???"), and in one line what it
  // does; both empty for values that have no rule.
  static const char* RuleName(int merge);
  static const char* RuleHint(int merge);
};
