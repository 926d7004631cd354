#pragma once
// The lobby's how-to-play panel "Main_HowTo": its pages, drawn from the game's own pictures, and the buttons
// that turn them.

#include "engine/core/Scene.hpp"

namespace mergeduel {

void BuildHowToPanel(eng::Scene& scene, eng::GameObject* root);

}  // namespace mergeduel
