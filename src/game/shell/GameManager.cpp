/*
 * Sets the target frame rate in Awake and gravity in Start, passes scene loads on to the engine,
 * and attaches repeating actions to objects.
 */
#include "game/shell/GameManager.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Time.hpp"
#include "engine/physics/PhysicsWorld.hpp"
#include "game/shell/IEnumerator_Loop.hpp"
#include "game/shell/mScene.hpp"

namespace mergeduel {

void GameManager::Awake() { eng::Time::SetTargetFrameRate(kTargetFrameRate); }

// +y is down in play: pieces fall toward larger y.
void GameManager::Start() { eng::Physics2D::SetGravity({0.0f, 9.8f}); }

void GameManager::LoadScene(std::string_view sceneName) { eng::Engine::Get().LoadScene(sceneName); }

void GameManager::LoadStreamingScene() { LoadScene(SceneName(mScene::StreamingScene)); }

void GameManager::SetLoopSYstem(eng::GameObject* _go, std::function<void()> action, float time, bool nondestructive) {
  // With no object to carry it, the action is dropped silently.
  if (!_go) return;
  // Reusing the object's existing loop is what lets a second set-up replace the first.
  auto* loop = _go->GetComponent<IEnumerator_Loop>();
  if (!loop) loop = _go->AddComponent<IEnumerator_Loop>();
  loop->Setup(std::move(action), time, nondestructive);
}

}  // namespace mergeduel
