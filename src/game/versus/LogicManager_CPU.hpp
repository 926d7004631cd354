#pragma once
// The duel between the player's board and the computer's: attack and defence scores with combos, the
// exchange every 500 ticks, attack pieces, ceilings and size penalties, expansion steps, the computer
// player, and the result banners. Its clock is a tick per displayed frame, 0.01 tick units each.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Math.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/Random.hpp"
#include "engine/routine/Routine.hpp"
#include "game/shell/SingletonManager.hpp"
#include "game/versus/AimRays.hpp"
#include "game/versus/AutoLevel.hpp"
#include "game/versus/ComboClass.hpp"
#include "game/versus/Side.hpp"

namespace eng {
class Text;
class RectTransform;
class FloatingNumberTemplate;
}  // namespace eng

namespace mergeduel {

class Circle;
class ScoreBoard;
class Main_AttackActions;
class UseItem;
class GameResultsPanel;
enum class skillType : int;

// A computer player's drop batch at difficulty `level`: pieces while a fresh draw from 1 to
// `CpuDifficultyEA` − 1 exceeds the piece index, each made by `drop`(index). Returns the countdown to the next
// batch, uniform in [T / 3, 1.3 × T].
template <typename Drop>
float ComputerDropBatch(const AutoLevel& level, Drop&& drop) {
  for (int i = 0; i < eng::Random::Range(1, level.CpuDifficultyEA); ++i) drop(i);
  return eng::Random::Range(level.GetMinTime(), level.GetMaxTime());
}

// A computer player's item lockout after an exchange: `lockout` holds for a random 0.8 to 2.5 s (the delayed
// call belongs to `owner`), and one time in seven `itemCount` moves on by 0 to 6.
void ComputerItemLockout(eng::Component* owner, bool& lockout, int& itemCount);

// A piece from the match controller's pool made into a new piece of full level `lv` on side `side` at `at`,
// with `NoScore` as given; null only when the pool is broken.
Circle* MakeComputerPiece(int lv, bool side, eng::Vec2 at, bool noScore);
// Lets a computer's piece fall with the push `force` (not an impulse); `traceDrop` notes it as a `drop`.
void ReleaseComputerPiece(Circle& c, float force, bool traceDrop);
// The push of a dropped piece (`DropRate`).
float DropForce();

// The frame loop of the versus and auto-play clocks: each frame the match runs unpaused ends with `closing`
// and the next frame runs a `tick`; a paused frame only waits; the loop ends once the match is over.
eng::Routine VersusClock(std::function<void()> closing, std::function<void()> tick);

class LogicManager_CPU : public SingletonManager<LogicManager_CPU> {
  // Both sides' values; the names below are references into them. Declared first, so that they exist
  // before the references bind.
  std::array<Side, 2> sides_{};

 public:
  void Start() override;
  void Update() override;

  // ---- the duel ----
  // Charges `Ascore` against the defender's defence (`isPlayer` is the attacker); the result is D − 2A.
  float DefenseCalculation(float Ascore, bool isPlayer);
  void ATK(bool Isplayer, bool critical);
  void DEF(bool Isplayer);
  void ExecuteFunction();
  void ProcessAttack(float _sco, bool isPlayer);
  // Drops the attack pieces on the defender's board; true for a critical attack.
  bool ProcessCircles(float score, int MinLv, bool isPlayer);
  void CalculateTargetPosition(eng::Vec2 initialPosition, eng::Vec2& targetPosition, int ceilingValue, float& lerpTime,
                               bool IsPlayer) const;
  eng::Vec2 GetPos(float Size, const eng::Transform& TrPos) const;
  void CpuProductionCircle(eng::Vec2 pos, float posy, bool ispalyer, bool pr, int lv);
  void GameStart();
  virtual void GameOver();
  // Rains attack pieces on the player's board (a debug key).
  void plhak();

  // ---- the computer player ----
  void SetCpuNowLv();
  eng::Vec2 RaycastHit();
  void AutoCpuProductionCircle(float posy);
  void CPU_UseItem_ATK();
  void CPU_UseItem_DF();
  void Cpu_ATKDef() { Cpu_NoATKDef = false; }
  // What both computer players do with the tokens of their side `side` after a drop batch. The attack item
  // is chosen by the seeded draw `ModifyNumber`(1, 3, `seed`) (2: size, else ceiling) and bought only when
  // payable; true when it was used. The defence item (skipped one batch in seven) buys back size points
  // first, then ceiling points.
  bool ComputerAttackItem(bool side, int seed);
  void ComputerDefenceItem(bool side);

  // ---- scoring ----
  virtual void SetScore(eng::Transform* tr, float score, bool isPlayer);
  void UpdateScore(float& currentScore, ScoreBoard& board, float score);
  void SunComboTime();

  // Penalty changes by items and handicaps, so the trace hears each one.
  void ChangePenalty(bool ofPlayer, int ceilingDelta, int sizeDelta);
  // The trace's note of an item used by a side, after paying.
  void TraceItem(bool isPlayer, skillType type);
  // The trace's note of a side's two scores, written when either changed.
  void TraceScores(bool isPlayer);

  // One tick of the versus clock (the tick routine runs one per frame).
  void Tick();

  // The values of side `isPlayer` (true: the player's board, on the left).
  Side& sideOf(bool isPlayer) { return sides_[SideIndex(isPlayer)]; }
  const Side& sideOf(bool isPlayer) const { return sides_[SideIndex(isPlayer)]; }

