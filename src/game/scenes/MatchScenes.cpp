/*
 * Builds the one-board match scene from parts, of which container, pools, aim line, start effect
 * and leave dialog are also open to other scenes. The managers come first, because the board's
 * geometry is read from LogicManager and the portraits use art held by UIManager. World objects
 * are placed where y grows downward, while the interface hangs on canvases where y grows upward.
 * LogicManager is the meeting point: the builders store pools, score text, countdown and gold
 * template in its fields, so it has to exist before them.
 */
#include "game/scenes/MatchScenes.hpp"

#include <fmt/format.h>

#include <string>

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
#include "game/art/CharacterImage.hpp"
#include "game/art/MasterImage.hpp"
#include "game/art/UIManager.hpp"
#include "game/match/AimLine.hpp"
#include "game/match/BoardGeometry.hpp"
#include "game/match/Circle.hpp"
#include "game/match/Circle_Col_Ea.hpp"
#include "game/match/Circle_Col_Ea_Nodestroy.hpp"
#include "game/match/IceP.hpp"
#include "game/match/LogicManager.hpp"
#include "game/match/OverTimerText.hpp"
#include "game/match/PlayAreaInput.hpp"
#include "game/scenes/SceneKit.hpp"
#include "game/scenes/Scenes.hpp"
#include "game/scenes/ShopPanel.hpp"
#include "game/shell/DataManager.hpp"
#include "game/shell/GameManager.hpp"
#include "game/shell/GameSettings.hpp"
#include "game/sound/ScenePlaylist.hpp"
#include "game/ui/FinalScoreCharacter.hpp"
#include "game/ui/GameStartEffect.hpp"
#include "game/ui/HighScore.hpp"
#include "game/ui/Main_Exit.hpp"
#include "game/ui/Main_Option.hpp"
#include "game/ui/Main_ScoreBoard.hpp"
#include "game/ui/PanelKeys.hpp"
#include "game/ui/PolledLabel.hpp"
#include "game/ui/Popup.hpp"
#include "game/ui/Relationship.hpp"

