#include "game/scenes/CpuBattleScene.hpp"

#include <fmt/format.h>

#include <array>
#include <string>

#include "engine/render/Camera.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/FloatingNumbers.hpp"
#include "engine/ui/Material.hpp"
#include "game/art/BoardArt.hpp"
#include "game/art/MasterImage.hpp"
#include "game/art/UIManager.hpp"
#include "game/art/VersusArt.hpp"
#include "game/match/AimLine.hpp"
#include "game/match/BoardGeometry.hpp"
#include "game/match/LogicManager.hpp"
#include "game/match/OverTimerText.hpp"
#include "game/match/PlayAreaInput.hpp"
#include "game/scenes/MatchScenes.hpp"
#include "game/scenes/SceneKit.hpp"
#include "game/scenes/Scenes.hpp"
#include "game/scenes/ShopPanel.hpp"
#include "game/shell/DataManager.hpp"
#include "game/shell/GameManager.hpp"
#include "game/sound/ScenePlaylist.hpp"
#include "game/ui/GameResultsPanel.hpp"
#include "game/ui/Popup.hpp"
#include "game/ui/SideCommands.hpp"
#include "game/versus/AttackAction.hpp"
#include "game/versus/LogicManager_CPU.hpp"
#include "game/versus/Main_AttackActions.hpp"
#include "game/versus/PlhakKey.hpp"
#include "game/versus/ScoreBoard.hpp"
#include "game/versus/UseItem.hpp"

