#include "game/scenes/Scenes.hpp"

#include <string>

#include "engine/core/Assert.hpp"
#include "engine/render/Camera.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/FocusNavigator.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"
#include "game/match/LogicManager.hpp"
#include "game/scenes/CpuBattleScene.hpp"
#include "game/scenes/LobbyScene.hpp"
#include "game/scenes/MatchScenes.hpp"
#include "game/scenes/SceneKit.hpp"
#include "game/scenes/StreamingScene.hpp"
#include "game/shell/CameraResolution.hpp"
#include "game/shell/GameManager.hpp"
#include "game/shell/GameModeManager.hpp"
#include "game/shell/mScene.hpp"

namespace mergeduel {

eng::GameObject* BuildSceneBasics(eng::Scene& scene) {
  eng::GameObject* cameraObject = scene.CreateObject("Main Camera");
  cameraObject->SetTag("MainCamera");
  auto* camera = cameraObject->AddComponent<eng::Camera>();
  camera->orthographicSize = 5.7f;  // 11.4 world units tall: the container and its drop line fit with margins
  camera->backgroundColor = eng::Color::Hex(0x20243a);
  cameraObject->AddComponent<CameraResolution>();

  eng::GameObject* managers = scene.CreateObject("Managers");
  managers->AddComponent<GameManager>();
  managers->AddComponent<GameModeManager>();
  // Keys and pads find their way through the buttons wherever they are not aiming a piece.
  managers->AddComponent<eng::FocusNavigator>()->suspended = [] {
    const LogicManager* lm = LogicManager::Instance();
    return lm && !lm->StreamingMode && !lm->IsPause && !lm->IsEndGame;
  };
  return cameraObject;
}

void RegisterScenes(eng::Engine& engine) {
  for (std::string_view name : kSceneNames) {
    const std::string title(name);
    if (name == SceneName(mScene::NormalGameScene)) {
      engine.RegisterScene(title, BuildNormalGameScene);
    } else if (name == SceneName(mScene::CpuBattleGameScene)) {
      engine.RegisterScene(title, BuildCpuBattleGameScene);
    } else if (name == SceneName(mScene::FriendBattleGameScene)) {
      engine.RegisterScene(title, BuildFriendBattleGameScene);
    } else if (name == SceneName(mScene::StreamingScene)) {
      engine.RegisterScene(title, [](eng::Scene& scene) { BuildStreamingScene(scene); });
    } else if (name == SceneName(mScene::LobbyScene)) {
      engine.RegisterScene(title, BuildLobbyScene);
    } else {
      MD_ASSERT(false, "every scene of the game has its builder");
    }
  }
}

}  // namespace mergeduel
