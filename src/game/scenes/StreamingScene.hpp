#pragma once
// Auto-play: the duel with the computer on both boards, reloading itself after every result.

#include "engine/core/Scene.hpp"

namespace mergeduel {

// `cpuLv` is the difficulty (1 to 4) of the computer on the right-hand board, `plaLv` that of the computer
// playing the left-hand (player's) board; numbers outside 1 to 4 play at the fallback row ("Null"). The
// registered "StreamingScene" uses 1 and 1.
void BuildStreamingScene(eng::Scene& scene, int cpuLv = 1, int plaLv = 1);

}  // namespace mergeduel
