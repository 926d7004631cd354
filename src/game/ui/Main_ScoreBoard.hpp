#pragma once
// The end-of-match score board of the solo match: the rows slide in and count the points of every level on
// the player's board, the total counts up, the portrait fades in and the button back to the lobby flies in.

#include <vector>

#include "engine/core/Math.hpp"
#include "engine/core/Object.hpp"

namespace eng {
class Text;
class RectTransform;
}  // namespace eng

namespace mergeduel {

class MasterImage;

class Main_ScoreBoard : public eng::Component {
 public:
  void OnEnable() override;
  void Start() override;

  // The whole board sequence; it is the same whatever the result.
  void OpenUI(bool IsWin);
  void AnimateScores_Lose();
  void AnimateScores_Win();
  // Counts the total from 0 up to `score`, starting after `delay` seconds.
  void SetScore(float score, float delay);

  class MasterImage* MasterImage = nullptr;
  eng::Text* ScoreText = nullptr;
  std::vector<eng::RectTransform*> ScoreCharacters;

 private:
  float duration = 0.1f;
  float delayBetweenEntries = 0.1f;
  eng::Vec2 startOffset{-3000.0f, 0.0f};

 public:
  // Carries the button that leads back to the lobby.
  eng::RectTransform* Button = nullptr;
};

}  // namespace mergeduel
