/*
 * Reads the stored options and brings them into range before anyone uses them. A set of match
 * rules can be laid over the stored merge and slider values; it lasts until OverrideRules is
 * called again, and an empty optional brings the stored values back.
 */
#include "game/shell/GameSettings.hpp"

#include <algorithm>
#include <cmath>

#include "engine/store/Stores.hpp"

namespace mergeduel {

int GameSettings::ClampMerge(int merge) { return std::clamp(merge, kMergeMin, kMergeMax); }
int GameSettings::ClampVsCPU(int level) { return std::clamp(level, kVsCPUMin, kVsCPUMax); }

namespace {
std::optional<MatchRules> gOverride;

// An out-of-range value gives the default, not the nearest limit: a "Merge" above kMergeMax reads
// as 1.
int Choice(std::string_view key, int defaultValue, int min, int max) {
  const int v = eng::Stores::Settings().GetInt(key, defaultValue);
  return v >= min && v <= max ? v : defaultValue;
}
}  // namespace

int GameSettings::Merge() { return gOverride ? gOverride->merge : Choice("Merge", 1, kMergeMin, kMergeMax); }

// Unlike Merge, this and CpuSound ignore the override.
int GameSettings::VsCPU(int defaultValue) { return Choice("VsCPU", defaultValue, kVsCPUMin, kVsCPUMax); }

int GameSettings::CpuSound() { return Choice("CpuSound", kSoundOn, kSoundOn, kSoundOff); }

float GameSettings::Slider(std::string_view key) {
  if (gOverride) {
    if (key == "Friction") return gOverride->friction;
    if (key == "Bounce") return gOverride->bounce;
    if (key == "Speed") return gOverride->speed;
    if (key == "Weight") return gOverride->weight;
  }
  // Reached under an override too, for keys other than the four above.
  const float v = eng::Stores::Settings().GetFloat(key, 0.0f);
  // NaN needs its own test because std::clamp would let it through.
  return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}

MatchRules GameSettings::Rules() {
  return {Merge(), Slider("Friction"), Slider("Bounce"), Slider("Speed"), Slider("Weight")};
}

void GameSettings::OverrideRules(std::optional<MatchRules> rules) {
  if (rules) {
    // Cleaned once here, so the getters can return the override's fields unchecked.
    rules->merge = ClampMerge(rules->merge);
    for (float* v : {&rules->friction, &rules->bounce, &rules->speed, &rules->weight}) {
      *v = std::isnan(*v) ? 0.0f : std::clamp(*v, 0.0f, 1.0f);
    }
  }
  gOverride = rules;
}

}  // namespace mergeduel
