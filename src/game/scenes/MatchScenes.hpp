#pragma once
// Builders of the play scenes and the parts they share.

#include "engine/core/Scene.hpp"

class LogicManager;

namespace mergeduel {

// World layout of a board (world units, +y down).
inline constexpr float kInnerHalfWidth = 2.5f;  // inner walls at x = ±2.5
inline constexpr float kDropLineY = -3.0f;       // pieces hang above it
inline constexpr float kFloorY = 5.4f;           // the container's floor (inner surface)
inline constexpr float kWallThickness = 0.3f;
inline constexpr float kOverZoneDepth = 0.8f;    // the overflow zone, just inside the top

// The solo match.
void BuildNormalGameScene(eng::Scene& scene);

// A board at world x offset `x`: container, walls, floor, overflow zone (named `zoneName`), drop line.
void BuildContainer(eng::Scene& scene, float x, const char* zoneName);
// The two pools of the match controller: pieces ("Circle") and bursts ("IceP").
void BuildPools(eng::Scene& scene, LogicManager& lm);

}  // namespace mergeduel
