#include "game/shell/GameSettings.hpp"

#include <algorithm>
#include <cmath>

#include "engine/store/Stores.hpp"

namespace mergeduel {

int GameSettings::ClampMerge(int merge) { return std::clamp(merge, kMergeMin, kMergeMax); }
int GameSettings::ClampVsCPU(int level) { return std::clamp(level, kVsCPUMin, kVsCPUMax); }

namespace {
int Choice(std::string_view key, int defaultValue, int min, int max) {
  const int v = eng::Stores::Settings().GetInt(key, defaultValue);
  return v >= min && v <= max ? v : defaultValue;
}
}  // namespace

int GameSettings::Merge() { return Choice("Merge", 1, kMergeMin, kMergeMax); }

int GameSettings::VsCPU(int defaultValue) { return Choice("VsCPU", defaultValue, kVsCPUMin, kVsCPUMax); }

int GameSettings::CpuSound() { return Choice("CpuSound", kSoundOn, kSoundOn, kSoundOff); }

float GameSettings::Slider(std::string_view key) {
  const float v = eng::Stores::Settings().GetFloat(key, 0.0f);
  return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}

}  // namespace mergeduel
