#pragma once
// One side's score board in a duel: its portrait, the attack score of the period and the defence score.

#include "engine/core/Object.hpp"

namespace eng {
class Image;
class Text;
}  // namespace eng

namespace mergeduel {

class ScoreBoard : public eng::Component {
 public:
  void Update() override;

  void SetScoreBoard(bool isPlayer);
  void SetAScore(float score);
  // Also the controller's defence score of this board's side.
  void SetDScore(float score);

  eng::Image* ScoreBoardImage = nullptr;
  float AScore = 0.0f;
  float DScore = 0.0f;
  eng::Text* A_ScoreText = nullptr;
  eng::Text* D_ScoreText = nullptr;
  bool Isplayer = false;

 private:
  float time = 0.1f;
  float Ttime = 0.5f;
};

}  // namespace mergeduel
