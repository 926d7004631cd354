#pragma once

#include "engine/core/Scene.hpp"

namespace mergeduel {

// The lobby: mode choice, options, the profile-picture shop, the player's card.
void BuildLobbyScene(eng::Scene& scene);

}  // namespace mergeduel