namespace mergeduel {

namespace {

constexpr int kPieceLayer = 8;
constexpr int kFloorLayer = 9;

// The camera shows both boards across the screen's width, with room above for the scores and below for
// the items.
constexpr eng::Vec2 kCameraAt{kCpuBoardX / 2.0f, -0.6f};
constexpr float kCameraHalfHeight = 13.3f;
// Reference units per world unit at 9:19.
constexpr float kRefPerUnit = 2280.0f / (2.0f * kCameraHalfHeight);

const eng::Vec2 kTop{0.5f, 1.0f};
const eng::Vec2 kCentre{0.5f, 0.5f};

// A world point as a position from the top centre of the reference area (y up).
eng::Vec2 FromTop(eng::Vec2 world) {
  return {(world.x - kCameraAt.x) * kRefPerUnit, -(world.y - (kCameraAt.y - kCameraHalfHeight)) * kRefPerUnit};
}

float BoardX(bool isPlayer) { return FromTop({isPlayer ? 0.0f : kCpuBoardX, 0.0f}).x; }

// An outlined label on one line that shrinks to fit, so that no number ever wraps.
eng::Text* Outlined(eng::Text* t, float width = 4.0f) {
  t->outlineColor = kit::kInk;
  t->outlineWidth = width;
  t->wrap = false;
  t->bestFit = true;
  return t;
}

// ---- the field ----

// The ceiling of a board: it carries the board's overflow zone and slides down with ceiling points.
eng::GameObject* BuildCeiling(eng::Scene& scene, const BoardGeometry& board, bool isPlayer, bool autoPlay,
                              const char* zoneName) {
  // The versus controller puts the player's ceiling at its home and the computer's 2.5 below its home (in
  // auto-play both 2.5 below), so that each starts at its drop line.
  const float lift = isPlayer && !autoPlay ? 0.0f : 2.5f;
  eng::GameObject* home = scene.CreateObject(isPlayer ? "PlayerCeilingHome" : "CpuCeilingHome");
  home->transform().SetLocalPosition({board.originX, board.dropLineY - lift});
  eng::GameObject* ceiling = scene.CreateObject(isPlayer ? "PlayerCeiling" : "CpuCeiling", home);
  ceiling->transform().SetLocalPosition({0.0f, lift});
  SpriteObject(scene, "CeilingBar", versusart::CeilingBar(), {0.0f, 0.06f}, {2.0f * board.innerHalfWidth, 1.0f}, 4,
               ceiling);
  if (eng::GameObject* zone = scene.Find(zoneName, true)) {
    zone->SetParent(ceiling);
    zone->transform().SetLocalPosition({0.0f, board.overZoneDepth / 2.0f});
  }
  return ceiling;
}

void BuildField(eng::Scene& scene, LogicManager& lm, LogicManager_CPU& cpu, bool autoPlay) {
  BoardGeometry computer = lm.Board(true);
  computer.originX = kCpuBoardX;
  computer.physicsWorld = 1;
  lm.SetBoard(false, computer);
  BuildContainer(scene, lm.Board(true), "Over");
  BuildContainer(scene, lm.Board(false), "CpuOver");
  // The computer's aim sees pieces and floors.
  for (const auto& g : scene.objects()) {
    if (g->name() == "FloorBody") g->SetLayer(kFloorLayer);
  }
  cpu.objectLayer = (1u << kPieceLayer) | (1u << kFloorLayer);
  cpu.PlayerCeiling = BuildCeiling(scene, lm.Board(true), true, autoPlay, "Over");
  cpu.CpuCeiling = BuildCeiling(scene, lm.Board(false), false, autoPlay, "CpuOver");
  cpu.plPos = scene.CreateObject("plPos");
  cpu.plPos->transform().SetLocalPosition({0.0f, kDropMarkerY});
  cpu.CpuPos = scene.CreateObject("CpuPos");
  cpu.CpuPos->transform().SetLocalPosition({kCpuBoardX, kDropMarkerY});
}

// ---- the interface ----

// One side's score board: portrait, name, attack and defence scores, and the side's ATK and DEF tokens.
ScoreBoard* BuildScoreCard(eng::Scene& scene, eng::GameObject* canvas, LogicManager_CPU& cpu, bool isPlayer,
                           VersusMode mode) {
  const bool autoPlay = mode == VersusMode::AutoPlay;
  const bool twoPeople = mode == VersusMode::TwoPeople;
  const std::string side = isPlayer ? "Player" : "Cpu";
  // Nearly opaque, so attack pieces raining in from above the screen pass behind the numbers, not over them.
  eng::RoundedImage* card = kit::Panel(scene, canvas, side + "ScoreCard", kTop, {BoardX(isPlayer), -370}, {500, 400},
                                       kit::kInk.WithAlpha(0.9f), 44);
  card->raycastTarget = false;
  eng::GameObject* c = &card->gameObject();
  eng::RoundedImage* frame = kit::Panel(scene, c, side + "PortraitFrame", {0.0f, 1.0f}, {22, -22}, {150, 150},
                                        isPlayer ? eng::Color::Hex(0xFFE7C2) : eng::Color::Hex(0xD9D2F0), 75);
  frame->raycastTarget = false;
  eng::Image* face = kit::Picture(scene, &frame->gameObject(), side + "Portrait", kCentre, {0, 0}, 128, nullptr);
  kit::Label(scene, c, side + "Name", {0.0f, 1.0f}, {190, -30}, {290, 70},
             twoPeople ? (isPlayer ? "LEFT" : "RIGHT")
                       : (isPlayer ? (autoPlay ? "CPU 1" : "YOU") : (autoPlay ? "CPU 2" : "CPU")),
             60, isPlayer ? kit::kAccent : eng::Color::Hex(0xB9A7FF))
      ->alignment = eng::TextAnchor::MiddleLeft;
  kit::Label(scene, c, side + "AttackCaption", {0.0f, 1.0f}, {190, -105}, {290, 40}, "ATTACK", 32,
             kit::kCream.WithAlpha(0.7f))
      ->alignment = eng::TextAnchor::MiddleLeft;
  eng::Text* attack =
      Outlined(kit::Label(scene, c, side + "AttackScore", {0.0f, 1.0f}, {190, -140}, {290, 80}, "0", 72, kit::kCream));
  attack->alignment = eng::TextAnchor::MiddleLeft;
  kit::Label(scene, c, side + "DefenceCaption", {0.0f, 1.0f}, {30, -200}, {200, 40}, "DEFENCE", 32,
             kit::kCream.WithAlpha(0.7f))
      ->alignment = eng::TextAnchor::MiddleLeft;
  eng::Text* defence = Outlined(kit::Label(scene, c, side + "DefenceScore", {0.0f, 1.0f}, {30, -238}, {220, 70}, "0",
                                           60, eng::Color::Hex(0x9FD8FF)));
  defence->alignment = eng::TextAnchor::MiddleLeft;
  kit::Label(scene, c, side + "BoardCaption", {0.0f, 1.0f}, {260, -200}, {220, 40}, "BOARD", 32,
             kit::kCream.WithAlpha(0.7f))
      ->alignment = eng::TextAnchor::MiddleLeft;
  eng::Text* boardScore = Outlined(kit::Label(scene, c, side + "BoardScore", {0.0f, 1.0f}, {260, -238}, {220, 70},
                                              isPlayer || twoPeople ? "0" : "", 60, kit::kCream));
  boardScore->alignment = eng::TextAnchor::MiddleLeft;
  if (!isPlayer && !twoPeople) {
    // The computer's board score is not kept; its difficulty sits there instead.
    boardScore->gameObject().SetActive(false);
    scene.Find("CpuBoardCaption", true)->GetComponent<eng::Text>()->text = "LEVEL";
    eng::Text* level = Outlined(kit::Label(scene, c, "DifficultyText", {0.0f, 1.0f}, {260, -238}, {220, 70}, "", 52,
                                           eng::Color::Hex(0xFFB0C0)));
    level->alignment = eng::TextAnchor::MiddleLeft;
    cpu.DifficultyText = level;
  }

  // Tokens: ATK from attacks, DEF from defences; they pay for items.
  eng::Text* tokens[2] = {};
  for (int t = 0; t < 2; ++t) {
    const float x = 40.0f + 230.0f * static_cast<float>(t);
    kit::Picture(scene, c, fmt::format("{}{}Icon", side, t == 0 ? "ATK" : "DEF"), {0.0f, 0.0f}, {x, 22}, 64,
                 versusart::CurrencyIcon(t));
    tokens[t] = Outlined(kit::Label(scene, c, fmt::format("{}{}Text", side, t == 0 ? "ATK" : "DEF"), {0.0f, 0.0f},
                                    {x + 74, 22}, {130, 64}, "0", 56, kit::kCream));
    tokens[t]->alignment = eng::TextAnchor::MiddleLeft;
  }
  cpu.sideOf(isPlayer).atkText = tokens[0];
  cpu.sideOf(isPlayer).defText = tokens[1];

  auto* board = c->AddComponent<ScoreBoard>();
  board->ScoreBoardImage = face;
  board->A_ScoreText = attack;
  board->D_ScoreText = defence;
  return board;
}

// The penalties a board suffers, over its container: ceiling points and size points.
void BuildPenaltyRow(eng::Scene& scene, eng::GameObject* canvas, LogicManager_CPU& cpu, bool isPlayer) {
  const std::string side = isPlayer ? "Player" : "Cpu";
  eng::RoundedImage* row = kit::Panel(scene, canvas, side + "PenaltyRow", kTop, {BoardX(isPlayer), -790}, {330, 90},
                                      kit::kInk.WithAlpha(0.4f), 45);
  row->raycastTarget = false;
  row->outlineWidth = 0.0f;
  eng::Text* texts[2] = {};
  for (int t = 0; t < 2; ++t) {
    const float x = 18.0f + 160.0f * static_cast<float>(t);
    kit::Picture(scene, &row->gameObject(), fmt::format("{}Penalty{}Icon", side, t), {0.0f, 0.5f}, {x, 0}, 70,
                 versusart::ItemIcon(t == 0 ? 0 : 2));
    texts[t] = Outlined(kit::Label(scene, &row->gameObject(), fmt::format("{}Penalty{}Text", side, t), {0.0f, 0.5f},
                                   {x + 78, 0}, {70, 80}, "0", 52, kit::kCream));
    texts[t]->alignment = eng::TextAnchor::MiddleLeft;
  }
  cpu.sideOf(isPlayer).penaltyCeilingText = texts[0];
  cpu.sideOf(isPlayer).penaltySizeText = texts[1];
}

// One effect panel with its own layer: portrait, background, label and the strip with the seven pictures.
AttackAction* BuildEffectPanel(eng::Scene& scene, eng::GameObject* parent, const std::string& name, bool isPlayer,
                               float y, const char* caption) {
  // Each side's panels come in from its own edge and sit a little inwards, so that the portrait, which
  // appears beside the panel before it slides in, shows whole.
  const float side = isPlayer ? 1.0f : -1.0f;
  eng::RectTransform* rect = kit::Rect(scene, parent, name, kTop, {BoardX(isPlayer) + side * 40.0f, y}, {500, 230});
  eng::GameObject* p = &rect->gameObject();
  auto* canvas = p->AddComponent<eng::Canvas>();
  auto* aa = p->AddComponent<AttackAction>();
  aa->canvas = canvas;
  aa->fromRight = !isPlayer;

  eng::RoundedImage* bg = kit::Panel(scene, p, name + "BG", kCentre, {0, 0}, {500, 200},
                                     (isPlayer ? kit::kAccent : eng::Color::Hex(0x8C7BE0)).WithAlpha(0.92f), 50);
  bg->raycastTarget = false;
  aa->BG = bg->rectTransform();

  eng::RoundedImage* label = kit::Panel(scene, p, name + "Label", kCentre, {0, -95}, {360, 64}, kit::kInk, 32);
  label->raycastTarget = false;
  Outlined(
      kit::Label(scene, &label->gameObject(), name + "Caption", kCentre, {0, 0}, {360, 60}, caption, 42, kit::kCream));
  aa->Label = label->rectTransform();

  eng::RectTransform* strip = kit::Rect(scene, p, name + "Effect", kCentre, {side * 189, 0}, {190, 190});
  for (int i = 0; i < 7; ++i) {
    eng::Image* pic = kit::Picture(scene, &strip->gameObject(), fmt::format("{}Picture{}", name, i), kCentre, {0, 0},
                                   180, versusart::EffectPicture(i));
    aa->ATKimages.push_back(&pic->gameObject());
  }
  aa->EffectGoj = strip;

  // The portrait fades through a material of its own, so that its fades leave the other portraits alone.
  eng::RoundedImage* frame =
      kit::Panel(scene, p, name + "Portrait", kCentre, {side * -120, 0}, {190, 190}, eng::Color::Hex(0xFFF3DC), 95);
  frame->raycastTarget = false;
  eng::Image* face = kit::Picture(scene, &frame->gameObject(), name + "Face", kCentre, {0, 0}, 166, nullptr);
  face->material = eng::MakeMaterial(name + "Fade");
  face->material->SetFloat(eng::kFadeAmount, 1.0f);
  auto* master = frame->gameObject().AddComponent<MasterImage>();
  master->ShopMasterImage = face;
  master->AddEf = false;
  aa->masterImage = master;

  for (eng::GameObject* g : {&bg->gameObject(), &label->gameObject(), &strip->gameObject(), &frame->gameObject()}) {
    g->SetActive(false);
  }
  return aa;
}

void BuildEffects(eng::Scene& scene, eng::GameObject* canvas, LogicManager_CPU& cpu, bool twoPeople) {
  eng::GameObject* holder = &kit::Fill(scene, canvas, "Main_AttackActions")->gameObject();
  auto* actions = holder->AddComponent<Main_AttackActions>();
  actions->AttackAction_Player =
      BuildEffectPanel(scene, holder, "AttackAction_Player", true, -1060, twoPeople ? "LEFT" : "YOU");
  actions->AttackAction_CPU =
      BuildEffectPanel(scene, holder, "AttackAction_CPU", false, -1060, twoPeople ? "RIGHT" : "CPU");
  // A person's own item shows over the item buttons it came from, never over the board being played.
  actions->SkillPLayer = BuildEffectPanel(scene, holder, "SkillPLayer", true, -1910, "ITEM");
  actions->SkillCPU =
      BuildEffectPanel(scene, holder, "SkillCPU", false, twoPeople ? -1910 : -1340, twoPeople ? "ITEM" : "CPU ITEM");
  cpu.Main_AttackActions = actions;
}

struct ItemLook {
  skillType type;
  const char* name;
  const char* caption;
};

// A person's four item buttons under their board; an empty socket shows while one is not offered. With two
// people each has a set, a little smaller so that each side's shop fits under it; the right side's buttons
// are named with "Right" in front.
void BuildItems(eng::Scene& scene, eng::GameObject* canvas, LogicManager_CPU& cpu, bool isPlayer, bool twoPeople) {
  const std::array<ItemLook, 4> items = {{
      {kItemOrder[0], "CeilingATKButton", "Drop ceiling"},
      {kItemOrder[1], "SizeATKButton", "Grow theirs"},
      {kItemOrder[2], "CeilingDEFButton", "Lift ceiling"},
      {kItemOrder[3], "SizeDEFButton", "Shrink mine"},
  }};
  const float cell = twoPeople ? 204.0f : 236.0f;
  const float step = twoPeople ? 214.0f : 255.0f;
  const float top = twoPeople ? -1730.0f : -1760.0f;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const ItemLook& base = items[i];
    const std::string name = isPlayer ? std::string(base.name) : "Right" + std::string(base.name);
    const ItemLook look{base.type, name.c_str(), base.caption};
    const float x = BoardX(isPlayer) + (i % 2 == 0 ? -1.0f : 1.0f) * (step / 2.0f - 3.0f);
    // NOLINTNEXTLINE(bugprone-integer-division): the row of a two-column grid
    const float y = top - step * static_cast<float>(i / 2);
    const eng::Vec2 size{cell, cell};
    const bool attack = PaidFromATK(look.type);

    eng::RoundedImage* socket = kit::Panel(scene, canvas, fmt::format("{}Socket", look.name), kTop, {x, y}, size,
                                           kit::kInk.WithAlpha(0.35f), 40);
    socket->raycastTarget = false;
    socket->outlineWidth = 3.0f;
    socket->outlineColor = kit::kCream.WithAlpha(0.25f);
    eng::Image* ghost = kit::Picture(scene, &socket->gameObject(), fmt::format("{}Ghost", look.name), kTop, {0, -20},
                                     120, versusart::ItemIcon(static_cast<int>(look.type)));
    ghost->color = eng::Color::White().WithAlpha(0.25f);
    kit::Label(scene, &socket->gameObject(), fmt::format("{}SocketPrice", look.name), kCentre, {0, -62}, {200, 60},
               fmt::format("{} {}", ItemPrice(look.type), attack ? "ATK" : "DEF"), 38, kit::kCream.WithAlpha(0.35f));

    eng::RoundedImage* face = kit::Panel(scene, canvas, look.name, kTop, {x, y}, size,
                                         attack ? eng::Color::Hex(0xFF8A7A) : eng::Color::Hex(0x7CC0F2), 40);
    auto* button = face->gameObject().AddComponent<eng::Button>();
    auto* item = face->gameObject().AddComponent<UseItem>();
    item->SkillType = look.type;
    item->Isplayer = isPlayer;
    item->button = button;
    for (int k = 0; k < 4; ++k) {
      eng::Image* pic = kit::Picture(scene, &face->gameObject(), fmt::format("{}Skill{}", look.name, k), kTop, {0, -12},
                                     120, versusart::ItemIcon(k));
      item->SkillImageObjects.push_back(&pic->gameObject());
    }
    Outlined(kit::Label(scene, &face->gameObject(), fmt::format("{}Caption", look.name), kCentre, {0, -34},
                        {twoPeople ? cell - 16.0f : 230.0f, 44}, look.caption, 32, kit::kCream),
             3.0f);
    for (int k = 0; k < 2; ++k) {
      eng::Image* pic = kit::Picture(scene, &face->gameObject(), fmt::format("{}Price{}", look.name, k), {0.5f, 0.0f},
                                     {-34, 14}, 56, versusart::CurrencyIcon(k));
      item->PriceImageObjects.push_back(&pic->gameObject());
    }
    item->PriceText = Outlined(kit::Label(scene, &face->gameObject(), fmt::format("{}PriceText", look.name),
                                          {0.5f, 0.0f}, {30, 14}, {70, 56}, "0", 48, kit::kCream));
    cpu.UseItems.push_back(item);
  }
}

// A result banner over a board: the emblem with "WIN" or "LOSE" under it, and a veil over the board.
GameResultsPanel* BuildBanner(eng::Scene& scene, eng::GameObject* canvas, const std::string& name, bool isPlayer,
                              bool twoPeople) {
  // Over the whole container, from the top of its walls to its floor.
  eng::RectTransform* holder = kit::Rect(scene, canvas, name + "Holder", kTop, {BoardX(isPlayer), -895}, {500, 770});
  eng::RoundedImage* veil = kit::Panel(scene, &holder->gameObject(), name + "Veil", kCentre, {0, 0}, {490, 760},
                                       kit::kInk.WithAlpha(0.5f), 30);
  veil->raycastTarget = false;
  veil->outlineWidth = 0.0f;
  eng::RoundedImage* banner =
      kit::Panel(scene, &holder->gameObject(), name, kCentre, {0, 0}, {300, 300}, kit::kCream, 60);
  banner->raycastTarget = false;
  Outlined(kit::Label(scene, &banner->gameObject(), name + "Label", {0.5f, 0.0f}, {0, -180}, {440, 160}, "WIN", 130,
                      isPlayer ? kit::kAccent : eng::Color::Hex(0xB9A7FF)),
           8.0f);
  auto* panel = banner->gameObject().AddComponent<GameResultsPanel>();
  panel->Images = {versusart::ResultEmblem(true), versusart::ResultEmblem(false)};
  panel->__gameObject = &veil->gameObject();
  if (twoPeople) panel->winLabel = isPlayer ? "LEFT WINS" : "RIGHT WINS";
  return panel;
}

eng::GameObject* BuildHud(eng::Scene& scene, LogicManager& lm, LogicManager_CPU& cpu, VersusMode mode) {
  const bool autoPlay = mode == VersusMode::AutoPlay;
  const bool twoPeople = mode == VersusMode::TwoPeople;
  eng::GameObject* canvas = kit::Canvas(scene, "Canvas", 0);

  if (autoPlay) {
    // Nobody plays here to pause: the control leaves for the lobby at once.
    kit::TextButton(
        scene, canvas, "AutoPlayLobbyButton", {0.0f, 1.0f}, {24, -36}, {200, 116}, "Lobby", kit::kCalm,
        [] {
          if (GameManager* gm = GameManager::Instance()) gm->LoadScene("LobbyScene");
        },
        50);
  } else {
    kit::TextButton(
        scene, canvas, "ExitButton", {0.0f, 1.0f}, {30, -36}, {160, 116}, "II", kit::kCalm,
        [] {
          // With two people the pause goes out as this screen's side's input, so every copy pauses alike.
          if (SideInput* ask = PendingInput(OwnSide())) {
            ask->pause = true;
          } else if (Popup* p = Popup::Instance()) {
            p->OpenPopup("Main_Exit");
          }
        },
        60);
  }

  kit::MuteControl(scene, canvas, {1.0f, 1.0f}, {-30, -36}, {160, 116});

  // The next clash and who is ahead, between the two score cards.
  kit::Label(scene, canvas, "ClashCaption", kTop, {0, -40}, {500, 50}, "NEXT CLASH", 38, kit::kCream.WithAlpha(0.75f));
  cpu.TimeText =
      Outlined(kit::Label(scene, canvas, "TimeText", kTop, {0, -88}, {460, 130}, "00:00", 110, kit::kCream), 6.0f);
  cpu.ScoreDifferenceText = Outlined(
      kit::Label(scene, canvas, "ScoreDifferenceText", kTop, {0, -230}, {500, 100}, "-", 76, eng::Color::White()),
      5.0f);

  cpu.ScoreBoard_Player = BuildScoreCard(scene, canvas, cpu, true, mode);
  cpu.ScoreBoard_CPU = BuildScoreCard(scene, canvas, cpu, false, mode);
  lm.ScoreText = scene.Find("PlayerBoardScore", true)->GetComponent<eng::Text>();
  if (twoPeople) lm.boardSide(false).scoreText = scene.Find("CpuBoardScore", true)->GetComponent<eng::Text>();
  BuildPenaltyRow(scene, canvas, cpu, true);
  BuildPenaltyRow(scene, canvas, cpu, false);

  // The overflow countdowns, over each board.
  for (const bool isPlayer : {true, false}) {
    eng::Text* countdown = kit::Label(scene, canvas, isPlayer ? "OverTimer" : "CpuOverTimerLabel", kTop,
                                      {BoardX(isPlayer), -960}, {440, 120}, "00:00", 100, kit::kDanger);
    Outlined(countdown, 6.0f)->outlineColor = eng::Color::White();
    auto* timer = scene.CreateObject(isPlayer ? "PlayerOverTimer" : "CpuOverTimer")->AddComponent<OverTimerText>();
    timer->TimerText = countdown;
    timer->IsPlayer = isPlayer;
    (isPlayer ? lm.OverTimerText : lm.CpuOverTimerText) = timer;
  }

  // Combo numbers rise from the middle of each board: the latest of a chain alone, and no wider than its
  // board even at the height of its pop, so that the two sides' numbers never run into each other.
  auto* combo = scene.CreateObject("FloatingNumber_Combo")->AddComponent<eng::FloatingNumberTemplate>();
  combo->prefix = "Combo ";
  combo->onePerAnchor = true;
  combo->size = {400.0f, 110.0f};
  combo->fontSize = 64.0f;
  combo->color = eng::Color::Hex(0xFFE066);
  cpu.FloatingNumber_Combo = combo;
  cpu.PlayerComboText = kit::Rect(scene, canvas, "PlayerComboText", kTop, {BoardX(true), -1250}, {10, 10});
  cpu.CPUComboText = kit::Rect(scene, canvas, "CPUComboText", kTop, {BoardX(false), -1250}, {10, 10});

  if (!autoPlay) {
    // Everything under the boards that belongs to play: it gives way to the results at the end.
    eng::GameObject* play = &kit::Fill(scene, canvas, "PlayControls")->gameObject();
    cpu.PlayControls = play;
    BuildItems(scene, play, cpu, true, twoPeople);
    if (twoPeople) {
      // Each side's items and shop under its own board, the shop clear of the screen's bottom edge.
      BuildItems(scene, play, cpu, false, true);
      BuildShopControl(scene, play, kTop, {BoardX(true), -2163}, true);
      BuildShopControl(scene, play, kTop, {BoardX(false), -2163}, false);
    } else {
      // Under the computer's board: what the duel is about, in two lines, under the shop's control.
      kit::Label(scene, play, "VersusHint", kTop, {BoardX(false), -1930}, {500, 200},
                 "Merge to attack.\nChains hit harder.", 40, kit::kCream.WithAlpha(0.6f), false);
      BuildRuleLabel(scene, canvas, kTop, {BoardX(false), -2150}, {440, 54});
    }
  }

  BuildEffects(scene, canvas, cpu, twoPeople);

  // The result banners, with the way back to the lobby. In a duel it takes the middle of the controls of
  // play, which leave with the end; in auto-play it sits over the level cards, which take no presses.
  eng::GameObject* results = kit::Canvas(scene, "ResultCanvas", 5);
  cpu.GameResultsPanel = BuildBanner(scene, results, "GameResultsPanel", true, twoPeople);
  cpu.GameResultsPanel_CPU = BuildBanner(scene, results, "GameResultsPanel_CPU", false, twoPeople);
  const eng::Vec2 lobbyAt = autoPlay ? eng::Vec2{0, -1700} : eng::Vec2{0, -1915};
  eng::Button* lobby = kit::TextButton(
      scene, results, "LobbyButton", kTop, lobbyAt, {560, 170}, "Lobby", kit::kAccent,
      [] {
        if (GameManager* gm = GameManager::Instance()) gm->LoadScene("LobbyScene");
      },
      76);
  cpu.GameResultsPanel->etc.push_back(&lobby->gameObject());
  return canvas;
}

}  // namespace

