#pragma once

namespace mergeduel {
// One side's combo chain: scoring merges that follow each other within 20 ticks multiply their points.

struct ComboClass {
  float Combo = 0.0f;      // scoring merges in the chain (whole numbers)
  float ComboTime = 0.0f;  // tick units left in the chain

  // Extends the chain when `combo` is positive; says whether it did.
  bool SetCombo(float combo);
  // One tick: the chain ends when its time runs out.
  void SunComboTime();
  // The chain's multiplier, two decimals; `_ComboAdd` gets the flat bonus n × (n − 1) / 2.
  float GetScoreMultiplier(float& _ComboAdd) const;

  static constexpr float kChainTime = 0.2f;
};

}  // namespace mergeduel
