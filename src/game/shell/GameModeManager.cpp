#include "game/shell/GameModeManager.hpp"

#include "engine/physics/PhysicsWorld.hpp"
#include "engine/store/Stores.hpp"

void GameModeManager::Start() {
  eng::Physics2D::SetGravity({0.0f, 9.8f});
  const float v = eng::Stores::Settings().GetFloat("Speed", 0.0f);
  DropRate = v * 2000.0f + 600.0f;
}
