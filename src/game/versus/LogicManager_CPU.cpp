/*
 * Runs a duel between two boards. A clock routine started by Start calls Tick, which refreshes the
 * texts and items, moves the ceilings, checks for expansion, lets the computer drop pieces, and
 * settles an exchange when the countdown ends. SetScore builds up each side's attack score, and
 * the exchange turns the lead into attack or defence points and, if the defence breaks, into
 * pieces on the loser's board. Those points buy items that change the penalties, which move the
 * ceilings. Both sides go through sideOf, so one piece of code serves either board.
 */
#include "game/versus/LogicManager_CPU.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/audio/AudioManager.hpp"
#include "engine/core/Assert.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Random.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/Trace.hpp"
#include "engine/physics/Collider2D.hpp"
#include "engine/physics/PhysicsWorld.hpp"
#include "engine/physics/Rigidbody2D.hpp"
#include "engine/pool/ObjectPool.hpp"
#include "engine/routine/DelayedCalls.hpp"
#include "engine/routine/Scheduler.hpp"
#include "engine/store/Stores.hpp"
#include "engine/ui/FloatingNumbers.hpp"
#include "engine/ui/Text.hpp"
#include "game/art/UIManager.hpp"
#include "game/match/BoardGeometry.hpp"
#include "game/match/Circle.hpp"
#include "game/match/LogicManager.hpp"
#include "game/shell/DataManager.hpp"
#include "game/shell/GameModeManager.hpp"
#include "game/shell/GameSettings.hpp"
#include "game/ui/GameResultsPanel.hpp"
#include "game/versus/AimRays.hpp"
#include "game/versus/Main_AttackActions.hpp"
#include "game/versus/ScoreBoard.hpp"
#include "game/versus/UseItem.hpp"

