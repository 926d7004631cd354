#pragma once
// Builders of the play scenes and the parts they share.

#include <memory>
#include <string>

#include "engine/core/Scene.hpp"

namespace eng {
struct Sprite;
class SpriteRenderer;
class Text;
}  // namespace eng

namespace mergeduel {

class LogicManager;
class MasterImage;
class UIManager;
struct BoardGeometry;

// The solo match.
void BuildNormalGameScene(eng::Scene& scene);

// The container `board` describes: glass, walls, floor, overflow zone (named `zoneName`), drop line.
void BuildContainer(eng::Scene& scene, const BoardGeometry& board, const char* zoneName);
// The two pools of the match controller: pieces ("Circle") and bursts ("IceP").
void BuildPools(eng::Scene& scene, LogicManager& lm);
// The managers of a play scene (save data, art, music) and its match controller, which it returns.
LogicManager* BuildMatchManagers(eng::Scene& scene);
// What the player plays with: pointer and keys on the match controller, the pools, the aiming line.
void BuildPlayerControls(eng::Scene& scene, LogicManager& lm);
// The dotted line under a side's waiting piece.
void BuildAimLine(eng::Scene& scene, bool isPlayer);

// A world picture at `pos` (local to `parent` when given).
eng::SpriteRenderer* SpriteObject(eng::Scene& scene, const char* name, std::shared_ptr<eng::Sprite> sprite,
                                  eng::Vec2 pos, eng::Vec2 scale, int order, eng::GameObject* parent = nullptr);
// A portrait of the player in a round frame that fades in and out through the shared portrait material;
// `bestLabel`, if any, shows the mode's best score.
MasterImage* Portrait(eng::Scene& scene, eng::GameObject* parent, const std::string& name, eng::Vec2 anchor,
                      eng::Vec2 pos, float size, UIManager& ui, eng::Text* bestLabel);
// The "START!" flash over everything.
void BuildStartEffect(eng::Scene& scene);
// "Rule: " and the name of the merge rule the match plays ("2 Merge", "3 Merge", "???").
void BuildRuleLabel(eng::Scene& scene, eng::GameObject* canvas, eng::Vec2 anchor, eng::Vec2 pos, eng::Vec2 size);
// The leave dialog "Main_Exit" under the overlay root.
void BuildLeaveDialog(eng::Scene& scene, eng::GameObject* root, UIManager& ui);

}  // namespace mergeduel
