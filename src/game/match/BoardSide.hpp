#pragma once
// One board of a match as one value: its upgrades, its container, and the piece a person waits to drop on
// it. The match controller owns two, indexed by side; a solo match plays only the first.

#include <cstddef>
#include <string>

#include "engine/core/Object.hpp"
#include "game/match/BoardGeometry.hpp"
#include "game/match/PlayLevel.hpp"
#include "game/match/SideInput.hpp"

namespace eng {
class Text;
}  // namespace eng

namespace mergeduel {

class Circle;

// Where a side's values sit in the controllers' pairs: the player's board (the left one) first.
constexpr std::size_t SideIndex(bool isPlayer) { return isPlayer ? 0 : 1; }

struct BoardSide {
  PlayLevel level;
  BoardGeometry board;
  // A person plays the other side (through its SideInput, one a frame) instead of the computer. The
  // player's side is a person's in every scene but auto-play (LogicManager::IsPerson).
  bool person = false;
  eng::Weak<Circle> waiting;       // the piece a person holds at the drop line, until 0.05 s after its drop
  bool interaction = false;        // the waiting piece may be picked up and dropped
  SideInput input;                 // the person's input of the latest frame
  float aimX = 0.0f;               // where the person aims, world x: the held piece follows it
  eng::Text* scoreText = nullptr;  // the board's score label, if it has one (set in the scene)
  std::string shownScore;          // what the label shows, for the trace's note of a change
};

}  // namespace mergeduel
