/*
 * Moves values between the settings and the panel's sliders, and repaints its labels by polling.
 * Awake loads the stored values, Start attaches the handlers that pass later slider changes on,
 * and Update reads the current merge rule, computer sound and slider positions every frame. The
 * physics sliders write to the settings store by key, while the two volumes go through the sound
 * functions. The merge rule and the computer sound are only read here.
 */
#include "game/ui/Main_Option.hpp"

#include <fmt/format.h>

#include <string>

#include "engine/store/Stores.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Slider.hpp"
#include "engine/ui/Text.hpp"
#include "game/shell/GameSettings.hpp"
#include "game/sound/SoundSettings.hpp"

namespace mergeduel {

// Pointers to members keep this table free of any instance; Update applies them to the running
// panel to pair each slider with its value text.
const std::array<Main_Option::SliderRow, 6> Main_Option::kSliderRows = {{
    {"Music", "MusicSlider", &Main_Option::MusicSlider, &Main_Option::MusicValue, "How loud the tunes play."},
    {"Effects", "EffectsSlider", &Main_Option::EffectsSlider, &Main_Option::EffectsValue,
     "How loud pops, clicks and alarms play."},
    {"Friction", "FrictionSlider", &Main_Option::FrictionSlider, &Main_Option::FrictionValue,
     "How much pieces grip and roll less."},
    {"Bounce", "BounceSlider", &Main_Option::BounceSlider, &Main_Option::BounceValue,
     "How high pieces spring back when they land."},
    {"Speed", "SpeedSlider", &Main_Option::SpeedSlider, &Main_Option::SpeedValue,
     "How hard a dropped piece is thrown down."},
    {"Weight", "WeightSlider", &Main_Option::WeightSlider, &Main_Option::WeightValue,
     "How heavy pieces are, so how hard they push."},
}};

namespace {
// The physics sliders, each under its own settings key.
struct Binding {
  eng::Slider* Main_Option::*slider;
  // Used both to read the value in Awake and to write it in Start, so one spelling serves both
  // directions.
  const char* key;
};
constexpr Binding kSliders[] = {{&Main_Option::FrictionSlider, "Friction"},
                                {&Main_Option::BounceSlider, "Bounce"},
                                {&Main_Option::SpeedSlider, "Speed"},
                                {&Main_Option::WeightSlider, "Weight"}};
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
// Empty strings rather than null, because Update reads the first character to find out whether
// there is a rule.
constexpr Rule kNoRule = {"", ""};
// The range is checked before the index is formed: 3 reads kRules[2], while 0 or 4 yields kNoRule.
const Rule& RuleOf(int merge) { return merge >= 1 && merge <= 3 ? kRules[merge - 1] : kNoRule; }
}  // namespace

const char* Main_Option::RuleName(int merge) { return RuleOf(merge).name; }

const char* Main_Option::RuleHint(int merge) { return RuleOf(merge).hint; }

void Main_Option::Awake() {
  // Before the handlers exist, so these values are not written back.
  for (const Binding& b : kSliders) {
    if (eng::Slider* s = this->*b.slider) s->SetValueWithoutNotify(GameSettings::Slider(b.key));
  }
  if (MusicSlider) MusicSlider->SetValueWithoutNotify(sound::StoredMusicVolume());
  if (EffectsSlider) EffectsSlider->SetValueWithoutNotify(sound::StoredEffectsVolume());
}

void Main_Option::Start() {
  for (const Binding& b : kSliders) {
    eng::Slider* s = this->*b.slider;
    if (!s) continue;
    const std::string key = b.key;
    // The handler captures a copy of the key and nothing of the panel, so it does not depend on
    // this object's lifetime.
    s->AddListener([key](float v) { eng::Stores::Settings().SetFloat(key, v); });
  }
  if (MusicSlider) MusicSlider->AddListener([](float v) { sound::SetMusicVolume(v); });
  if (EffectsSlider) EffectsSlider->AddListener([](float v) { sound::SetEffectsVolume(v); });
}

void Main_Option::Update() {
  const int merge = GameSettings::Merge();
  // A value without a rule leaves the previous text standing instead of blanking it.
  if (MergeLv && *RuleName(merge) != '\0') MergeLv->text = RuleName(merge);
  if (CpuSound) {
    switch (GameSettings::CpuSound()) {
      case 1:
        CpuSound->text = "ON";
        break;
      case 2:
        CpuSound->text = "OFF";
        break;
      default:
        break;
    }
  }
  for (std::size_t i = 0; i < MergeButtons.size(); ++i) {
    if (MergeButtons[i]) {
      // Buttons count from 0 and rules from 1, so merge 2 lights the button at index 1.
      MergeButtons[i]->color = static_cast<int>(i) + 1 == merge ? MergeChosenColor : MergeOtherColor;
    }
  }
  if (MergeHint && *RuleHint(merge) != '\0') MergeHint->text = RuleHint(merge);
  for (const SliderRow& r : kSliderRows) {
    const eng::Slider* s = this->*r.slider;
    // Reads the slider itself, not the stored setting, with two decimals: 0.5 shows as 0.50.
    if (eng::Text* t = this->*r.value; s && t) t->text = fmt::format("{:.2f}", s->value());
  }
}

}  // namespace mergeduel
