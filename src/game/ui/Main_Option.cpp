#include "game/ui/Main_Option.hpp"

#include <string>

#include "engine/store/Stores.hpp"
#include "engine/ui/Slider.hpp"
#include "engine/ui/Text.hpp"
#include "game/shell/GameSettings.hpp"

namespace {
struct Binding {
  eng::Slider* Main_Option::*slider;
  const char* key;
};
constexpr Binding kSliders[] = {{&Main_Option::FrictionSlider, "Friction"},
                                {&Main_Option::BounceSlider, "Bounce"},
                                {&Main_Option::SpeedSlider, "Speed"},
                                {&Main_Option::WeightSlider, "Weight"}};
}  // namespace

void Main_Option::Awake() {
  // Before the handlers exist, so these values are not written back.
  for (const Binding& b : kSliders) {
    if (eng::Slider* s = this->*b.slider) s->SetValueWithoutNotify(GameSettings::Slider(b.key));
  }
}

void Main_Option::Start() {
  for (const Binding& b : kSliders) {
    eng::Slider* s = this->*b.slider;
    if (!s) continue;
    const std::string key = b.key;
    s->AddListener([key](float v) { eng::Stores::Settings().SetFloat(key, v); });
  }
}

void Main_Option::Update() {
  if (MergeLv) {
    switch (GameSettings::Merge()) {
      case 1: MergeLv->text = "2 Merge"; break;
      case 2: MergeLv->text = "3 Merge"; break;
      case 3: MergeLv->text = "???"; break;
      default: break;
    }
  }
  if (CpuSound) {
    switch (GameSettings::CpuSound()) {
      case 1: CpuSound->text = "ON"; break;
      case 2: CpuSound->text = "OFF"; break;
      default: break;
    }
  }
}
