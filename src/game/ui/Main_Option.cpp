#include "game/ui/Main_Option.hpp"

#include <fmt/format.h>

#include <string>

#include "engine/store/Stores.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Slider.hpp"
#include "engine/ui/Text.hpp"
#include "game/shell/GameSettings.hpp"

namespace {
struct Binding {
  eng::Slider* Main_Option::*slider;
  eng::Text* Main_Option::*value;
  const char* key;
};
constexpr Binding kSliders[] = {{&Main_Option::FrictionSlider, &Main_Option::FrictionValue, "Friction"},
                                {&Main_Option::BounceSlider, &Main_Option::BounceValue, "Bounce"},
                                {&Main_Option::SpeedSlider, &Main_Option::SpeedValue, "Speed"},
                                {&Main_Option::WeightSlider, &Main_Option::WeightValue, "Weight"}};
}  // namespace

namespace {
struct Rule {
  const char* name;
  const char* hint;
};
// By the stored "Merge" value, 1 to 3.
constexpr Rule kRules[] = {{"2 Merge", "Two equal pieces that touch become one."},
                           {"3 Merge", "Three equal pieces must touch to become one."},
                           {"???", "As 3 Merge, but the two others stay and weaken."}};
constexpr Rule kNoRule = {"", ""};
const Rule& RuleOf(int merge) { return merge >= 1 && merge <= 3 ? kRules[merge - 1] : kNoRule; }
}  // namespace

const char* Main_Option::RuleName(int merge) { return RuleOf(merge).name; }

const char* Main_Option::RuleHint(int merge) { return RuleOf(merge).hint; }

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
  const int merge = GameSettings::Merge();
  if (MergeLv && *RuleName(merge) != '\0') MergeLv->text = RuleName(merge);
  if (CpuSound) {
    switch (GameSettings::CpuSound()) {
      case 1: CpuSound->text = "ON"; break;
      case 2: CpuSound->text = "OFF"; break;
      default: break;
    }
  }
  for (std::size_t i = 0; i < MergeButtons.size(); ++i) {
    if (MergeButtons[i]) {
      MergeButtons[i]->color = static_cast<int>(i) + 1 == merge ? MergeChosenColor : MergeOtherColor;
    }
  }
  if (MergeHint && *RuleHint(merge) != '\0') MergeHint->text = RuleHint(merge);
  for (const Binding& b : kSliders) {
    const eng::Slider* s = this->*b.slider;
    if (eng::Text* t = this->*b.value; s && t) t->text = fmt::format("{:.2f}", s->value());
  }
}
