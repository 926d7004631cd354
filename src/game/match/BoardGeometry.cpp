/*
 * Answers where a piece may hang, be picked up or remain, from one container's measurements.
 */
#include "game/match/BoardGeometry.hpp"

namespace mergeduel {

float BoardGeometry::AimX(float x, float pieceScale) const {
  // Half the piece's width keeps its edge inside the wall: with walls at -2.5 and 2.5, scale 1
  // allows -2 to 2.
  const float lo = left() + 0.5f * pieceScale;
  const float hi = right() - 0.5f * pieceScale;
  if (x < lo) return lo;
  if (x > hi) return hi;
  return x;
}

eng::Vec2 BoardGeometry::HangPosition(float x, float pieceScale) const {
  return {AimX(x, pieceScale), dropLineY - 0.5f * pieceScale};
}

bool BoardGeometry::InPlayArea(eng::Vec2 world) const {
  return world.x >= left() - wallThickness && world.x <= right() + wallThickness && world.y >= dropLineY - hangRoom &&
         world.y <= floorY + wallThickness;
}

bool BoardGeometry::Holds(eng::Vec2 world) const {
  return world.x > left() && world.x < right() && world.y < floorY && world.y > lidY;
}

}  // namespace mergeduel
