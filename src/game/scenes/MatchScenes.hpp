#pragma once
// Builders of the play scenes and the parts they share.

#include <memory>
#include <string>

#include "engine/core/Scene.hpp"

namespace eng {
class Sprite;
class SpriteRenderer;
class Text;
}  // namespace eng
class LogicManager;
class MasterImage;
class Relationship;
class UIManager;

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

// A world picture at `pos` (local to `parent` when given).
eng::SpriteRenderer* SpriteObject(eng::Scene& scene, const char* name, std::shared_ptr<eng::Sprite> sprite,
                                  eng::Vec2 pos, eng::Vec2 scale, int order, eng::GameObject* parent = nullptr);
// A portrait of the player in a round frame that fades in and out through the shared portrait material;
// `bestLabel`, when given, shows the best score of the mode beside it.
MasterImage* Portrait(eng::Scene& scene, eng::GameObject* parent, const std::string& name, eng::Vec2 anchor,
                      eng::Vec2 pos, float size, UIManager& ui, eng::Text* bestLabel);
// One level-chain cell: the level's picture on its tier colour, its count, an arrow to the next level.
Relationship* ChainCell(eng::Scene& scene, eng::GameObject* parent, const std::string& name, eng::Vec2 anchor,
                        eng::Vec2 pos, float size, int idNumber, bool live);
// The nine levels the player can reach, with how many of each lie on the board, under the container.
void BuildChain(eng::Scene& scene, eng::GameObject* canvas);
// The "START!" flash over everything.
void BuildStartEffect(eng::Scene& scene);
// The leave dialog "Main_Exit" under the overlay root.
void BuildLeaveDialog(eng::Scene& scene, eng::GameObject* root, UIManager& ui);
// The solo score board "Main_ScoreBoard" under the overlay root.
void BuildScoreBoard(eng::Scene& scene, eng::GameObject* root, UIManager& ui);

}  // namespace mergeduel
