#pragma once
// Builders of the game's scenes, registered with the engine by name.

#include "engine/core/Engine.hpp"

namespace mergeduel {

void RegisterScenes(eng::Engine& engine);

// Parts every scene shares: the camera (tagged "MainCamera", with its screen fitter) and the managers of
// the shell. Returns the camera object.
eng::GameObject* BuildSceneBasics(eng::Scene& scene);

}  // namespace mergeduel
