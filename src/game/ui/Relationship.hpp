#pragma once
// A level-chain cell: one level's picture on its tier colour, how many of the player's pieces have that
// level, and an arrow to the next level. A live cell blinks its count and refreshes itself while active.

#include "engine/core/Object.hpp"
#include "engine/routine/Routine.hpp"

namespace eng {
class Image;
class Text;
}  // namespace eng

namespace mergeduel {

class CharacterImage;

class Relationship : public eng::Component {
 public:
  void Start() override;

  void SetupScoreCharacter();
  void Lvcheck();
  void SetText();
  void SetColor();
  void SetArrowImage();

  // The cell's full level.
  int Level() const { return IdNumber + 9 * AddLv; }

  int IdNumber = 0;
  int AddLv = 0;
  class CharacterImage* CharacterImage = nullptr;
  eng::Image* ArrowImage = nullptr;
  eng::Text* AmountText = nullptr;
  bool isStart = true;

 private:
  static eng::Routine Blink(eng::Weak<Relationship> self);
  void SetAmountAlpha(float alpha);
  void Refresh();
};

}  // namespace mergeduel
