#pragma once
// One side of a duel as one value: what its board suffers, its scores and tokens, its combo chain, its
// ceiling, and the interface that shows them. The versus controller owns two, indexed by side
// (SideIndex), and keeps the duel's names as references into them.

#include "engine/core/Math.hpp"
#include "game/match/BoardSide.hpp"
#include "game/versus/ComboClass.hpp"

namespace eng {
class GameObject;
class RectTransform;
class Text;
}  // namespace eng

namespace mergeduel {

class ScoreBoard;

// What one board suffers: ceiling points lower its ceiling, size points grow its pieces.
struct Penalty {
  int Ceiling = 0;
  int Size = 0;
};

struct Side {
  Penalty penalty;
  float attack = 0.0f;   // the period's attack score
  float defence = 0.0f;  // the stored defence score (its score board writes it)
  int atk = 0;           // ATK tokens, from attacks
  int def = 0;           // DEF tokens, from defences
  ComboClass combo;

  // The ceiling glides from where it started toward its goal, which ceiling points move down.
  eng::GameObject* ceiling = nullptr;
  eng::Vec2 ceilingStart;
  eng::Vec2 ceilingGoal;
  float ceilingLerp = 1.0f;

  // Set in the scene.
  ScoreBoard* scoreBoard = nullptr;
  eng::Text* atkText = nullptr;
  eng::Text* defText = nullptr;
  eng::Text* penaltyCeilingText = nullptr;
  eng::Text* penaltySizeText = nullptr;
  eng::RectTransform* comboText = nullptr;
  eng::GameObject* dropMarker = nullptr;  // over the board, where attack pieces (and a computer's drops) aim from
};

}  // namespace mergeduel
