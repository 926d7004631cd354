#pragma once
// The computer players' aim: 42 rays straight down from a drop marker, −2.1 to about +2.0 across it, and
// what each one hits first. Both computer players cast the same fan and differ only in how they choose.

#include <cstdint>
#include <vector>

#include "engine/core/Math.hpp"

namespace mergeduel {

// What one ray found: the hit point and the full level of the piece it hit (kNoPiece for a wall or floor).
struct AimHit {
  static constexpr int kNoPiece = -1;
  eng::Vec2 point;
  int level = kNoPiece;
};

// The 42 offsets from the marker, counted in float as the aim walks them.
const std::vector<float>& AimRayOffsets();

// Casts the fan from `from` against `layers`; `hits` is refilled with the rays that hit something, in
// column order.
void CastAimRays(eng::Vec2 from, std::uint32_t layers, std::vector<AimHit>& hits);

// The auto-play computer's choice among the hits for a piece of level `nowLv`: a random hit on a piece of
// the same level, else one level below, else one level above; otherwise a random point among all the
// other hits and the 42 ray origins. `scratch` is working room that keeps its capacity between calls.
eng::Vec2 ChooseNeighbourAim(const std::vector<AimHit>& hits, int nowLv, eng::Vec2 from,
                             std::vector<eng::Vec2>& scratch);

}  // namespace mergeduel
