#pragma once
// Builders of the play scenes and the parts they share.

#include <string>

#include "engine/core/Scene.hpp"

class LogicManager;
class MasterImage;
class UIManager;
struct BoardGeometry;

namespace eng {
class Text;
}

namespace mergeduel {

// The solo match.
void BuildNormalGameScene(eng::Scene& scene);

// The container `board` describes: glass, walls, floor, overflow zone (named `zoneName`), drop line.
void BuildContainer(eng::Scene& scene, const BoardGeometry& board, const char* zoneName);
// The two pools of the match controller: pieces ("Circle") and bursts ("IceP").
void BuildPools(eng::Scene& scene, LogicManager& lm);
// A portrait of the player in a round frame that fades in and out through the shared portrait material;
// `bestLabel`, if any, shows the mode's best score.
MasterImage* Portrait(eng::Scene& scene, eng::GameObject* parent, const std::string& name, eng::Vec2 anchor,
                      eng::Vec2 pos, float size, UIManager& ui, eng::Text* bestLabel);

}  // namespace mergeduel