namespace mergeduel {

namespace {
constexpr int kPieceLayer = 8;
}  // namespace

// Position and scale are local, so with a parent they count from it. The sprite may be null when
// another component supplies the picture later, as for a piece.
eng::SpriteRenderer* SpriteObject(eng::Scene& scene, const char* name, std::shared_ptr<eng::Sprite> sprite,
                                  eng::Vec2 pos, eng::Vec2 scale, int order, eng::GameObject* parent) {
  eng::GameObject* g = scene.CreateObject(name, parent);
  g->transform().SetLocalPosition(pos);
  g->transform().SetLocalScale(scale);
  auto* sr = g->AddComponent<eng::SpriteRenderer>();
  sr->sprite = std::move(sprite);
  sr->sortingOrder = order;
  return sr;
}

namespace {

// Sorting orders of the world's pictures. The board's fixed parts come first and never change, so the
// renderer draws them once per window size (their static layer); the aim line goes over them.
constexpr int kBackdropOrder = -10;
constexpr int kContainerOrder = 0;
constexpr int kDropLineOrder = 3;
constexpr int kWallOrder = 5;
// Above the walls at 5 and below the pieces at 10 and the bursts at 20, so a falling piece covers
// the line.
constexpr int kAimLineOrder = 6;

// For things that stay put: the static layer is not redrawn each frame, so a picture made here
// must not be moved or recoloured during play.
eng::SpriteRenderer* StaticSprite(eng::Scene& scene, const char* name, std::shared_ptr<eng::Sprite> sprite,
                                  eng::Vec2 pos, eng::Vec2 scale, int order) {
  eng::SpriteRenderer* sr = SpriteObject(scene, name, std::move(sprite), pos, scale, order);
  sr->staticLayer = true;
  return sr;
}

// A wall as drawn.
void Bar(eng::Scene& scene, const char* name, eng::Vec2 centre, eng::Vec2 size) {
  StaticSprite(scene, name, board::Bar(), centre, size, kWallOrder);
}

// A wall as the pieces meet it.
void Solid(eng::Scene& scene, const char* name, eng::Vec2 centre, eng::Vec2 size, int physicsWorld) {
  // The collider keeps its default size and takes its measure from the object's scale. No
  // rigidbody is added, and the world index decides which board's pieces can hit it.
  eng::GameObject* g = scene.CreateObject(name);
  g->transform().SetLocalPosition(centre);
  g->transform().SetLocalScale(size);
  g->AddComponent<eng::BoxCollider2D>()->SetWorldIndex(physicsWorld);
}

// Makes one piece for the pool, not yet a particular level: the picture is still empty and Circle
// gets its renderer to fill. The collider's radius of 0.5 gives a diameter of 1, so the object's
// scale is the diameter in world units.
eng::GameObject* MakePiece(eng::Scene& scene) {
  eng::GameObject* g = scene.CreateObject("Circle");
  g->SetTag("Circle");
  g->SetLayer(kPieceLayer);
  auto* rb = g->AddComponent<eng::Rigidbody2D>();
  rb->SetFreezeRotation(true);  // the picture spins on its own; the body stays upright
  Circle::GiveOwnMaterial(*rb);
  g->AddComponent<eng::CircleCollider2D>()->SetRadius(0.5f);
  // A child object, because the body's rotation is frozen and the picture has to be able to turn
  // without it.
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
  ps->Reserve(ps->count);  // room before the match, so that a burst in play needs no heap
  return g;
}

}  // namespace

// y grows downward: the floor lies at a larger y than the drop line, and adding moves down. Drawn
// walls and solid walls are separate objects, because the solid ones start at the lid while the
// visible ones start at the rim. The solid parts and the zone go into geometry.physicsWorld, which
// keeps boards with different worlds from touching each other's pieces.
void BuildContainer(eng::Scene& scene, const BoardGeometry& geometry, const char* zoneName) {
  const float x = geometry.originX;
  const float width = 2.0f * geometry.innerHalfWidth;
  const float depth = geometry.depth();
  const float t = geometry.wallThickness;
  // The divisors treat the glass picture as 5 by 9 units at scale 1, so a container 5 wide and 9
  // deep is drawn unscaled.
  StaticSprite(scene, "Container", board::ContainerGlass(), {x, geometry.dropLineY + depth / 2.0f},
               {width / 5.0f, depth / 9.0f}, kContainerOrder);
  // From rimHeight above the drop line down to the underside of the floor bar. With depth 9, rim 1
  // and thickness 0.2 the wall is 10.2 high, and its middle lies 5.1 below its top.
  const float wallHeight = depth + geometry.rimHeight + t;
  const float wallCentreY = geometry.dropLineY - geometry.rimHeight + wallHeight / 2.0f;
  // Half a thickness outward puts the inner face exactly on left(): for left() at -2.5 and t at
  // 0.2 the centre is at -2.6 and the bar covers -2.7 to -2.5.
  Bar(scene, "WallLeft", {geometry.left() - t / 2.0f, wallCentreY}, {t, wallHeight});
  Bar(scene, "WallRight", {geometry.right() + t / 2.0f, wallCentreY}, {t, wallHeight});
  Bar(scene, "Floor", {x, geometry.floorY + t / 2.0f}, {width + 2.0f * t, t});
  // The solid walls run from lidY to the floor's underside, so a piece pushed above the drawn rim
  // still meets a wall as far up as the lid.
  const float guardHeight = geometry.floorY + t - geometry.lidY;
  const float guardCentreY = geometry.lidY + guardHeight / 2.0f;
  Solid(scene, "WallLeftBody", {geometry.left() - t / 2.0f, guardCentreY}, {t, guardHeight}, geometry.physicsWorld);
  Solid(scene, "WallRightBody", {geometry.right() + t / 2.0f, guardCentreY}, {t, guardHeight}, geometry.physicsWorld);
  Solid(scene, "FloorBody", {x, geometry.floorY + t / 2.0f}, {width + 2.0f * t, t}, geometry.physicsWorld);
  // Centred half a thickness above lidY, so its lower face is at lidY. The extra 2 * t of width
  // covers the tops of both walls and leaves no gap at the corners.
  Solid(scene, "LidBody", {x, geometry.lidY - t / 2.0f}, {width + 2.0f * t, t}, geometry.physicsWorld);

  // The overflow zone: a piece resting here for six seconds ends the match.
  eng::GameObject* zone = scene.CreateObject(zoneName);
  // The tag is fixed while the name is not: zoneName may differ from board to board, so the tag is
  // what the zones have in common.
  zone->SetTag("Over");
  zone->transform().SetLocalPosition({x, geometry.dropLineY + geometry.overZoneDepth / 2.0f});
  zone->transform().SetLocalScale(eng::Vec2{width, geometry.overZoneDepth});
  auto* zoneCollider = zone->AddComponent<eng::BoxCollider2D>();
  zoneCollider->SetWorldIndex(geometry.physicsWorld);
  // As a trigger it reports pieces without holding them up; a solid box here would catch them at
  // the drop line.
  zoneCollider->SetIsTrigger(true);
  eng::SpriteRenderer* line =
      StaticSprite(scene, "DropLine", board::DashedLine(), {x, geometry.dropLineY}, {width, 1.5f}, kDropLineOrder);
  line->color = eng::Color::White().WithAlpha(0.85f);
}

// Both pools are components of the same type on one object, so looking up ObjectPool on it cannot
// tell them apart; lm.circlePool and lm.effectPool can. The pools get the maker functions, so
// objects can also be made later when needed.
void BuildPools(eng::Scene& scene, LogicManager& lm) {
  eng::GameObject* pools = scene.CreateObject("Pools");
  auto* pieces = pools->AddComponent<eng::ObjectPool>();
  pieces->Register("Circle", MakePiece, 24);
  auto* bursts = pools->AddComponent<eng::ObjectPool>();
  bursts->Register("IceP", MakeBurst, 8);
  lm.circlePool = pieces;
  lm.effectPool = bursts;
}

// Builds a round frame with the player's picture in it. A size of 320 gives a frame of 350 with
// radius 175, a rim of 15. HighScore sits on the picture's object and MasterImage on the frame's,
// and BuildLeaveDialog relies on the first. The material is read from ui at once, so FillArt has
// to have run on it before.
MasterImage* Portrait(eng::Scene& scene, eng::GameObject* parent, const std::string& name, eng::Vec2 anchor,
                      eng::Vec2 pos, float size, UIManager& ui, eng::Text* bestLabel) {
  eng::RoundedImage* frame = kit::Panel(scene, parent, name + "Frame", anchor, pos, {size + 30, size + 30},
                                        eng::Color::Hex(0xFFE7C2), (size + 30) / 2);
  frame->raycastTarget = false;
  eng::Image* img = kit::Picture(scene, &frame->gameObject(), name, {0.5f, 0.5f}, {0, 0}, size, nullptr);
  img->material = ui.ShopMasterMaterial;
  auto* hs = img->gameObject().AddComponent<HighScore>();
  hs->Image = img;
  hs->HighScoreText = bestLabel;
  auto* master = frame->gameObject().AddComponent<MasterImage>();
  master->ShopMasterImage = img;
  return master;
}

namespace {

// One level-chain cell: the level's picture on its tier colour, its count, an arrow to the next level. In the
// chain the count sits under the picture; in a list (`live` off: the score board) it sits beside it, so the
// cell is no taller than its picture.
Relationship* ChainCell(eng::Scene& scene, eng::GameObject* parent, const std::string& name, eng::Vec2 anchor,
                        eng::Vec2 pos, float size, int idNumber, bool live) {
  // For size 82 in the chain the cell is 106.6 by 118.9, the extra height holding the count. For
  // size 108 in the list it is 280.8 by 108, the extra width holding it.
  const eng::Vec2 cellSize = live ? eng::Vec2{size * 1.3f, size * 1.45f} : eng::Vec2{size * 2.6f, size};
  eng::RectTransform* cellRect = kit::Rect(scene, parent, name, anchor, pos, cellSize);
  eng::GameObject* cell = &cellRect->gameObject();
  const eng::Vec2 bgAnchor = live ? eng::Vec2{0.5f, 1.0f} : eng::Vec2{0.0f, 0.5f};
  eng::RoundedImage* bg = kit::Panel(scene, cell, name + "Bg", bgAnchor, {live ? -size * 0.12f : 0.0f, 0}, {size, size},
                                     eng::Color::White(), size * 0.5f);
  bg->outlineWidth = 4.0f;
  bg->shadowColor = eng::Color::Clear();
  bg->raycastTarget = false;
  eng::Image* pic =
      kit::Picture(scene, &bg->gameObject(), name + "Picture", {0.5f, 0.5f}, {0, 0}, size * 0.86f, nullptr);
  auto* character = cell->AddComponent<CharacterImage>();
  character->BgImage = bg;
  character->Image = pic;
  eng::RectTransform* arrowRect =
      kit::Rect(scene, cell, name + "Arrow", {1.0f, 1.0f}, {0, -size * 0.3f}, {size * 0.3f, size * 0.4f});
  auto* arrow = arrowRect->gameObject().AddComponent<eng::Image>();
  arrow->sprite = board::Arrow();
  arrow->raycastTarget = false;
  eng::Text* amount = nullptr;
  if (live) {
    amount = kit::Number(scene, cell, name + "Amount", {0.5f, 0.0f}, {-size * 0.12f, 0}, {size * 1.2f, size * 0.42f},
                         size * 0.36f, kit::kCream);
  } else {
    kit::Label(scene, cell, name + "Times", {0.0f, 0.5f}, {size + 8.0f, 0}, {size * 0.4f, size * 0.6f}, "x",
               size * 0.36f, kit::kInk.WithAlpha(0.6f));
    amount = kit::Number(scene, cell, name + "Amount", {0.0f, 0.5f}, {size * 1.4f + 8.0f, 0},
                         {size * 1.2f - 8.0f, size * 0.6f}, size * 0.46f, kit::kCream);
    amount->alignment = eng::TextAnchor::MiddleLeft;
  }
  amount->outlineColor = kit::kInk;
  amount->outlineWidth = 3.0f;
  auto* rel = cell->AddComponent<Relationship>();
  rel->IdNumber = idNumber;
  rel->CharacterImage = character;
  rel->ArrowImage = arrow;
  rel->AmountText = amount;
  rel->isStart = live;
  return rel;
}

// The nine levels the player can reach, with how many of each lie on the board, under the container.
void BuildChain(eng::Scene& scene, eng::GameObject* canvas) {
  // Cells start 116 apart and are 106.6 wide, so the ninth, at 938, ends at 1044.6 inside the 1060
  // strip.
  eng::RectTransform* strip = kit::Rect(scene, canvas, "Chain", {0.5f, 0.0f}, {0, 8}, {1060, 160});
  for (int k = 0; k < 9; ++k) {
    ChainCell(scene, &strip->gameObject(), fmt::format("ChainCell{}", k), {0.0f, 0.5f},
              {10.0f + 116.0f * static_cast<float>(k), 0}, 82, k, true);
  }
}

}  // namespace

// The text is made once and not polled, so a later change of the rule setting does not reach this
// label. The letter size follows the box: a height of 54 gives about 36.
void BuildRuleLabel(eng::Scene& scene, eng::GameObject* canvas, eng::Vec2 anchor, eng::Vec2 pos, eng::Vec2 size) {
  // The rule is read when the match starts and holds for all of it.
  eng::Text* rule = kit::Label(scene, canvas, "MergeRuleText", anchor, pos, size,
                               fmt::format("Rule: {}", Main_Option::RuleName(GameSettings::Merge())), size.y * 0.66f,
                               kit::kCream.WithAlpha(0.75f));
  rule->ShrinkToFitOneLine();
}

void BuildStartEffect(eng::Scene& scene) {
  eng::GameObject* canvas = kit::Canvas(scene, "StartCanvas", 20);
  eng::RectTransform* holder = kit::Fill(scene, canvas, "GameStartEffect");
  eng::RectTransform* panel = kit::Fill(scene, &holder->gameObject(), "StartFlash");
  auto* flash = panel->gameObject().AddComponent<eng::Image>();
  flash->color = eng::Color(1.0f, 0.95f, 0.84f, 1.0f);
  flash->raycastTarget = false;
  eng::Text* text = kit::Label(scene, &holder->gameObject(), "StartText", {0.5f, 0.5f}, {0, 120}, {900, 260}, "START!",
                               180, kit::kAccent);
  text->outlineColor = kit::kInk;
  text->outlineWidth = 10.0f;
  auto* effect = holder->gameObject().AddComponent<GameStartEffect>();
  effect->panel = panel;
  effect->startText = text;
}

// The portrait, the best score and its caption are children of the card; title, hint and buttons
// hang on the dialog itself and are placed from its centre. Moving the card therefore leaves those
// behind.
void BuildLeaveDialog(eng::Scene& scene, eng::GameObject* root, UIManager& ui) {
  eng::RectTransform* dialogRect = kit::Fill(scene, root, "Main_Exit");
  eng::GameObject* dialog = &dialogRect->gameObject();
  eng::RoundedImage* card = kit::Panel(scene, dialog, "ExitCard", {0.5f, 0.5f}, {0, -40}, {900, 1100}, kit::kCream, 60);
  card->raycastTarget = false;
  eng::Text* best = kit::Number(scene, &card->gameObject(), "ExitBest", {0.5f, 1.0f}, {0, -470}, {800, 70}, 50,
                                kit::kInk.WithAlpha(0.75f));
  MasterImage* portrait = Portrait(scene, &card->gameObject(), "ExitPortrait", {0.5f, 1.0f}, {0, -50}, 320, ui, best);
  // Portrait has no parameter for a caption, so HighScore is fetched from the picture's object,
  // where Portrait put it. The lookup breaks if that component is moved to the frame.
  portrait->ShopMasterImage->gameObject().GetComponent<HighScore>()->Caption =
      kit::Label(scene, &card->gameObject(), "ExitBestCaption", {0.5f, 1.0f}, {0, -425}, {800, 50}, "BEST", 38,
                 kit::kInk.WithAlpha(0.55f));
  eng::Text* title =
      kit::Label(scene, dialog, "ExitTitle", {0.5f, 0.5f}, {0, -110}, {860, 130}, "Leave the match?", 74, kit::kInk);
  kit::Label(scene, dialog, "ExitHint", {0.5f, 0.5f}, {0, -220}, {800, 70}, "This board will be lost.", 42,
             kit::kInk.WithAlpha(0.7f), false);
  // Stay and Leave get no click action here; Main_Exit receives their rectangles below as Button_N
  // and Button_Y. With centres at -200 and 200 and a width of 360, 40 remains between them.
  eng::Button* stay =
      kit::TextButton(scene, dialog, "StayButton", {0.5f, 0.5f}, {-200, -420}, {360, 170}, "Stay", kit::kCalm, nullptr);
  eng::Button* leave = kit::TextButton(scene, dialog, "LeaveButton", {0.5f, 0.5f}, {200, -420}, {360, 170}, "Leave",
                                       kit::kDanger, nullptr);
  auto* exit = dialog->AddComponent<Main_Exit>();
  exit->MasterImage = portrait;
  exit->Title = title->rectTransform();
  exit->Button_N = stay->gameObject().GetComponent<eng::RectTransform>();
  exit->Button_Y = leave->gameObject().GetComponent<eng::RectTransform>();
  dialog->SetActive(false);
}

namespace {

// Built in full with the scene and left inactive. Each of the nine levels gets a row holding a
// chain cell in list form and a points number, which FinalScoreCharacter ties together;
// Main_ScoreBoard gets the rows in level order.
void BuildScoreBoard(eng::Scene& scene, eng::GameObject* root, UIManager& ui) {
  eng::RectTransform* boardRect = kit::Fill(scene, root, "Main_ScoreBoard");
  eng::GameObject* board = &boardRect->gameObject();
  eng::RoundedImage* card = kit::Panel(scene, board, "BoardCard", {0.5f, 0.5f}, {0, 20}, {980, 2080}, kit::kCream, 70);
  card->raycastTarget = false;
  // The portrait on the left; title, total and best in a column of their own beside it (x 350 to 930).
  constexpr float kColumn = 150.0f;  // the column's centre, from the card's centre
  eng::Text* best = kit::Number(scene, &card->gameObject(), "BoardBest", {0.5f, 1.0f}, {kColumn + 150, -290}, {280, 60},
                                46, kit::kInk.WithAlpha(0.75f));
  best->alignment = eng::TextAnchor::MiddleLeft;
  kit::Label(scene, &card->gameObject(), "BoardBestCaption", {0.5f, 1.0f}, {kColumn - 110, -290}, {200, 60}, "BEST", 36,
             kit::kInk.WithAlpha(0.55f))
      ->alignment = eng::TextAnchor::MiddleRight;
  MasterImage* portrait = Portrait(scene, &card->gameObject(), "BoardPortrait", {0.0f, 1.0f}, {50, -50}, 250, ui, best);
  kit::Label(scene, &card->gameObject(), "BoardTitle", {0.5f, 1.0f}, {kColumn, -55}, {560, 70}, "FINAL SCORE", 50,
             kit::kInk.WithAlpha(0.7f));
  eng::Text* total = kit::Number(scene, &card->gameObject(), "BoardScore", {0.5f, 1.0f}, {kColumn, -125}, {560, 160},
                                 130, kit::kAccent);
  total->outlineColor = kit::kInk;
  total->outlineWidth = 6.0f;

  auto* sb = board->AddComponent<Main_ScoreBoard>();
  sb->MasterImage = portrait;
  sb->ScoreText = total;
  for (int k = 0; k < 9; ++k) {
    // Rows are 136 high at steps of 150, leaving 14 between them; the ninth covers -1600 to -1736.
    // Cells of 108 fit inside with 14 above and below.
    const float y = -400.0f - 150.0f * static_cast<float>(k);
    eng::RoundedImage* row = kit::Panel(scene, &card->gameObject(), fmt::format("BoardRow{}", k), {0.5f, 1.0f}, {0, y},
                                        {880, 136}, eng::Color::White().WithAlpha(0.75f), 40);
    row->shadowColor = eng::Color::Clear();
    row->outlineWidth = 3.0f;
    row->raycastTarget = false;
    Relationship* cell =
        ChainCell(scene, &row->gameObject(), fmt::format("BoardCell{}", k), {0.0f, 0.5f}, {20, 0}, 108, k, false);
    cell->ArrowImage->gameObject().SetActive(false);  // a list, not a chain: no arrows between rows
    eng::Text* points = kit::Number(scene, &row->gameObject(), fmt::format("BoardPoints{}", k), {1.0f, 0.5f}, {-40, 0},
                                    {380, 110}, 72, kit::kInk);
    points->alignment = eng::TextAnchor::MiddleRight;
    auto* fsc = row->gameObject().AddComponent<FinalScoreCharacter>();
    fsc->Relationship = cell;
    fsc->ScoreText = points;
    sb->ScoreCharacters.push_back(row->rectTransform());
  }
  eng::Button* home = kit::TextButton(scene, board, "ReturnButton", {0.5f, 0.5f}, {250, -880}, {420, 160}, "Lobby",
                                      kit::kAccent, nullptr, 64);
  auto* homeRect = home->gameObject().GetComponent<eng::RectTransform>();
  homeRect->pivot = {0.5f, 0.5f};
  sb->Button = homeRect;
  board->SetActive(false);
}

}  // namespace

// Needs BuildSceneBasics to have run, since the Managers object is used without a test.
// LogicManager comes last and on an object of its own; the builders called afterwards fill in its
// pools and texts, so it is not ready for play when it is returned.
LogicManager* BuildMatchManagers(eng::Scene& scene) {
  eng::GameObject* managers = scene.Find("Managers", true);
  managers->AddComponent<DataManager>();
  FillArt(*managers->AddComponent<UIManager>());
  managers->AddComponent<ScenePlaylist>();
  return scene.CreateObject("LogicManager")->AddComponent<LogicManager>();
}

void BuildPlayerControls(eng::Scene& scene, LogicManager& lm) {
  lm.gameObject().AddComponent<PlayAreaInput>();
  BuildPools(scene, lm);
  BuildAimLine(scene, true);
}

// A plain sprite, not a static one, because AimLine changes it during play. It starts with alpha
// 0, so nothing shows before AimLine takes over. isPlayer also picks the object names, which keeps
// two lines in one scene apart.
void BuildAimLine(eng::Scene& scene, bool isPlayer) {
  eng::SpriteRenderer* aim =
      SpriteObject(scene, isPlayer ? "AimLine" : "RightAimLine", board::DottedColumn(), {0, 0}, {1, 1}, kAimLineOrder);
  aim->color = eng::Color::White().WithAlpha(0.0f);
  auto* aimLine = scene.CreateObject(isPlayer ? "Aim" : "RightAim")->AddComponent<AimLine>();
  aimLine->line = aim;
  aimLine->isPlayer = isPlayer;
}

void BuildNormalGameScene(eng::Scene& scene) {
  eng::GameObject* cam = BuildSceneBasics(scene);
  cam->transform().SetLocalPosition({0.0f, 0.6f});
  // Half the visible height: with the camera at y 0.6 the view reaches from -5.4 to 6.6.
  cam->GetComponent<eng::Camera>()->orthographicSize = 6.0f;
  StaticSprite(scene, "Backdrop", board::Backdrop(), {0.0f, 0.6f}, {1.0f, 1.0f}, kBackdropOrder);

  LogicManager* lm = BuildMatchManagers(scene);
  BuildContainer(scene, lm->Board(true), "Over");
  BuildPlayerControls(scene, *lm);

  // ---- interface ----
  eng::GameObject* canvas = kit::Canvas(scene, "Canvas", 0);
  const eng::Vec2 top{0.5f, 1.0f};
  kit::Label(scene, canvas, "ScoreCaption", top, {0, -40}, {600, 70}, "SCORE", 44, kit::kCream.WithAlpha(0.8f));
  // Narrow enough to stay clear of the leave button and the gold and best badges.
  eng::Text* score = kit::Number(scene, canvas, "ScoreText", top, {0, -100}, {440, 150}, 120, kit::kCream);
  score->outlineColor = kit::kInk;
  score->outlineWidth = 7.0f;
  lm->ScoreText = score;
  BuildRuleLabel(scene, canvas, top, {0, -250}, {600, 54});

  // Leave control, top left.
  kit::TextButton(
      scene, canvas, "ExitButton", {0.0f, 1.0f}, {36, -44}, {170, 120}, "II", kit::kCalm,
      [] {
        if (Popup* p = Popup::Instance()) p->OpenPopup("Main_Exit");
      },
      60);

  // Gold, top right; gold earned rises from here.
  eng::RoundedImage* goldPanel =
      kit::Panel(scene, canvas, "GoldPanel", {1.0f, 1.0f}, {-36, -44}, {270, 120}, kit::kInk.WithAlpha(0.55f), 40);
  goldPanel->raycastTarget = false;
  eng::RoundedImage* coin = kit::Panel(scene, &goldPanel->gameObject(), "Coin", {0.0f, 0.5f}, {20, 0}, {64, 64},
                                       eng::Color::Hex(0xFFD447), 32);
  coin->raycastTarget = false;
  eng::Text* gold =
      kit::Number(scene, &goldPanel->gameObject(), "GoldText", {1.0f, 0.5f}, {-22, 0}, {160, 100}, 54, kit::kCream);
  gold->alignment = eng::TextAnchor::MiddleRight;
  auto* goldPoll = scene.CreateObject("GoldPoll", &goldPanel->gameObject())->AddComponent<PolledLabel>();
  goldPoll->label = gold;
  goldPoll->source = PolledLabel::Gold;
  // The best score of this mode, with the player's picture.
  eng::RoundedImage* bestPanel =
      kit::Panel(scene, canvas, "BestPanel", {1.0f, 1.0f}, {-36, -180}, {270, 110}, kit::kInk.WithAlpha(0.4f), 45);
  bestPanel->raycastTarget = false;
  bestPanel->outlineWidth = 0.0f;
  eng::Image* faceImage =
      kit::Picture(scene, &bestPanel->gameObject(), "BestPicture", {0.0f, 0.5f}, {12, 0}, 80, nullptr);
  kit::Label(scene, &bestPanel->gameObject(), "BestCaption", {1.0f, 1.0f}, {-22, -8}, {160, 36}, "BEST", 28,
             kit::kCream.WithAlpha(0.7f))
      ->alignment = eng::TextAnchor::MiddleRight;
  eng::Text* bestText =
      kit::Number(scene, &bestPanel->gameObject(), "BestText", {1.0f, 0.0f}, {-22, 8}, {160, 56}, 44, kit::kCream);
  bestText->alignment = eng::TextAnchor::MiddleRight;
  auto* highScore = bestPanel->gameObject().AddComponent<HighScore>();
  highScore->Image = faceImage;
  highScore->HighScoreText = bestText;

  // A template: LogicManager holds it for the numbers that rise when gold is earned, with bas as
  // their starting place.
  auto* goldAdd = scene.CreateObject("GoldAdd")->AddComponent<eng::FloatingNumberTemplate>();
  goldAdd->prefix = "+";
  lm->GoldAdd = goldAdd;
  lm->bas = goldPanel->rectTransform();

  // Overflow countdown, just under the drop line.
  eng::Text* countdown = kit::Number(scene, canvas, "OverTimer", top, {0, -560}, {600, 160}, 120, kit::kDanger);
  countdown->text = "00:00";
  countdown->outlineColor = eng::Color::White();
  countdown->outlineWidth = 6.0f;
  auto* timer = scene.CreateObject("PlayerOverTimer")->AddComponent<OverTimerText>();
  timer->TimerText = countdown;
  timer->IsPlayer = true;
  lm->OverTimerText = timer;

  BuildChain(scene, canvas);
  BuildStartEffect(scene);

  // ---- overlay panels ----
  eng::GameObject* root = kit::PopupRoot(scene);
  // Found, not passed on: BuildMatchManagers adds the UIManager but returns just the LogicManager.
  // It is dereferenced below, so that call has to come first.
  UIManager* ui = scene.FindObjectOfType<UIManager>(true);
  BuildLeaveDialog(scene, root, *ui);
  BuildScoreBoard(scene, root, *ui);
  BuildShopPanel(scene, root, *ui);
  // The leave button ends at -164, so 16 remains above this control. The mute control that follows
  // starts at x 218, 12 after the leave button ends at 206, and its 100 height is centred on that
  // button's 120.
  BuildShopControl(scene, canvas, {0.0f, 1.0f}, {36, -180});  // under the leave control
  // Beside the leave control, clear of the play area where a piece is aimed.
  kit::MuteControl(scene, canvas, {0.0f, 1.0f}, {218, -54}, {100, 100});
}

}  // namespace mergeduel
