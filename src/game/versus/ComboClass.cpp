/*
 * Counts the merges of a chain, lets the chain run out tick by tick, and turns its length into a
 * multiplier and a flat bonus.
 */
#include "game/versus/ComboClass.hpp"

#include <algorithm>
#include <cmath>

namespace mergeduel {

bool ComboClass::SetCombo(float combo) {
  if (!(combo > 0.0f)) return false;
  Combo += 1.0f;
  ComboTime = kChainTime;
  return true;
}

void ComboClass::SunComboTime() {
  if (ComboTime > 0.0f) {
    ComboTime -= 0.01f;
    if (ComboTime <= 0.0f) Combo = 0.0f;
  }
}

float ComboClass::GetScoreMultiplier(float& _ComboAdd) const {
  _ComboAdd = 0.0f;
  if (Combo <= 1.0f) return 1.0f;
  float p = 1.0f;
  // A chain of 3 gives 1.475 × 1.45 = 2.13875, rounded to 2.14, and a bonus of 1 + 2 = 3.
  for (int i = 1; static_cast<float>(i) < Combo; ++i) {
    p *= std::max(1.05f, 1.5f - 0.025f * static_cast<float>(i));
    _ComboAdd += static_cast<float>(i);
  }
  return std::nearbyint(p * 100.0f) / 100.0f;
}

}  // namespace mergeduel
