/*
 * Builds the match in which the computer plays both boards. The ordinary versus scene comes first,
 * then the LogicManager_Streaming component that takes both difficulties, and last a level card
 * for each side. The cards are only laid out here: their text and image pointers are handed to
 * that component, while the difficulty labels are written once.
 */
#include "game/scenes/StreamingScene.hpp"

#include <string>

#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "game/art/UIManager.hpp"
#include "game/match/LogicManager.hpp"
#include "game/scenes/CpuBattleScene.hpp"
#include "game/scenes/SceneKit.hpp"
#include "game/versus/AutoLevel.hpp"
#include "game/versus/LogicManager_CPU.hpp"
#include "game/versus/LogicManager_Streaming.hpp"

namespace mergeduel {

namespace {

struct LevelCard {
  eng::Text* text = nullptr;
  eng::Image* image = nullptr;
};

// Under a board: the picture of the side's top level, its level and the difficulty it plays at.
LevelCard BuildLevelCard(eng::Scene& scene, eng::GameObject* canvas, bool isPlayer, int difficulty) {
  const std::string side = isPlayer ? "pla" : "cpu";
  // Only the x of the converted point is used, to line the card up with its board; the card's
  // height is the fixed -1770 below.
  const float x = VersusFromTop({isPlayer ? 0.0f : kCpuBoardX, 0.0f}).x;
  eng::RoundedImage* card =
      kit::Panel(scene, canvas, side + "LvCard", {0.5f, 1.0f}, {x, -1770}, {480, 470}, kit::kInk.WithAlpha(0.5f), 50);
  card->raycastTarget = false;
  eng::GameObject* c = &card->gameObject();
  // 115 is half of the 230 side, which rounds the square frame into a circle.
  eng::RoundedImage* frame =
      kit::Panel(scene, c, side + "LvFrame", {0.5f, 1.0f}, {0, -30}, {230, 230}, eng::Color::Hex(0xFFF3DC), 115);
  frame->raycastTarget = false;
  // Starts without a picture; the pointer goes back in the LevelCard so that one can be set later.
  eng::Image* image = kit::Picture(scene, &frame->gameObject(), side + "LvImage", {0.5f, 0.5f}, {0, 0}, 200, nullptr);
  eng::Text* text = kit::Label(scene, c, side + "LvText", {0.5f, 1.0f}, {0, -270}, {440, 110}, "Lv.1", 96,
                               isPlayer ? kit::kAccent : eng::Color::Hex(0xB9A7FF));
  text->outlineColor = kit::kInk;
  text->outlineWidth = 6.0f;
  // Without wrapping, a longer level text stays on one line, and best fit sizes it to the 440 by
  // 110 box.
  text->wrap = false;
  text->bestFit = true;
  kit::Label(scene, c, side + "LvDifficulty", {0.5f, 1.0f}, {0, -385}, {440, 60}, AutoLevel::GetLabal(difficulty), 44,
             kit::kCream.WithAlpha(0.75f), false);
  return {text, image};
}

}  // namespace

void BuildStreamingScene(eng::Scene& scene, int cpuLv, int plaLv) {
  // Must come first: the canvas and the computer's manager used below come from these parts.
  const VersusSceneParts parts = BuildVersusScene(scene, true);
  // The computer's score card shows its difficulty where the duel shows it.
  if (parts.cpu->DifficultyText) parts.cpu->DifficultyText->text = AutoLevel::GetLabal(cpuLv);

  auto* autoPlay = scene.CreateObject("LogicManager_Streaming")->AddComponent<LogicManager_Streaming>();
  autoPlay->cpuLv = cpuLv;
  autoPlay->plaLv = plaLv;
  // Taken from the computer's manager, so these have to be filled in by the time BuildVersusScene
  // returns.
  autoPlay->plPos = parts.cpu->plPos;
  autoPlay->objectLayer = parts.cpu->objectLayer;
  const LevelCard player = BuildLevelCard(scene, parts.canvas, true, plaLv);
  const LevelCard computer = BuildLevelCard(scene, parts.canvas, false, cpuLv);
  autoPlay->plaLvText = player.text;
  autoPlay->plaLvImage = player.image;
  autoPlay->cpuLvText = computer.text;
  autoPlay->cpuLvImage = computer.image;
}

}  // namespace mergeduel
