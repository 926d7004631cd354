#pragma once
// The duel against the computer: two boards side by side on a portrait screen.

#include "engine/core/Scene.hpp"

namespace mergeduel {

class LogicManager;
class LogicManager_CPU;

// World x of the computer's board; the player's board sits at the origin.
inline constexpr float kCpuBoardX = 6.4f;
// Height of both drop markers: the computer releases its pieces here and aims from here.
inline constexpr float kDropMarkerY = -3.6f;

void BuildCpuBattleGameScene(eng::Scene& scene);
// The same duel between two people on one screen: the second plays the computer's board.
void BuildFriendBattleGameScene(eng::Scene& scene);

// Who plays the other board: the computer, a second person, or (auto-play) the computer both boards.
enum class VersusMode { Computer, TwoPeople, AutoPlay };

// What the duel and auto-play scenes share: camera, both boards with their ceilings and drop markers, the
// match and versus controllers, score cards, penalties, effect panels, result banners, the start flash and
// the overlay root. `autoPlay` sets the match controller's `StreamingMode` and leaves out what only a person
// plays with: the player's piece and its controls, the item buttons and the pause control (a lobby control
// takes its place).
struct VersusSceneParts {
  LogicManager* lm = nullptr;
  LogicManager_CPU* cpu = nullptr;
  eng::GameObject* canvas = nullptr;     // the match's interface
  eng::GameObject* popupRoot = nullptr;  // where overlay panels go
};
VersusSceneParts BuildVersusScene(eng::Scene& scene, bool autoPlay);
VersusSceneParts BuildVersusScene(eng::Scene& scene, VersusMode mode);

// Where a point of the world shows on the versus scenes' interface, from the top centre of the reference
// area (y up).
eng::Vec2 VersusFromTop(eng::Vec2 world);

}  // namespace mergeduel
