#pragma once
// One container, described once: where its walls, floor, drop line and overflow zone are, how far a piece
// may be aimed, and how long a piece may stay in the zone. The match controller holds one per side; the
// scene builders build the container from it and the match code reads it instead of typing numbers out.
// World units, +y down (the direction of gravity).

#include "engine/core/Math.hpp"

namespace mergeduel {

struct BoardGeometry {
  float originX = 0.0f;         // the container's centre line
  float innerHalfWidth = 2.5f;  // inner wall faces at originX ± innerHalfWidth
  float dropLineY = -3.0f;      // a waiting piece hangs just above it
  float floorY = 5.4f;          // the floor's inner surface
  float wallThickness = 0.3f;   // as drawn
  float rimHeight = 0.4f;       // how far the drawn walls rise above the drop line
  float hangRoom = 0.95f;       // room above the drop line that counts as the play area: the piece waits there
  // The container is closed far above the screen by a lid nobody sees: the walls' colliders go on up to it
  // (drawn only up to the rim), so that no bounce or push, whatever the physics settings, carries a piece
  // out. Pieces that enter from above the screen (a duel's attack pieces, the computer's drops) are made
  // below it.
  float lidY = -60.0f;         // the lid's inner face
  float overZoneDepth = 0.8f;  // the overflow zone: from the drop line this far down
  // Seconds a piece may stay in the zone: after the first the countdown shows and beeps once a second,
  // the last ends the match.
  float overShowAfter = 1.0f;
  float overLimit = 6.0f;
  // The largest sideways nudge a drop gives a piece, so that pieces dropped at one spot do not balance on
  // each other's tops.
  float dropNudge = 0.01f;
  // The physics world of this container's walls, zone and pieces: boards side by side never touch, so each
  // can be stepped on its own thread.
  int physicsWorld = 0;

  float left() const { return originX - innerHalfWidth; }
  float right() const { return originX + innerHalfWidth; }
  float depth() const { return floorY - dropLineY; }

  // A piece of scale `pieceScale` aimed at x: kept between the walls (the left wall is tested first).
  float AimX(float x, float pieceScale) const;
  // Where a waiting piece of scale `pieceScale` hangs when aimed at x.
  eng::Vec2 HangPosition(float x, float pieceScale) const;
  // The part of the screen where a press picks up the waiting piece: the container and the room above its
  // drop line where the piece hangs.
  bool InPlayArea(eng::Vec2 world) const;
  // A piece centred at `world` is inside the container: between the walls, above the floor and under the
  // lid. A piece that is not has got out and is taken off the board.
  bool Holds(eng::Vec2 world) const;
};

}  // namespace mergeduel
