#pragma once
// Builders of the play scenes and the parts they share.

#include <string>

#include "engine/core/Scene.hpp"

class LogicManager;
class MasterImage;
class UIManager;

namespace eng {
class Text;
}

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
// A portrait of the player in a round frame that fades in and out through the shared portrait material;
// `bestLabel`, if any, shows the mode's best score.
MasterImage* Portrait(eng::Scene& scene, eng::GameObject* parent, const std::string& name, eng::Vec2 anchor,
                      eng::Vec2 pos, float size, UIManager& ui, eng::Text* bestLabel);

}  // namespace mergeduel