eng::Vec2 VersusFromTop(eng::Vec2 world) { return FromTop(world); }

VersusSceneParts BuildVersusScene(eng::Scene& scene, bool autoPlay) {
  return BuildVersusScene(scene, autoPlay ? VersusMode::AutoPlay : VersusMode::Computer);
}

VersusSceneParts BuildVersusScene(eng::Scene& scene, VersusMode mode) {
  const bool autoPlay = mode == VersusMode::AutoPlay;
  eng::GameObject* cam = BuildSceneBasics(scene);
  cam->transform().SetLocalPosition(kCameraAt);
  cam->GetComponent<eng::Camera>()->orthographicSize = kCameraHalfHeight;
  SpriteObject(scene, "Backdrop", board::Backdrop(), kCameraAt, {2.2f, 2.2f}, -10);

  LogicManager* lm = BuildMatchManagers(scene);
  lm->StreamingMode = autoPlay;
  lm->SetSecondPerson(mode == VersusMode::TwoPeople);
  if (autoPlay) {
    BuildPools(scene, *lm);  // no piece of the player's to aim
  } else {
    BuildPlayerControls(scene, *lm);
  }
  eng::GameObject* versus = scene.CreateObject("LogicManager_CPU");
  auto* cpu = versus->AddComponent<LogicManager_CPU>();
  if (mode == VersusMode::Computer) versus->AddComponent<PlhakKey>();

  BuildField(scene, *lm, *cpu, autoPlay);
  if (mode == VersusMode::TwoPeople) BuildAimLine(scene, false);
  eng::GameObject* canvas = BuildHud(scene, *lm, *cpu, mode);
  BuildStartEffect(scene);
  scene.Find("StartCanvas", true)->GetComponent<eng::Canvas>()->sortingOrder = 4000;

  // The overlay panels lie above every effect panel.
  eng::GameObject* root = kit::PopupRoot(scene);
  scene.Find("PopupCanvas", true)->GetComponent<eng::Canvas>()->sortingOrder = 3000;
  return {lm, cpu, canvas, root};
}

void BuildFriendBattleGameScene(eng::Scene& scene) {
  const VersusSceneParts parts = BuildVersusScene(scene, VersusMode::TwoPeople);
  UIManager& ui = *scene.FindObjectOfType<UIManager>(true);
  BuildLeaveDialog(scene, parts.popupRoot, ui);
  BuildShopPanel(scene, parts.popupRoot, ui);
}

void BuildCpuBattleGameScene(eng::Scene& scene) {
  const VersusSceneParts parts = BuildVersusScene(scene, false);
  UIManager& ui = *scene.FindObjectOfType<UIManager>(true);
  BuildLeaveDialog(scene, parts.popupRoot, ui);
  BuildShopPanel(scene, parts.popupRoot, ui);
  BuildShopControl(scene, parts.cpu->PlayControls, kTop, {BoardX(false), -1790});  // under the computer's board
}

}  // namespace mergeduel
