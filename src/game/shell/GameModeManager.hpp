#pragma once
// The push every dropped piece receives, from the "Speed" option.

#include "game/shell/SingletonManager.hpp"

namespace mergeduel {

class GameModeManager : public SingletonManager<GameModeManager> {
 public:
  void Start() override;

  float DropRate = 800.0f;
};

}  // namespace mergeduel
