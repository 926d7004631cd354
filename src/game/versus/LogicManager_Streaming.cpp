/*
 * Drives the left board from two countdowns that fall by 0.01 per tick: one releases a batch of
 * pieces and then tries items, the other begins a lockout during which both item calls return at
 * once. A piece goes through level choice, aim and creation in that order, because the later steps
 * read the level left in CpuNowLv. Item purchases go through the versus controller, with side true
 * for this board. Each unpaused frame ends by refreshing the level labels.
 */
#include "game/versus/LogicManager_Streaming.hpp"

#include <string>

#include "engine/core/Assert.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/Trace.hpp"
#include "engine/routine/Scheduler.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "game/art/UIManager.hpp"
#include "game/match/LogicManager.hpp"
#include "game/versus/LogicManager_CPU.hpp"

namespace mergeduel {

namespace {

LogicManager& Match() {
  LogicManager* lm = LogicManager::Instance();
  MD_ASSERT(lm, "the auto-play scene holds a match controller");
  return *lm;
}

LogicManager_CPU& Versus() {
  LogicManager_CPU* cpu = LogicManager_CPU::Instance();
  MD_ASSERT(cpu, "the auto-play scene holds a versus controller");
  return *cpu;
}

}  // namespace

void LogicManager_Streaming::Start() {
  // Left on its own, auto-play goes on while its window is in the background.
  eng::Time::SetRunInBackground(true);
  Versus().AutoLevel.SetCpuDifficulty(cpuLv);
  autoLevel.SetCpuDifficulty(plaLv);
  eng::Scheduler::Get().Start(_Timer(), &gameObject());
}

eng::Routine LogicManager_Streaming::_Timer() {
  co_await VersusClock([this] { ShowLevels(); }, [this] { Tick(); });
}

void LogicManager_Streaming::Tick() {
  currentCountdown -= 0.01f;
  AutoCpuCountdown -= 0.01f;
  if (AutoCpuCountdown <= 0.0f) DropBatch();
  if (currentCountdown <= 0.0f) Lockout();
}

void LogicManager_Streaming::DropBatch() {
  AutoCpuCountdown = ComputerDropBatch(autoLevel, [this](int i) { AutoCpuProductionCircle(static_cast<float>(i)); });
  CPU_UseItem_ATK();
  CPU_UseItem_DF();
}

void LogicManager_Streaming::Lockout() {
  ComputerItemLockout(this, Cpu_NoATKDef, ItemCount);
  currentCountdown = countdownTime;
}

void LogicManager_Streaming::ShowLevels() {
  ShowLevel(true, plaLvText, plaLvImage);
  ShowLevel(false, cpuLvText, cpuLvImage);
}

void LogicManager_Streaming::ShowLevel(bool isPlayer, eng::Text* text, eng::Image* image) {
  const int expansion = Match().SideLevel(isPlayer).LvExpansion;
  std::string shown = "Lv." + std::to_string(expansion + 1);
  // Taking off nines keeps the picture number within 1 to 9: expansion 0 gives 8, expansion 1
  // gives 11 and so 2, expansion 2 gives 14 and so 5.
  int m = 3 * expansion + 8;  // the side's top level
  while (m > 9) m -= 9;
  std::string& before = shownText_[isPlayer ? 1 : 0];
  if (shown != before) {
    if (eng::Trace::enabled())
      eng::Trace::Emit("lvtext", eng::JsonFields().Add("player", isPlayer).Add("text", shown).Add("picture", m));
    if (image) {
      if (UIManager* ui = UIManager::Instance()) image->sprite = ui->SelectCharacterImages(m, 0, true);
    }
    before = shown;
  }
  if (text && text->text != shown) text->text = std::move(shown);
}

void LogicManager_Streaming::SetCpuNowLv() { CpuNowLv = Match().GetCreationLv(true); }

void LogicManager_Streaming::AutoCpuProductionCircle(float posy) {
  SetCpuNowLv();
  const eng::Vec2 p = RaycastHit();
  // Piece i starts 2 × i below the marker, so the third starts 4 lower. The final 0 is ignored,
  // since pr is false and CpuNowLv replaces it.
  CpuProductionCircle(p, -2.0f * posy, true, false, 0);
}

eng::Vec2 LogicManager_Streaming::RaycastHit() {
  const eng::Vec2 from = plPos ? plPos->transform().position() : eng::Vec2{};
  CastAimRays(from, objectLayer, aimHits_);
  return ChooseNeighbourAim(aimHits_, CpuNowLv, from, aimScratch_);
}

void LogicManager_Streaming::CpuProductionCircle(eng::Vec2 pos, float posy, bool ispalyer, bool pr, int lv) {
  if (!pr) lv = CpuNowLv;
  const float y = (plPos ? plPos->transform().position().y : pos.y) + posy;
  // No sound: the other computer's drops are heard already.
  if (Circle* c = MakeComputerPiece(lv, ispalyer, {pos.x, y}, false)) ReleaseComputerPiece(*c, DropForce(), true);
}

// Its items are paid from the player side's tokens and aimed at the computer's board.
void LogicManager_Streaming::CPU_UseItem_ATK() {
  if (Cpu_NoATKDef) return;
  // The count moves on only after a use, so an attack item that could not be paid for is tried
  // again with the same seed until a lockout shifts it.
  if (Versus().ComputerAttackItem(true, ItemCount + 5242561)) ++ItemCount;
}

void LogicManager_Streaming::CPU_UseItem_DF() {
  if (Cpu_NoATKDef) return;
  Versus().ComputerDefenceItem(true);
}

}  // namespace mergeduel
