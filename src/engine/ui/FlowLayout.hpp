#pragma once
// Lays out the children of its rectangle in rows, like words in a centred paragraph: left to right, a new
// row before a child that would overflow the width, every row centred, rows downwards from the top edge.
// Children are sized by their own sizeDelta; inactive children and children on their way out take no place.
// Placement runs in the per-frame step, so children added or resized during a frame are in place for its
// picture.

#include "engine/core/Math.hpp"
#include "engine/core/Object.hpp"

namespace eng {

class FlowLayout : public Component {
 public:
  Vec2 spacing{20.0f, 20.0f};  // between children in a row, and between rows

  void Update() override { Arrange(); }
  // Places the children now.
  void Arrange();
};

}  // namespace eng
