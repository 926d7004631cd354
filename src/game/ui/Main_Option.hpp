#pragma once
// The options panel: merge count, computer sounds, the music and effects volumes and the four physics
// sliders, all straight from and to the settings store. It also lights the chosen merge rule's button, says in
// one line what that rule does, and shows each slider's value beside it. The volumes act at once on what plays.

#include <array>
#include <vector>

#include "engine/core/Math.hpp"
#include "engine/core/Object.hpp"

namespace eng {
class Text;
class Slider;
class RoundedImage;
}  // namespace eng

namespace mergeduel {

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
  eng::Slider* MusicSlider = nullptr;
  eng::Slider* EffectsSlider = nullptr;

  std::vector<eng::RoundedImage*> MergeButtons;  // for "Merge" 1, 2 and 3
  eng::Color MergeChosenColor = eng::Color::White();
  eng::Color MergeOtherColor = eng::Color::White();
  eng::Text* MergeHint = nullptr;
  eng::Text* FrictionValue = nullptr;
  eng::Text* BounceValue = nullptr;
  eng::Text* SpeedValue = nullptr;
  eng::Text* WeightValue = nullptr;
  eng::Text* MusicValue = nullptr;
  eng::Text* EffectsValue = nullptr;

  // The panel's slider rows, top to bottom: caption, the slider's interface name, its fields and the line
  // that says what it changes.
  struct SliderRow {
    const char* caption;
    const char* name;
    eng::Slider* Main_Option::*slider;
    eng::Text* Main_Option::*value;
    const char* hint;
  };
  static const std::array<SliderRow, 6> kSliderRows;

  // The name of each merge rule as the panel shows it ("2 Merge", "3 Merge", "???"), and in one line what it
  // does; both empty for values that have no rule.
  static const char* RuleName(int merge);
  static const char* RuleHint(int merge);
};

}  // namespace mergeduel
