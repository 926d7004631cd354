#pragma once
// The options panel: merge count, computer sounds and the four physics sliders, all straight from and to
// the settings store.

#include "engine/core/Object.hpp"

namespace eng {
class Text;
class Slider;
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
};
