#pragma once
// Builders of the play scenes and the parts they share.

#include "engine/core/Scene.hpp"

class LogicManager;
struct BoardGeometry;

namespace mergeduel {

// The solo match.
void BuildNormalGameScene(eng::Scene& scene);

// The container `board` describes: glass, walls, floor, overflow zone (named `zoneName`), drop line.
void BuildContainer(eng::Scene& scene, const BoardGeometry& board, const char* zoneName);
// The two pools of the match controller: pieces ("Circle") and bursts ("IceP").
void BuildPools(eng::Scene& scene, LogicManager& lm);

}  // namespace mergeduel
