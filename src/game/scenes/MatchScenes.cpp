#include "game/scenes/MatchScenes.hpp"

#include <SDL_keycode.h>

#include "engine/input/Input.hpp"
#include "engine/physics/BoxCollider2D.hpp"
#include "engine/physics/CircleCollider2D.hpp"
#include "engine/physics/Rigidbody2D.hpp"
#include "engine/pool/ObjectPool.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/ui/FloatingNumbers.hpp"
#include "game/art/BoardArt.hpp"
#include "game/art/UIManager.hpp"
#include "game/match/AimLine.hpp"
#include "game/match/Circle.hpp"
#include "game/match/Circle_Col_Ea.hpp"
#include "game/match/Circle_Col_Ea_Nodestroy.hpp"
#include "game/match/GoldLabel.hpp"
#include "game/match/IceP.hpp"
#include "game/match/LogicManager.hpp"
#include "game/match/OverTimerText.hpp"
#include "game/match/PlayAreaInput.hpp"
#include "game/scenes/SceneKit.hpp"
#include "game/scenes/Scenes.hpp"
#include "game/shell/DataManager.hpp"
#include "game/shell/GameManager.hpp"
#include "game/ui/Popup.hpp"

namespace mergeduel {

namespace {

constexpr int kPieceLayer = 8;

eng::SpriteRenderer* SpriteObject(eng::Scene& scene, const char* name, std::shared_ptr<eng::Sprite> sprite,
                                  eng::Vec2 pos, eng::Vec2 scale, int order, eng::GameObject* parent = nullptr) {
  eng::GameObject* g = scene.CreateObject(name, parent);
  g->transform().SetLocalPosition(pos);
  g->transform().SetLocalScale(scale);
  auto* sr = g->AddComponent<eng::SpriteRenderer>();
  sr->sprite = std::move(sprite);
  sr->sortingOrder = order;
  return sr;
}

eng::GameObject* Solid(eng::Scene& scene, const char* name, eng::Vec2 centre, eng::Vec2 size) {
  eng::SpriteRenderer* sr = SpriteObject(scene, name, board::Bar(), centre, size, 5);
  sr->gameObject().AddComponent<eng::BoxCollider2D>();
  return &sr->gameObject();
}

eng::GameObject* MakePiece(eng::Scene& scene) {
  eng::GameObject* g = scene.CreateObject("Circle");
  g->SetTag("Circle");
  g->SetLayer(kPieceLayer);
  auto* rb = g->AddComponent<eng::Rigidbody2D>();
  rb->SetFreezeRotation(true);  // the picture spins on its own; the body stays upright
  g->AddComponent<eng::CircleCollider2D>()->SetRadius(0.5f);
  eng::SpriteRenderer* picture = SpriteObject(scene, "Picture", nullptr, {0, 0}, {1, 1}, 10, g);
  auto* circle = g->AddComponent<Circle>();
  circle->spriteRenderer = picture;
  g->AddComponent<Circle_Col_Ea>();
  g->AddComponent<Circle_Col_Ea_Nodestroy>();
  return g;
}

eng::GameObject* MakeBurst(eng::Scene& scene) {
  eng::GameObject* g = scene.CreateObject("IceP");
  auto* ps = g->AddComponent<eng::ParticleSystem>();
  ps->sortingOrder = 20;
  ps->count = 22;
  ps->startColor = eng::Color(1.0f, 0.97f, 0.82f, 1.0f);
  ps->endColor = eng::Color(1.0f, 0.78f, 0.35f, 0.0f);
  ps->speedMin = 1.2f;
  ps->speedMax = 3.2f;
  ps->additive = true;
  g->AddComponent<IceP>()->particleSystem = ps;
  return g;
}

}  // namespace

void BuildContainer(eng::Scene& scene, float x, const char* zoneName) {
  const float depth = kFloorY - kDropLineY;
  SpriteObject(scene, "Container", board::ContainerGlass(), {x, kDropLineY + depth / 2.0f},
               {2.0f * kInnerHalfWidth / 5.0f, depth / 9.0f}, 0);
  const float wallCentreY = kDropLineY - 0.4f + (depth + 0.4f + kWallThickness) / 2.0f;
  const float wallHeight = depth + 0.4f + kWallThickness;
  Solid(scene, "WallLeft", {x - kInnerHalfWidth - kWallThickness / 2.0f, wallCentreY}, {kWallThickness, wallHeight});
  Solid(scene, "WallRight", {x + kInnerHalfWidth + kWallThickness / 2.0f, wallCentreY}, {kWallThickness, wallHeight});
  Solid(scene, "Floor", {x, kFloorY + kWallThickness / 2.0f}, {2.0f * kInnerHalfWidth + 2.0f * kWallThickness, kWallThickness});

  // The overflow zone: a piece resting here for six seconds ends the match.
  eng::GameObject* zone = scene.CreateObject(zoneName);
  zone->SetTag("Over");
  zone->transform().SetLocalPosition({x, kDropLineY + kOverZoneDepth / 2.0f});
  zone->transform().SetLocalScale(eng::Vec2{2.0f * kInnerHalfWidth, kOverZoneDepth});
  zone->AddComponent<eng::BoxCollider2D>()->SetIsTrigger(true);
  eng::SpriteRenderer* line =
      SpriteObject(scene, "DropLine", board::DashedLine(), {x, kDropLineY}, {2.0f * kInnerHalfWidth, 1.5f}, 3);
  line->color = eng::Color::White().WithAlpha(0.85f);
}

void BuildPools(eng::Scene& scene, LogicManager& lm) {
  eng::GameObject* pools = scene.CreateObject("Pools");
  auto* pieces = pools->AddComponent<eng::ObjectPool>();
  pieces->Register("Circle", MakePiece, 24);
  auto* bursts = pools->AddComponent<eng::ObjectPool>();
  bursts->Register("IceP", MakeBurst, 8);
  lm.circlePool = pieces;
  lm.effectPool = bursts;
}

void BuildNormalGameScene(eng::Scene& scene) {
  eng::GameObject* cam = BuildSceneBasics(scene);
  cam->transform().SetLocalPosition({0.0f, 0.6f});
  cam->GetComponent<eng::Camera>()->orthographicSize = 6.0f;
  SpriteObject(scene, "Backdrop", board::Backdrop(), {0.0f, 0.6f}, {1.0f, 1.0f}, -10);

  eng::GameObject* managers = scene.Find("Managers", true);
  managers->AddComponent<DataManager>();
  FillArt(*managers->AddComponent<UIManager>());

  BuildContainer(scene, 0.0f, "Over");

  eng::GameObject* logic = scene.CreateObject("LogicManager");
  auto* lm = logic->AddComponent<LogicManager>();
  logic->AddComponent<PlayAreaInput>();
  BuildPools(scene, *lm);
  eng::SpriteRenderer* aim = SpriteObject(scene, "AimLine", board::DottedColumn(), {0, 0}, {1, 1}, 2);
  aim->color = eng::Color::White().WithAlpha(0.0f);
  auto* aimLine = scene.CreateObject("Aim")->AddComponent<AimLine>();
  aimLine->line = aim;
  aimLine->floorY = kFloorY;

  // ---- interface ----
  eng::GameObject* canvas = kit::Canvas(scene, "Canvas", 0);
  const eng::Vec2 top{0.5f, 1.0f};
  kit::Label(scene, canvas, "ScoreCaption", top, {0, -40}, {600, 70}, "SCORE", 44, kit::kCream.WithAlpha(0.8f));
  eng::Text* score = kit::Label(scene, canvas, "ScoreText", top, {0, -100}, {800, 150}, "0", 120, kit::kCream);
  score->outlineColor = kit::kInk;
  score->outlineWidth = 7.0f;
  lm->ScoreText = score;

  // Leave control, top left.
  kit::TextButton(scene, canvas, "ExitButton", {0.0f, 1.0f}, {36, -44}, {170, 120}, "II", kit::kCalm, [] {
    if (Popup* p = Popup::Instance()) p->OpenPopup("Main_Exit");
  }, 60);

  // Gold, top right; gold earned rises from here.
  eng::RoundedImage* goldPanel =
      kit::Panel(scene, canvas, "GoldPanel", {1.0f, 1.0f}, {-36, -44}, {230, 120}, kit::kInk.WithAlpha(0.55f), 40);
  goldPanel->raycastTarget = false;
  eng::RoundedImage* coin = kit::Panel(scene, &goldPanel->gameObject(), "Coin", {0.0f, 0.5f}, {22, 0}, {64, 64},
                                       eng::Color::Hex(0xFFD447), 32);
  coin->raycastTarget = false;
  eng::Text* gold = kit::Label(scene, &goldPanel->gameObject(), "GoldText", {1.0f, 0.5f}, {-20, 0}, {130, 100}, "0",
                               54, kit::kCream);
  gold->alignment = eng::TextAnchor::MiddleRight;
  scene.CreateObject("GoldLabel", &goldPanel->gameObject())->AddComponent<GoldLabel>()->label = gold;
  auto* goldAdd = scene.CreateObject("GoldAdd")->AddComponent<eng::FloatingNumberTemplate>();
  lm->GoldAdd = goldAdd;
  lm->bas = goldPanel->rectTransform();

  // Overflow countdown, just under the drop line.
  eng::Text* countdown = kit::Label(scene, canvas, "OverTimer", top, {0, -560}, {600, 160}, "00:00", 120,
                                    kit::kDanger);
  countdown->outlineColor = eng::Color::White();
  countdown->outlineWidth = 6.0f;
  auto* timer = scene.CreateObject("PlayerOverTimer")->AddComponent<OverTimerText>();
  timer->TimerText = countdown;
  timer->IsPlayer = true;
  lm->OverTimerText = timer;

  // ---- overlay panels ----
  eng::GameObject* popupCanvas = kit::Canvas(scene, "PopupCanvas", 10);
  eng::GameObject* popupObject = scene.CreateObject("Popup", popupCanvas);
  popupObject->AddComponent<eng::RectTransform>()->Stretch();
  popupObject->AddComponent<Popup>();
  eng::GameObject* root = &kit::Fill(scene, popupObject, "Main_Popup")->gameObject();
  eng::RectTransform* backdrop = kit::Fill(scene, root, "Main_Panel");
  backdrop->gameObject().AddComponent<eng::Image>()->color = eng::Color(0.05f, 0.04f, 0.10f, 0.6f);

  eng::RoundedImage* dialog = kit::Panel(scene, root, "Main_Exit", {0.5f, 0.5f}, {0, 0}, {860, 620}, kit::kCream, 60);
  kit::Label(scene, &dialog->gameObject(), "ExitTitle", {0.5f, 1.0f}, {0, -70}, {760, 120}, "Leave the match?", 68,
             kit::kInk);
  kit::Label(scene, &dialog->gameObject(), "ExitHint", {0.5f, 1.0f}, {0, -190}, {760, 90},
             "This board will be lost.", 44, kit::kInk.WithAlpha(0.7f), false);
  kit::TextButton(scene, &dialog->gameObject(), "StayButton", {0.0f, 0.0f}, {60, 60}, {340, 160}, "Stay", kit::kCalm,
                  [] {
                    if (Popup* p = Popup::Instance()) p->ClosePopup();
                  });
  kit::TextButton(scene, &dialog->gameObject(), "LeaveButton", {1.0f, 0.0f}, {-60, 60}, {340, 160}, "Leave",
                  kit::kDanger, [] {
                    if (GameManager* gm = GameManager::Instance()) gm->LoadScene("LobbyScene");
                  });
}

}  // namespace mergeduel
