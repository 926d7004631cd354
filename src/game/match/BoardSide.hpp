#pragma once
// One board of a match as one value: its upgrades, its container, and the piece a person waits to drop on
// it. The match controller owns two, indexed by side; a solo match plays only the first.

#include <cstddef>

#include "engine/core/Object.hpp"
#include "game/match/BoardGeometry.hpp"
#include "game/match/PlayLevel.hpp"

namespace mergeduel {

class Circle;

// Where a side's values sit in the controllers' pairs: the player's board (the left one) first.
constexpr std::size_t SideIndex(bool isPlayer) { return isPlayer ? 0 : 1; }

struct BoardSide {
  PlayLevel level;
  BoardGeometry board;
  eng::Weak<Circle> waiting;  // the piece a person holds at the drop line, until 0.05 s after its drop
  bool interaction = false;   // the waiting piece may be picked up and dropped
};

}  // namespace mergeduel
