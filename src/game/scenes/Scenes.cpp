#include "game/scenes/Scenes.hpp"

#include <string>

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

namespace {

// A plain stand-in for a scene that is still to come: the shell and the scene's name.
void BuildPlaceholder(eng::Scene& scene, const std::string& title) {
  BuildSceneBasics(scene);
  eng::GameObject* canvasObject = scene.CreateObject("Canvas");
  canvasObject->AddComponent<eng::Canvas>();
  auto* canvasRect = canvasObject->AddComponent<eng::RectTransform>();
  canvasRect->anchorMin = {0, 0};
  canvasRect->anchorMax = {1, 1};

  eng::GameObject* label = scene.CreateObject("Title", canvasObject);
  auto* rect = label->AddComponent<eng::RectTransform>();
  rect->sizeDelta = {1000, 200};
  auto* text = label->AddComponent<eng::Text>();
  text->text = title;
  text->fontSize = 96;
  text->color = eng::Color::White();
  kit::Label(scene, canvasObject, "Soon", {0.5f, 0.5f}, {0, -150}, {900, 80}, "coming soon", 50,
             eng::Color::White().WithAlpha(0.7f), false);
  kit::TextButton(scene, canvasObject, "BackButton", {0.5f, 0.5f}, {0, -400}, {500, 170}, "Lobby", kit::kAccent, [] {
    if (GameManager* gm = GameManager::Instance()) gm->LoadScene("LobbyScene");
  });
}

}  // namespace

void RegisterScenes(eng::Engine& engine) {
  for (std::string_view name : kSceneNames) {
    std::string title(name);
    if (name == SceneName(mScene::NormalGameScene)) {
      engine.RegisterScene(title, BuildNormalGameScene);
    } else if (name == SceneName(mScene::CpuBattleGameScene)) {
      engine.RegisterScene(title, BuildCpuBattleGameScene);
    } else if (name == SceneName(mScene::LobbyScene)) {
      engine.RegisterScene(title, BuildLobbyScene);
    } else {
      engine.RegisterScene(title, [title](eng::Scene& scene) { BuildPlaceholder(scene, title); });
    }
  }
}

}  // namespace mergeduel