namespace mergeduel {

namespace {

LogicManager& Match() {
  LogicManager* lm = LogicManager::Instance();
  MD_ASSERT(lm, "a versus scene holds a match controller");
  return *lm;
}

void SetText(eng::Text* label, std::string text) {
  if (label) label->text = std::move(text);
}

}  // namespace

void LogicManager_CPU::Start() {
  // Without its score boards the controller is a bare stand-in (tests of the match core use one): no duel.
  if (!ScoreBoard_Player || !ScoreBoard_CPU) return;
  LogicManager& lm = Match();
  // Set before SizePools, so that the pools are sized for a duel.
  lm.IsCPU = true;
  lm.SizePools();  // now for both boards
  if (FloatingNumber_Combo) {
    // A combo number comes with a merge and lasts a second, like a burst.
    const int numbers = lm.BoardCapacity(true) + lm.BoardCapacity(false);
    eng::FloatingNumbers::Prewarm(*FloatingNumber_Combo, PlayerComboText, numbers);
    eng::FloatingNumbers::Prewarm(*FloatingNumber_Combo, CPUComboText, numbers);
  }
  CPU_Sound_On = GameSettings::CpuSound() == GameSettings::kSoundOn;
  PlayerPenalty = {};
  CpuPenalty = {};
  if (PlayerCeiling) PlayerCeiling->transform().SetLocalPosition({0.0f, lm.StreamingMode ? 2.5f : 0.0f});
  if (CpuCeiling) CpuCeiling->transform().SetLocalPosition({0.0f, 2.5f});
  ScoreBoard_Player->SetScoreBoard(true);
  ScoreBoard_CPU->SetScoreBoard(false);
  // Read only after the local positions are set, so that the recorded starts include the 2.5
  // offset. They must also be taken before a tick moves the ceilings.
  if (PlayerCeiling) initialPositionPlayer = PlayerCeiling->transform().position();
  if (CpuCeiling) initialPositionCpu = CpuCeiling->transform().position();
  // Adding zero leaves the score as it is but brings the board and its trace note up to date.
  UpdateScore(Score, *ScoreBoard_Player, 0.0f);
  UpdateScore(Score_CPU, *ScoreBoard_CPU, 0.0f);
  GameStart();
  // Filled before the clock starts, because a tick that finds the countdown at or below zero
  // settles an exchange.
  currentCountdown = countdownTime;
  eng::Scheduler::Get().Start(_Timer(), &gameObject());
}

void LogicManager_CPU::Update() {
  if (!TimeText) return;
  // The fraction is shown as two digits after the colon, so 7.5 reads "07:50".
  const int whole = static_cast<int>(currentCountdown);
  const int hundredths = static_cast<int>((currentCountdown - static_cast<float>(whole)) * 100.0f);
  TimeText->text = fmt::format("{:02}:{:02}", whole, hundredths);
}

eng::Routine LogicManager_CPU::_Timer() {
  LogicManager& lm = Match();
  // Only a computer opponent outside streaming gets a difficulty. In the other modes its settings
  // and handicap stay as they were.
  if (!lm.StreamingMode && !lm.IsPerson(false)) {
    // A hand-edited level outside the four reads as the default, as everywhere the setting is read.
    const int d = GameSettings::VsCPU(2);
    AutoLevel.SetCpuDifficulty(d);
    AutoLevel::SetPenalty(CpuPenalty, AutoLevel.CpuDifficulty);
    const std::string label = AutoLevel::GetLabal(AutoLevel.CpuDifficulty);
    SetText(DifficultyText, label);
    if (eng::Trace::enabled()) {
      eng::Trace::Emit("difficulty", eng::JsonFields().Add("level", AutoLevel.CpuDifficulty).Add("label", label));
    }
    // The deltas are zero: the handicap is already in place, and the call only writes its trace
    // note.
    if (CpuPenalty.Ceiling != 0) ChangePenalty(false, 0, 0);
  }
  co_await VersusClock([this] { SunComboTime(); }, [this] { Tick(); });
}

// One step is closing, a frame's wait, then tick. The coroutine keeps its own copies of both
// functions, so temporaries may be passed in.
eng::Routine VersusClock(std::function<void()> closing, std::function<void()> tick) {
  const LogicManager& lm = Match();
  for (;;) {
    // The closing part of every step decides what the next frame runs.
    if (lm.IsEndGame) co_return;
    // Read once per step, so closing and tick either both run or both rest. A pause set during the
    // wait therefore takes hold from the next step. An end of game set then also lets this step's
    // tick run, since it is checked only at the top.
    const bool paused = lm.IsPause;
    if (!paused) closing();
    co_await eng::WaitFrame{};
    if (!paused) tick();
  }
}

// One tick is worth a fixed 0.01 whatever the frame's length, so all three countdowns stand still
// together while the clock is paused. The order matters: texts and items are refreshed before this
// tick's drops and exchange, so they show the results of those one tick later.
void LogicManager_CPU::Tick() {
  currentCountdown -= 0.01f;
  AutoCpuCountdown -= 0.01f;
  up -= 0.01f;

  RefreshTexts();
  for (UseItem* item : UseItems) item->Setup();
  MoveCeilings();
  if (up <= 0.0f) ExpansionStep();
  // A second person plays the other board instead of the computer, items included.
  const bool computer = !Match().IsPerson(false);
  if (computer && AutoCpuCountdown <= 0.0f) DropBatch();
  if (currentCountdown <= 0.0f) {
    // The lockout begins in the same tick as the exchange, so the computer has to wait before it
    // can spend the points it is about to get.
    if (computer) ExchangeLockout();
    ExecuteFunction();
    // The countdown restarts even when the scores were level and nothing was exchanged.
    currentCountdown = countdownTime;
  }
}

void LogicManager_CPU::RefreshTexts() {
  for (const bool isPlayer : {true, false}) {
    const Side& s = sideOf(isPlayer);
    SetText(s.atkText, std::to_string(s.atk));
    SetText(s.defText, std::to_string(s.def));
  }
  for (const bool isPlayer : {true, false}) {
    const Side& s = sideOf(isPlayer);
    SetText(s.penaltyCeilingText, std::to_string(s.penalty.Ceiling));
    SetText(s.penaltySizeText, std::to_string(s.penalty.Size));
  }

  if (!ScoreDifferenceText) return;
  // Seen from the player's side. The sign is written by hand, so the number itself is formatted
  // without one.
  const float d = Score - Score_CPU;
  const std::string n = FormatN0(std::fabs(d));
  const UIManager* ui = UIManager::Instance();
  if (d > 0.0f) {
    ScoreDifferenceText->text = "+ " + n;
    ScoreDifferenceText->color = ui ? ui->GetTierColor(2) : eng::Color::White();
  } else if (d < 0.0f) {
    ScoreDifferenceText->text = "- " + n;
    ScoreDifferenceText->color = ui ? ui->GetTierColor(5) : eng::Color::White();
  } else {
    ScoreDifferenceText->text = "-";
    ScoreDifferenceText->color = eng::Color(1.0f, 1.0f, 1.0f, 1.0f);
  }
}

void LogicManager_CPU::MoveCeilings() {
  // All goals are brought up to date before either ceiling moves.
  for (const bool isPlayer : {true, false}) {
    Side& s = sideOf(isPlayer);
    CalculateTargetPosition(s.ceilingStart, s.ceilingGoal, s.penalty.Ceiling, s.ceilingLerp, isPlayer);
  }
  for (const bool isPlayer : {true, false}) {
    const Side& s = sideOf(isPlayer);
    if (!s.ceiling) continue;
    // Each tick covers the fraction t of the way still left. t grows with the time since the goal
    // last changed, so the ceiling speeds up towards it and lands exactly on it once t reaches 1.
    const float t = eng::Clamp(s.ceilingLerp, 0.0f, 1.0f);
    const eng::Vec2 at = s.ceiling->transform().position();
    s.ceiling->transform().SetPosition(at + (s.ceilingGoal - at) * t);
  }
}

void LogicManager_CPU::CalculateTargetPosition(eng::Vec2 initialPosition, eng::Vec2& targetPosition, int ceilingValue,
                                               float& lerpTime, bool IsPlayer) const {
  const float points = static_cast<float>(ceilingValue);
  // A second person's ceiling moves as the player's does.
  const LogicManager& lm = Match();
  // Against a computer in a normal duel, 2 points lower the player's ceiling by 1 unit and the
  // computer's by 2. In streaming each point is worth a full unit on both boards.
  const float o = lm.StreamingMode ? -1.0f * points : (IsPlayer || lm.IsPerson(false) ? -0.5f : -1.0f) * points;
  // A ceiling point lowers the ceiling toward the pile; down is +y in this world.
  const eng::Vec2 goal = initialPosition + eng::Vec2{0.0f, -o};
  const eng::Vec2 delta = goal - targetPosition;
  // The timer restarts only when the goal has really moved. Restarting it on every tick would keep
  // t near zero and the ceiling would hardly move.
  if (!(delta.x * delta.x + delta.y * delta.y < 1e-10f)) {
    targetPosition = goal;
    lerpTime = 0.0f;
  }
  lerpTime += eng::Time::deltaTime();
}

void LogicManager_CPU::ExpansionStep() {
  // With ticks of 0.01 the check runs about once in 50 ticks.
  up = 0.5f;
  LogicManager& lm = Match();
  int counts[2] = {0, 0};  // [computer, player]
  lm.circlePool->ForEachActive("Circle", [&](eng::GameObject& g) {
    const Circle* c = g.GetComponent<Circle>();
    // The top level is asked for per side, because the two boards can be at different stages.
    if (c && c->GetLv() >= lm.GetCircleMaxLv(c->Isplayer)) ++counts[c->Isplayer ? 1 : 0];
  });
  for (const bool side : {true, false}) {
    // A side needs two pieces at or above its top level. Having more does not speed it up: five
    // such pieces still raise it by one level per check.
    if (counts[side ? 1 : 0] < 2) continue;
    PlayLevel& level = lm.SideLevel(side);
    ++level.LvExpansion;
    ++level.SizeDownUpgrade;
    if (eng::Trace::enabled()) {
      eng::Trace::Emit("expansion", eng::JsonFields().Add("player", side).Add("level", level.LvExpansion));
    }
  }
}

// ---- the exchange ----

float LogicManager_CPU::DefenseCalculation(float Ascore, bool isPlayer) {
  // isPlayer names the attacker here, so the defence used is the other side's.
  Side& defender = sideOf(!isPlayer);
  defender.scoreBoard->SetDScore(defender.defence - Ascore);
  TraceScores(!isPlayer);
  return defender.defence - Ascore;
}

void LogicManager_CPU::ATK(bool Isplayer, bool critical) {
  Side& s = sideOf(Isplayer);
  if (critical) {
    s.atk += 2;
    // A critical attack also earns the attacker a defence point, which a normal one does not.
    s.def += 1;
  } else {
    s.atk += 1;
  }
  if (Main_AttackActions) Main_AttackActions->AttackAction(Isplayer, critical);
}

void LogicManager_CPU::DEF(bool Isplayer) {
  sideOf(Isplayer).def += 1;
  if (Main_AttackActions) Main_AttackActions->DefAction(Isplayer);
}

void LogicManager_CPU::ExecuteFunction() {
  const float d = Score - Score_CPU;
  // Level scores settle nothing and are not cleared, so they carry over into the next round.
  if (d == 0.0f) return;
  ProcessAttack(d, d > 0.0f);
  // Has to run before the scores are cleared: UpdateScore lifts a defence that is below 55 percent
  // of the side's own attack. A side with 200 attack points thus leaves the exchange with at least
  // 110 defence.
  UpdateScore(Score, *ScoreBoard_Player, 0.0f);
  UpdateScore(Score_CPU, *ScoreBoard_CPU, 0.0f);
  Score = 0.0f;
  Score_CPU = 0.0f;
  ScoreBoard_Player->SetAScore(0.0f);
  ScoreBoard_CPU->SetAScore(0.0f);
  TraceScores(true);
  TraceScores(false);
}

// The sign of _sco no longer matters here, since isPlayer already says who leads. A defence that
// holds earns a point for both sides; one that breaks earns a point only for the attacker and
// brings pieces down on the defender.
void LogicManager_CPU::ProcessAttack(float _sco, bool isPlayer) {
  const bool attacker = isPlayer;
  const bool defender = !isPlayer;
  const float points = std::fabs(_sco);
  const float before = sideOf(defender).defence;
  const float r = DefenseCalculation(points, isPlayer);
  const float after = sideOf(defender).defence;
  // A result of exactly zero counts as broken.
  const bool held = r > 0.0f;
  bool critical = false;
  int pieces = 0;
  if (held) {
    ATK(attacker, false);
    DEF(defender);
    if (Main_AttackActions) Main_AttackActions->Defense(defender);
  } else {
    if (Main_AttackActions) Main_AttackActions->NoDefense(defender);
    // attackPieces_ is a running total over the duel, so this attack's pieces are counted as a
    // difference.
    const int dropped = attackPieces_;
    critical = ProcessCircles(r, Match().GetCircleMinLv(defender), attacker);
    pieces = attackPieces_ - dropped;
    // Comes after the pieces, because only dropping them tells whether the attack was critical.
    ATK(attacker, critical);
  }
  if (eng::Trace::enabled()) {
    eng::Trace::Emit("exchange", eng::JsonFields()
                                     .Add("attacker", attacker)
                                     .Add("points", points)
                                     .Add("defenceBefore", before)
                                     .Add("defenceAfter", after)
                                     .Add("held", held)
                                     .Add("pieces", pieces)
                                     .Add("critical", critical));
  }
}

// Drops the attack on the victim's board and says whether it was critical. Only the size of score
// counts. Take MinLv 0 and a score of -10: after the first four pieces, draws of 2, 1, 2, 0 and 0
// use up 3 + 2 + 3 + 1 + 1 = 10. That gives n = 5 and s = 5, and 10 is not above 22, so it is not
// critical.
bool LogicManager_CPU::ProcessCircles(float score, int MinLv, bool isPlayer) {
  LogicManager& lm = Match();
  const bool victim = !isPlayer;
  eng::GameObject* marker = sideOf(victim).dropMarker;
  MD_ASSERT(marker, "both drop markers are scene data");
  const auto drop = [&](int lv) {
    const eng::Vec2 p = GetPos(lm.GetCircleSize(lv, victim), marker->transform());
    CpuProductionCircle(p, 0.0f, victim, true, lv);
  };
  // These four fall however small the score is, and they neither use up points nor count towards a
  // critical attack.
  for (int i = 0; i < 4; ++i) drop(eng::Random::Range(MinLv, MinLv + 2));
  float remaining = std::fabs(score);
  if (remaining <= static_cast<float>(MinLv)) return false;
  int n = 0;
  int s = 0;
  // A piece uses up its level plus one, so even level 0 brings the loop closer to its end. The cap
  // of 30 keeps a huge score from flooding the board.
  do {
    const int lv = eng::Random::Range(MinLv, MinLv + 3);
    drop(lv);
    remaining -= static_cast<float>(lv + 1);
    s += lv - MinLv;
    ++n;
  } while (!(remaining <= static_cast<float>(MinLv)) && n != 30);
  return n + s > 22;
}

eng::Vec2 LogicManager_CPU::GetPos(float Size, const eng::Transform& TrPos) const {
  const eng::Vec2 p = TrPos.position();
  const float h = 0.5f * Size;
  // Within the walls of the marker's board.
  const bool playerBoard = !(CpuPos && &TrPos == &CpuPos->transform());
  const float w = Match().Board(playerBoard).innerHalfWidth;
  // Half the piece's size is kept free on both sides: a piece of size 2 on a board with half-width
  // 5 lands between -4 and 4 of the marker. The piece must not be wider than the board, or the
  // range turns round.
  const float x = p.x + eng::Random::Range(h - w, w - h);
  // Up is -y, so a piece of size 2 starts between 4 and 14 units above the marker. The spread
  // keeps the pieces of one attack from all starting at the same height.
  const float y = p.y - 3.0f - eng::Random::Range(0.0f, 10.0f) - h;
  return {x, y};
}

Circle* MakeComputerPiece(int lv, bool side, eng::Vec2 at, bool noScore) {
  // Attack pieces and the computer's drops come from above the screen, but under the container's lid.
  MD_ASSERT(Match().Board(side).Holds(at), "a computer piece enters inside its container");
  eng::GameObject* g = Match().circlePool->Spawn("Circle");
  Circle* c = g ? g->GetComponent<Circle>() : nullptr;
  MD_ASSERT(c, "the pool's pieces carry a Circle");
  // Marked before it is made, so that its spawn note says what it is.
  c->NoScore = noScore;
  c->NewCircle(lv, side, at);
  return c;
}

void ReleaseComputerPiece(Circle& c, float force, bool traceDrop) {
  c.rb->AddForce({0.0f, force}, eng::ForceMode2D::Force);
  c.IsDrag = false;
  c.rb->SetSimulated(true);
  if (traceDrop && eng::Trace::enabled()) {
    eng::Trace::Emit(
        "drop", eng::JsonFields().Add("id", c.traceId).Add("player", c.Isplayer).Add("x", c.transform().position().x));
  }
}

float DropForce() {
  // Without a mode manager the drop force falls back to 800.
  const GameModeManager* mode = GameModeManager::Instance();
  return mode ? mode->DropRate : 800.0f;
}

// pr picks one of two uses. When true, this is an attack piece that takes its level and height
// from the arguments and carries the no-score mark. When false, it is the computer's own drop: lv
// is ignored in favour of CpuNowLv, and only the x of pos counts.
void LogicManager_CPU::CpuProductionCircle(eng::Vec2 pos, float posy, bool ispalyer, bool pr, int lv) {
  if (!pr) lv = CpuNowLv;
  // For the computer's own drop pos is the point its ray hit, down in the pile, so the height
  // comes from the marker instead.
  const float y = pr ? pos.y + posy : (CpuPos ? CpuPos->transform().position().y : pos.y) + posy;
  Circle* c = MakeComputerPiece(lv, ispalyer, {pos.x, y}, pr);
  if (!c) return;
  if (pr) {
    ++attackPieces_;
    c->NoScoreCount = 2;
  } else if (CPU_Sound_On) {
    eng::AudioManager::Get().Play("Notification sound 16");
  }
  // Only the computer's own drops write a "drop" note and use the mode's force.
  ReleaseComputerPiece(*c, pr ? 70.0f : DropForce(), !pr);
}

void LogicManager_CPU::GameStart() {
  if (GameResultsPanel) GameResultsPanel->Hide();
  if (GameResultsPanel_CPU) GameResultsPanel_CPU->Hide();
}

void LogicManager_CPU::GameOver() {
  const bool playerWins = Match().playerWins;
  // The tick that offers items has stopped: withdraw them now, so none stays lit under the results.
  for (UseItem* item : UseItems) item->Setup();
  if (PlayControls) PlayControls->SetActive(false);
  if (GameResultsPanel) GameResultsPanel->Show(playerWins);
  if (eng::Trace::enabled()) {
    eng::Trace::Emit("result", eng::JsonFields().Add("player", true).Add("win", playerWins));
  }
  if (GameResultsPanel_CPU) GameResultsPanel_CPU->Show(!playerWins);
  if (eng::Trace::enabled()) {
    eng::Trace::Emit("result", eng::JsonFields().Add("player", false).Add("win", !playerWins));
  }
}

// Drops one to five attack pieces on the player's own board, with levels that grow with its
// expansion. Each takes its level from a budget of 100. At expansion 5 the levels are 15 or 16 and
// all five fall; at expansion 20 the first piece, 60 or 61, leaves too little for a second.
void LogicManager_CPU::plhak() {
  LogicManager& lm = Match();
  const int m = 3 * lm.playLevel.LvExpansion;
  // Above expansion 33 the lowest level would exceed 99, and nothing falls.
  if (m > 99 || !plPos) return;
  int budget = 100;
  for (int dropped = 1;; ++dropped) {
    const int lv = eng::Random::Range(m, m + 2);
    CpuProductionCircle(GetPos(lm.GetCircleSize(lv, true), plPos->transform()), 0.0f, true, true, lv);
    if (dropped == 5) break;
    budget -= lv;
    if (budget <= m) break;
  }
}

// ---- the computer player ----

void LogicManager_CPU::SetCpuNowLv() { CpuNowLv = Match().GetCreationLv(false); }

// Compares the hits with CpuNowLv, so SetCpuNowLv has to be called before it.
eng::Vec2 LogicManager_CPU::RaycastHit() {
  const eng::Vec2 from = CpuPos ? CpuPos->transform().position() : eng::Vec2{};
  CastAimRays(from, objectLayer, aimHits_);
  // With no hits at all, the aim is one of the ray origins at random.
  if (aimHits_.empty()) {
    const std::vector<float>& offsets = AimRayOffsets();
    const float a = offsets[static_cast<std::size_t>(eng::Random::Range(0, static_cast<int>(offsets.size())))];
    return {from.x + a, from.y};
  }
  // Among the columns whose first piece matches, the one whose matching piece lies deepest (+y is down);
  // the first of equal depths.
  const AimHit* deepest = nullptr;
  for (const AimHit& h : aimHits_) {
    if (h.level == CpuNowLv && (!deepest || h.point.y > deepest->point.y)) deepest = &h;
  }
  if (deepest) return deepest->point;
  // No first piece matches, so any hit will do, walls and floor included.
  return aimHits_[static_cast<std::size_t>(eng::Random::Range(0, static_cast<int>(aimHits_.size())))].point;
}

void LogicManager_CPU::AutoCpuProductionCircle(float posy) {
  // The level is drawn first, because both the aim and the drop read CpuNowLv.
  SetCpuNowLv();
  const eng::Vec2 p = RaycastHit();
  // A larger posy starts the piece higher, since up is -y: posy 2 puts it 4 units above the
  // marker, clear of the ones before it.
  CpuProductionCircle(p, -2.0f * posy, false, false, 0);
}

void LogicManager_CPU::DropBatch() {
  // The batch returns the wait until the next one, so the computer also considers its items once
  // per batch.
  AutoCpuCountdown = ComputerDropBatch(AutoLevel, [this](int i) { AutoCpuProductionCircle(static_cast<float>(i)); });
  CPU_UseItem_ATK();
  CPU_UseItem_DF();
}

void LogicManager_CPU::ExchangeLockout() { ComputerItemLockout(this, Cpu_NoATKDef, ItemCount); }

// Bars the computer from items for a random 0.8 to 2.5. The delayed call holds lockout by
// reference, so the flag has to live at least until the call has run or been dropped.
void ComputerItemLockout(eng::Component* owner, bool& lockout, int& itemCount) {
  lockout = true;
  eng::DelayedCalls::Get().Invoke(owner, "Cpu_ATKDef", eng::Random::Range(0.8f, 2.5f), [&lockout] { lockout = false; });
  // One time in seven, itemCount moves on by 0 to 6, which changes the seed of the next item
  // choice.
  if (eng::Random::Range(0, 7) == 6) itemCount += eng::Random::Range(0, 7);
}

void LogicManager_CPU::CPU_UseItem_ATK() {
  if (Cpu_NoATKDef) return;
  // ItemCount goes up only after a purchase, so a try that fails for lack of points leaves the
  // seed as it was.
  if (ComputerAttackItem(false, ItemCount + 205463)) ++ItemCount;
}

void LogicManager_CPU::CPU_UseItem_DF() {
  if (Cpu_NoATKDef) return;
  ComputerDefenceItem(false);
}

bool LogicManager_CPU::ComputerAttackItem(bool side, int seed) {
  const DataManager* data = DataManager::Instance();
  MD_ASSERT(data, "a versus scene holds the save-data manager");
  const int n = data->ModifyNumber(1, 3, seed);
  // Only a 2 chooses the size item; any other result means the ceiling item.
  const skillType type = n == 2 ? skillType::SizeATK : skillType::CeilingATK;
  int& atk = sideOf(side).atk;
  if (atk < ItemPrice(type)) return false;  // it waits for the item it chose
  atk -= ItemPrice(type);
  // An attack item adds its point to the opponent's penalty.
  ChangePenalty(!side, type == skillType::CeilingATK ? 1 : 0, type == skillType::SizeATK ? 1 : 0);
  if (Main_AttackActions) Main_AttackActions->SkillAction(side, ItemPicture(type));
  TraceItem(side, type);
  eng::Log::Info("CPU Use Item : {}", n);
  return true;
}

void LogicManager_CPU::ComputerDefenceItem(bool side) {
  if (eng::Random::Range(0, 7) == 6) return;  // one batch in seven goes by
  const Penalty& own = sideOf(side).penalty;
  int& def = sideOf(side).def;
  skillType type = skillType::SizeDEF;
  // The size penalty comes first. While one is there and the points do not cover its item, nothing
  // is bought, not even a ceiling item that could be paid for.
  if (own.Size > 0) {
    if (def < ItemPrice(skillType::SizeDEF)) return;
  } else if (own.Ceiling > 0 && def >= ItemPrice(skillType::CeilingDEF)) {
    type = skillType::CeilingDEF;
  } else {
    return;
  }
  def -= ItemPrice(type);
  // The tests above made sure this penalty was positive, so taking one point off cannot push it
  // below zero.
  ChangePenalty(side, type == skillType::CeilingDEF ? -1 : 0, type == skillType::SizeDEF ? -1 : 0);
  if (Main_AttackActions) Main_AttackActions->SkillAction(side, ItemPicture(type));
  TraceItem(side, type);
}

// ---- scoring ----

void LogicManager_CPU::SetScore(eng::Transform*, float score, bool isPlayer) {
  Side& s = sideOf(isPlayer);
  ComboClass& c = s.combo;
  // A score of zero or less skips the chain and is added unchanged.
  if (score > 0.0f) {
    // Extended before the multiplier is read, so the current merge counts as part of its own
    // chain.
    c.SetCombo(score);
    if (c.Combo > 1.0f && FloatingNumber_Combo) {
      eng::FloatingNumbers::Spawn(*FloatingNumber_Combo, s.comboText, {0.0f, 0.0f},
                                  fmt::format("{}", static_cast<int>(c.Combo)));
    }
    float add = 0.0f;
    const float m = c.GetScoreMultiplier(add);
    // The third merge of a chain, worth 10, scores 2.14 × 10 + 3 = 24.4, rounded to 24.
    score = std::nearbyint(m * score + add);
    if (eng::Trace::enabled()) {
      eng::Trace::Emit("combo", eng::JsonFields()
                                    .Add("player", isPlayer)
                                    .Add("combo", static_cast<int>(c.Combo))
                                    .Add("multiplier", m)
                                    .Add("points", score));
    }
  }
  UpdateScore(s.attack, *s.scoreBoard, score);
}

void LogicManager_CPU::UpdateScore(float& currentScore, ScoreBoard& board, float score) {
  currentScore += score;
  const float a = currentScore * 0.55f;
  // Defence follows attack upwards only: 100 attack points lift it to at least 55, and a higher
  // defence is left alone.
  if (board.DScore < a) board.SetDScore(std::nearbyint(a));
  board.SetAScore(currentScore);
  TraceScores(board.Isplayer);
}

void LogicManager_CPU::SunComboTime() {
  for (Side& s : sides_) s.combo.SunComboTime();
}

// ---- notes for the trace ----

void LogicManager_CPU::ChangePenalty(bool ofPlayer, int ceilingDelta, int sizeDelta) {
  // The sums are not clamped here, so a caller that takes points away has to check first that
  // there are some.
  Penalty& p = sideOf(ofPlayer).penalty;
  p.Ceiling += ceilingDelta;
  p.Size += sizeDelta;
  if (eng::Trace::enabled()) {
    eng::Trace::Emit("penalty",
                     eng::JsonFields().Add("player", ofPlayer).Add("ceiling", p.Ceiling).Add("size", p.Size));
  }
}

// Called after the price has been taken, so atk and def in the note are what is left.
void LogicManager_CPU::TraceItem(bool isPlayer, skillType type) {
  if (eng::Trace::enabled()) {
    eng::Trace::Emit("item", eng::JsonFields()
                                 .Add("player", isPlayer)
                                 .Add("type", SkillName(type))
                                 .Add("price", ItemPrice(type))
                                 .Add("atk", sideOf(isPlayer).atk)
                                 .Add("def", sideOf(isPlayer).def));
  }
}

void LogicManager_CPU::TraceScores(bool isPlayer) {
  ScoreNote& note = notes_[isPlayer ? 1 : 0];
  const float attack = sideOf(isPlayer).attack;
  const float defence = sideOf(isPlayer).defence;
  // Leaves out a note that would repeat the last one for this side, since several callers report
  // the same state. The written flag lets the first note through whatever its scores are.
  if (note.written && note.attack == attack && note.defence == defence) return;
  note = {attack, defence, true};
  if (eng::Trace::enabled()) {
    eng::Trace::Emit("vscore", eng::JsonFields().Add("player", isPlayer).Add("attack", attack).Add("defence", defence));
  }
}

}  // namespace mergeduel
