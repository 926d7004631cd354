/*
 * Sets gravity and turns the "Speed" option into the drop push.
 */
#include "game/shell/GameModeManager.hpp"

#include "engine/physics/PhysicsWorld.hpp"
#include "game/shell/GameSettings.hpp"

namespace mergeduel {

void GameModeManager::Start() {
  eng::Physics2D::SetGravity({0.0f, 9.8f});
  const float v = GameSettings::Slider("Speed");
  // The slider's 0 to 1 becomes 600 to 2600; 0.1 gives 800.
  DropRate = v * 2000.0f + 600.0f;
}

}  // namespace mergeduel
