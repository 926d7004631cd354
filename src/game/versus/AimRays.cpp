/*
 * Sends a fan of parallel rays along +y, notes the first thing each one hits, and picks a target
 * point from those notes by comparing piece levels. Casting and choosing walk the same offset
 * table, which is built once on first use.
 */
#include "game/versus/AimRays.hpp"

#include <cstddef>

#include "engine/core/Random.hpp"
#include "engine/physics/Collider2D.hpp"
#include "engine/physics/PhysicsWorld.hpp"
#include "game/match/Circle.hpp"

namespace mergeduel {

const std::vector<float>& AimRayOffsets() {
  static const std::vector<float> offsets = [] {
    std::vector<float> out;
    // The rounding error of the repeated float additions decides whether the last step near 2.1
    // still counts, so computing the offsets another way could change the number of rays.
    for (float a = -2.1f; !(a > 2.1f); a += 0.1f) out.push_back(a);
    return out;
  }();
  return offsets;
}

void CastAimRays(eng::Vec2 from, std::uint32_t layers, std::vector<AimHit>& hits) {
  hits.clear();
  for (const float a : AimRayOffsets()) {
    const eng::RaycastHit2D hit = eng::Physics2D::Raycast({from.x + a, from.y}, {0.0f, 1.0f}, 1.0e6f, layers);
    if (!hit) continue;
    const Circle* c = hit.collider->gameObject().GetComponent<Circle>();
    hits.push_back({hit.point, c ? c->GetLv() : AimHit::kNoPiece});
  }
}

namespace {

// The list must not be empty. The integer range leaves out its upper bound, so the draw is a valid
// index.
eng::Vec2 AnyOf(const std::vector<eng::Vec2>& points) {
  return points[static_cast<std::size_t>(eng::Random::Range(0, static_cast<int>(points.size())))];
}

}  // namespace

eng::Vec2 ChooseNeighbourAim(const std::vector<AimHit>& hits, int nowLv, eng::Vec2 from,
                             std::vector<eng::Vec2>& scratch) {
  // Same level, one below (L + 1 = now), one above (L − 1 = now), in that order of preference.
  for (const int delta : {0, 1, -1}) {
    scratch.clear();
    for (const AimHit& h : hits) {
      // kNoPiece is -1, so without the first test a wall would pass for a piece one level below
      // when nowLv is 0.
      if (h.level != AimHit::kNoPiece && h.level + delta == nowLv) scratch.push_back(h.point);
    }
    if (!scratch.empty()) return AnyOf(scratch);
  }
  scratch.clear();
  for (const AimHit& h : hits) scratch.push_back(h.point);  // only the others are left
  // The ray origins keep the list filled even when no ray hit anything, so AnyOf has something to
  // draw from.
  for (const float a : AimRayOffsets()) scratch.push_back({from.x + a, from.y});
  return AnyOf(scratch);
}

}  // namespace mergeduel
