#pragma once
// Scene loading, the frame rate and gravity every scene starts with, and the repeating-action service.

#include <functional>
#include <string_view>

#include "engine/core/Object.hpp"
#include "game/shell/SingletonManager.hpp"

namespace mergeduel {

class GameManager : public SingletonManager<GameManager> {
 public:
  static constexpr int kTargetFrameRate = 75;

  void Awake() override;
  void Start() override;

  // Replaces the current scene by the named one (between frames).
  void LoadScene(std::string_view sceneName);
  void LoadStreamingScene();
  // Runs `action` every `time` seconds on `_go`; one repeating action per object, a second set-up replaces it.
  void SetLoopSYstem(eng::GameObject* _go, std::function<void()> action, float time, bool nondestructive);
};

}  // namespace mergeduel
