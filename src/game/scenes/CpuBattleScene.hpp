#pragma once
// The duel against the computer: two boards side by side on a portrait screen.

#include "engine/core/Scene.hpp"

namespace mergeduel {

// World x of the computer's board; the player's board sits at the origin.
inline constexpr float kCpuBoardX = 6.4f;
// Height of both drop markers: the computer releases its pieces here and aims from here.
inline constexpr float kDropMarkerY = -3.6f;

void BuildCpuBattleGameScene(eng::Scene& scene);

}  // namespace mergeduel
