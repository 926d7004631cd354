#pragma once
// One row of the score board: a level's cell and the points its pieces on the board are worth.

#include "engine/core/Object.hpp"

namespace eng {
class Text;
}

namespace mergeduel {

class Relationship;

class FinalScoreCharacter : public eng::Component {
 public:
  void OnEnable() override;

  // Sets the cell up and counts the row's points, starting after `delay` seconds.
  void SetScore(float delay);

  class Relationship* Relationship = nullptr;
  eng::Text* ScoreText = nullptr;

 private:
  float duration = 1.0f;
};

// Points of one piece of full level `level`: `baseScore` x 1.55^level, rounded half to even.
float LevelPoints(int baseScore, int level);
// A counter's running value as shown: rounded half to even, thousands separated.
void ShowCount(eng::Text* text, float value);

}  // namespace mergeduel
