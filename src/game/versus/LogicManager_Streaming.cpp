#include "game/versus/LogicManager_Streaming.hpp"

#include <cassert>
#include <string>

#include "engine/core/Log.hpp"
#include "engine/core/Random.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/Trace.hpp"
#include "engine/physics/Rigidbody2D.hpp"
#include "engine/pool/ObjectPool.hpp"
#include "engine/routine/DelayedCalls.hpp"
#include "engine/routine/Scheduler.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "game/art/UIManager.hpp"
#include "game/match/Circle.hpp"
#include "game/match/LogicManager.hpp"
#include "game/shell/DataManager.hpp"
#include "game/shell/GameModeManager.hpp"
#include "game/versus/LogicManager_CPU.hpp"
#include "game/versus/Main_AttackActions.hpp"
#include "game/versus/UseItem.hpp"

namespace {

LogicManager& Match() {
  LogicManager* lm = LogicManager::Instance();
  assert(lm && "the auto-play scene holds a match controller");
  return *lm;
}

LogicManager_CPU& Versus() {
  LogicManager_CPU* cpu = LogicManager_CPU::Instance();
  assert(cpu && "the auto-play scene holds a versus controller");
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
  LogicManager& lm = Match();
  for (;;) {
    if (lm.IsEndGame) co_return;
    const bool paused = lm.IsPause;
    if (!paused) ShowLevels();
    co_await eng::WaitFrame{};
    if (!paused) Tick();
  }
}

void LogicManager_Streaming::Tick() {
  currentCountdown -= 0.01f;
  AutoCpuCountdown -= 0.01f;
  if (AutoCpuCountdown <= 0.0f) DropBatch();
  if (currentCountdown <= 0.0f) Lockout();
}

void LogicManager_Streaming::DropBatch() {
  for (int i = 0;;) {
    const int k = eng::Random::Range(1, autoLevel.CpuDifficultyEA);
    if (!(i < k)) break;
    AutoCpuProductionCircle(static_cast<float>(i));
    ++i;
  }
  AutoCpuCountdown = eng::Random::Range(autoLevel.GetMinTime(), autoLevel.GetMaxTime());
  CPU_UseItem_ATK();
  CPU_UseItem_DF();
}

void LogicManager_Streaming::Lockout() {
  Cpu_NoATKDef = true;
  eng::DelayedCalls::Get().Invoke(this, "Cpu_ATKDef", eng::Random::Range(0.8f, 2.5f), [this] { Cpu_ATKDef(); });
  if (eng::Random::Range(0, 7) == 6) ItemCount += eng::Random::Range(0, 7);
  currentCountdown = countdownTime;
}

void LogicManager_Streaming::ShowLevels() {
  ShowLevel(true, plaLvText, plaLvImage);
  ShowLevel(false, cpuLvText, cpuLvImage);
}

void LogicManager_Streaming::ShowLevel(bool isPlayer, eng::Text* text, eng::Image* image) {
  const int expansion = Match().SideLevel(isPlayer).LvExpansion;
  std::string shown = "Lv." + std::to_string(expansion + 1);
  int m = 3 * expansion + 8;  // the side's top level
  while (m > 9) m -= 9;
  std::string& before = shownText_[isPlayer ? 1 : 0];
  if (shown != before) {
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
  CpuProductionCircle(p, -2.0f * posy, true, false, 0);
}

eng::Vec2 LogicManager_Streaming::RaycastHit() {
  const eng::Vec2 from = plPos ? plPos->transform().position() : eng::Vec2{};
  CastAimRays(from, objectLayer, aimHits_);
  return ChooseNeighbourAim(aimHits_, CpuNowLv, from, aimScratch_);
}

void LogicManager_Streaming::CpuProductionCircle(eng::Vec2 pos, float posy, bool ispalyer, bool pr, int lv) {
  LogicManager& lm = Match();
  eng::GameObject* g = lm.circlePool->Spawn("Circle");
  Circle* c = g ? g->GetComponent<Circle>() : nullptr;
  assert(c && "the pool's pieces carry a Circle");
  if (!c) return;
  if (!pr) lv = CpuNowLv;
  const float y = (plPos ? plPos->transform().position().y : pos.y) + posy;
  // Placed before NewCircle too, so that the piece's spawn note says where it is.
  c->transform().SetPosition({pos.x, y});
  c->NewCircle(lv, ispalyer);
  c->NoScore = false;
  const GameModeManager* mode = GameModeManager::Instance();
  c->rb->AddForce({0.0f, mode ? mode->DropRate : 800.0f}, eng::ForceMode2D::Force);
  c->transform().SetPosition({pos.x, y});
  c->IsDrag = false;
  c->rb->SetSimulated(true);
  eng::Trace::Emit("drop", eng::JsonFields().Add("id", c->traceId).Add("player", ispalyer).Add("x", pos.x));
}

void LogicManager_Streaming::CPU_UseItem_ATK() {
  if (Cpu_NoATKDef) return;
  const DataManager* data = DataManager::Instance();
  assert(data && "the auto-play scene holds the save-data manager");
  LogicManager_CPU& versus = Versus();
  const int n = data->ModifyNumber(1, 3, ItemCount + 5242561);
  if (n == 2) {
    if (versus.PlayerATK < 3) return;
    versus.PlayerATK -= 3;
    versus.ChangePenalty(false, 0, 1);
    if (versus.Main_AttackActions) versus.Main_AttackActions->SkillAction(true, 4);
    versus.TraceItem(true, skillType::SizeATK);
  } else {
    if (versus.PlayerATK < 5) return;
    versus.PlayerATK -= 5;
    versus.ChangePenalty(false, 1, 0);
    if (versus.Main_AttackActions) versus.Main_AttackActions->SkillAction(true, 2);
    versus.TraceItem(true, skillType::CeilingATK);
  }
  ++ItemCount;
  eng::Log::Info("CPU Use Item : {}", n);
}

void LogicManager_Streaming::CPU_UseItem_DF() {
  if (Cpu_NoATKDef) return;
  if (eng::Random::Range(0, 7) == 6) return;  // one batch in seven goes by
  LogicManager_CPU& versus = Versus();
  if (versus.PlayerPenalty.Size > 0) {
    if (versus.PlayerDEF < 3) return;
    versus.PlayerDEF -= 3;
    versus.ChangePenalty(true, 0, -1);
    if (versus.Main_AttackActions) versus.Main_AttackActions->SkillAction(true, 5);
    versus.TraceItem(true, skillType::SizeDEF);
  } else if (versus.PlayerPenalty.Ceiling > 0 && versus.PlayerDEF >= 5) {
    versus.PlayerDEF -= 5;
    versus.ChangePenalty(true, -1, 0);
    if (versus.Main_AttackActions) versus.Main_AttackActions->SkillAction(true, 3);
    versus.TraceItem(true, skillType::CeilingDEF);
  }
}