  ScoreBoard*& ScoreBoard_Player = sides_[SideIndex(true)].scoreBoard;
  ScoreBoard*& ScoreBoard_CPU = sides_[SideIndex(false)].scoreBoard;
  float& Score = sides_[SideIndex(true)].attack;
  float& DScore = sides_[SideIndex(true)].defence;
  float& Score_CPU = sides_[SideIndex(false)].attack;
  float& DScore_CPU = sides_[SideIndex(false)].defence;
  eng::Text* TimeText = nullptr;

 private:
  float countdownTime = 5.0f;
  float currentCountdown = 0.0f;

 public:
  Penalty& PlayerPenalty = sides_[SideIndex(true)].penalty;
  Penalty& CpuPenalty = sides_[SideIndex(false)].penalty;
  eng::GameObject*& PlayerCeiling = sides_[SideIndex(true)].ceiling;
  eng::GameObject*& CpuCeiling = sides_[SideIndex(false)].ceiling;

 private:
  eng::Vec2& initialPositionPlayer = sides_[SideIndex(true)].ceilingStart;
  eng::Vec2& initialPositionCpu = sides_[SideIndex(false)].ceilingStart;
  eng::Vec2& targetPositionPlayer = sides_[SideIndex(true)].ceilingGoal;
  eng::Vec2& targetPositionCpu = sides_[SideIndex(false)].ceilingGoal;
  float& lerpTimePlayer = sides_[SideIndex(true)].ceilingLerp;
  float& lerpTimeCpu = sides_[SideIndex(false)].ceilingLerp;

 public:
  class Main_AttackActions* Main_AttackActions = nullptr;
  std::vector<UseItem*> UseItems;
  eng::Text*& PlayerATKText = sides_[SideIndex(true)].atkText;
  eng::Text*& PlayerDEFText = sides_[SideIndex(true)].defText;
  eng::Text*& CpuATKText = sides_[SideIndex(false)].atkText;
  eng::Text*& CpuDEFText = sides_[SideIndex(false)].defText;
  eng::Text*& PlayerPenaltyATKText = sides_[SideIndex(true)].penaltyCeilingText;
  eng::Text*& PlayerPenaltyDEFText = sides_[SideIndex(true)].penaltySizeText;
  eng::Text*& CpuPenaltyATKText = sides_[SideIndex(false)].penaltyCeilingText;
  eng::Text*& CpuPenaltyDEFText = sides_[SideIndex(false)].penaltySizeText;
  eng::Text* DifficultyText = nullptr;
  eng::Text* ScoreDifferenceText = nullptr;
  int& PlayerATK = sides_[SideIndex(true)].atk;
  int& PlayerDEF = sides_[SideIndex(true)].def;
  int& CpuATK = sides_[SideIndex(false)].atk;
  int& CpuDEF = sides_[SideIndex(false)].def;
  bool CPU_Sound_On = true;
  struct AutoLevel AutoLevel;
  class GameResultsPanel* GameResultsPanel = nullptr;
  class GameResultsPanel* GameResultsPanel_CPU = nullptr;
  // The controls of play under the boards (items, shop), hidden when the results show: the way back to the
  // lobby takes their place. None in auto-play.
  eng::GameObject* PlayControls = nullptr;

 private:
  float up = 0.5f;

 public:
  eng::FloatingNumberTemplate* FloatingNumber_Combo = nullptr;
  eng::RectTransform*& PlayerComboText = sides_[SideIndex(true)].comboText;
  eng::RectTransform*& CPUComboText = sides_[SideIndex(false)].comboText;

 private:
  ComboClass& PlayerCombo = sides_[SideIndex(true)].combo;
  ComboClass& CpuCombo = sides_[SideIndex(false)].combo;
  bool Cpu_NoATKDef = false;
  int ItemCount = 0;

 public:
  eng::GameObject*& CpuPos = sides_[SideIndex(false)].dropMarker;
  eng::GameObject*& plPos = sides_[SideIndex(true)].dropMarker;
  std::uint32_t objectLayer = 0;

 private:
  float AutoCpuCountdown = 0.0f;
  int CpuNowLv = 0;

 public:
  // Read-outs for the interface and for tests.
  float countdown() const { return currentCountdown; }
  float expansionCountdown() const { return up; }
  float cpuDropCountdown() const { return AutoCpuCountdown; }
  int cpuNowLv() const { return CpuNowLv; }
  bool cpuItemLockout() const { return Cpu_NoATKDef; }
  int itemCount() const { return ItemCount; }
  const ComboClass& Combo(bool isPlayer) const { return sideOf(isPlayer).combo; }
  eng::Vec2 CeilingGoal(bool isPlayer) const { return sideOf(isPlayer).ceilingGoal; }
  eng::Vec2 CeilingStart(bool isPlayer) const { return sideOf(isPlayer).ceilingStart; }
  // For tests that place a level on purpose.
  void SetCpuNowLvForTest(int lv) { CpuNowLv = lv; }
  void SetItemCountForTest(int n) { ItemCount = n; }

 private:
  eng::Routine _Timer();
  void DropBatch();
  void ExpansionStep();
  void ExchangeLockout();
  void RefreshTexts();
  void MoveCeilings();
  struct ScoreNote {
    float attack = 0.0f;
    float defence = 0.0f;
    bool written = false;
  };
  ScoreNote notes_[2];
  int attackPieces_ = 0;         // attack pieces dropped so far, for the exchange's note
  std::vector<AimHit> aimHits_;  // the aim's rays, kept between drops
};

}  // namespace mergeduel
