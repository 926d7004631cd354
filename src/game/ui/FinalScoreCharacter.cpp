/*
 * Fills one score row: SetScore sets up the cell, multiplies the points of one piece by the number
 * of pieces counted for that level, and runs a tween that writes the rising value through
 * ShowCount. OnEnable puts "0" in the text first, and that is what remains when there is nothing
 * to count.
 */
#include "game/ui/FinalScoreCharacter.hpp"

#include <cmath>

#include "engine/core/Assert.hpp"
#include "engine/tween/Tween.hpp"
#include "engine/ui/Text.hpp"
#include "game/match/LogicManager.hpp"
#include "game/ui/Relationship.hpp"

namespace mergeduel {

float LevelPoints(int baseScore, int level) {
  float v = static_cast<float>(baseScore);
  for (int i = 0; i < level; ++i) v *= 1.55f;
  // Rounds once, after the last multiplication: base 10 at level 2 goes 10, 15.5, 24.025 and gives
  // 24, where rounding at each step would give 25.
  return std::nearbyint(v);
}

void ShowCount(eng::Text* text, float value) {
  if (text) text->text = FormatN0(value);
}

void FinalScoreCharacter::OnEnable() {
  if (ScoreText) ScoreText->text = "0";
}

void FinalScoreCharacter::SetScore(float delay) {
  if (!Relationship) return;
  Relationship->SetupScoreCharacter();
  const LogicManager* lm = LogicManager::Instance();
  MD_ASSERT(lm, "a score row counts up only on a match's score board");
  const int level = Relationship->Level();
  const auto it = lm->Circle_list_count.find(level);
  if (it == lm->Circle_list_count.end()) return;
  const float value = LevelPoints(lm->BaseScore, level) * static_cast<float>(it->second);
  if (value == 0.0f || !ScoreText) return;
  // The tween holds a weak handle, so a label that goes before the count ends reaches ShowCount as
  // null and is skipped.
  eng::Weak<eng::Text> label(ScoreText);
  eng::Tweens::Virtual(0.0f, value, duration, [label](float v) { ShowCount(label.get(), v); })
      .SetEase(eng::Ease::Linear)
      .SetDelay(delay)
      .SetOwner(&gameObject());
}

}  // namespace mergeduel
