#pragma once
// Auto-play: a second computer player on the player's board, so that the duel runs computer against
// computer. It drops in batches at its own difficulty, aims at pieces of the level it drops (or one level
// away), spends the player side's ATK and DEF tokens on items, and shows each side's level. The versus
// controller runs the duel itself; the match controller reloads the scene after every result.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.hpp"
#include "engine/core/Object.hpp"
#include "engine/routine/Routine.hpp"
#include "game/shell/SingletonManager.hpp"
#include "game/versus/AimRays.hpp"
#include "game/versus/AutoLevel.hpp"

namespace eng {
class Text;
class Image;
}  // namespace eng

namespace mergeduel {

class LogicManager_Streaming : public SingletonManager<LogicManager_Streaming> {
 public:
  void Start() override;

  void SetCpuNowLv();
  void AutoCpuProductionCircle(float posy);
  eng::Vec2 RaycastHit();
  void CpuProductionCircle(eng::Vec2 pos, float posy, bool ispalyer, bool pr, int lv);
  void CPU_UseItem_ATK();
  void CPU_UseItem_DF();
  void Cpu_ATKDef() { Cpu_NoATKDef = false; }

  // One tick of the auto-play clock (the tick routine runs one per frame).
  void Tick();
  // The level texts and pictures of both sides.
  void ShowLevels();

  eng::GameObject* plPos = nullptr;
  std::uint32_t objectLayer = 0;

 private:
  float AutoCpuCountdown = 0.0f;
  struct AutoLevel autoLevel;

 public:
  // Difficulty numbers (1 to 4) of the computer's board and of this controller's board; a scene builder
  // sets them before the scene starts.
  int cpuLv = 1;
  int plaLv = 1;

 private:
  float countdownTime = 5.0f;
  float currentCountdown = 0.0f;

 public:
  eng::Text* plaLvText = nullptr;
  eng::Text* cpuLvText = nullptr;
  eng::Image* plaLvImage = nullptr;
  eng::Image* cpuLvImage = nullptr;

 private:
  bool Cpu_NoATKDef = false;
  int ItemCount = 0;
  int CpuNowLv = 0;

 public:
  // Read-outs for tests.
  const struct AutoLevel& level() const { return autoLevel; }
  float dropCountdown() const { return AutoCpuCountdown; }
  bool itemLockout() const { return Cpu_NoATKDef; }
  int itemCount() const { return ItemCount; }
  void SetCpuNowLvForTest(int lv) { CpuNowLv = lv; }

 private:
  eng::Routine _Timer();
  void DropBatch();
  void Lockout();
  void ShowLevel(bool isPlayer, eng::Text* text, eng::Image* image);
  std::vector<AimHit> aimHits_;
  std::vector<eng::Vec2> aimScratch_;
  std::string shownText_[2];  // [computer, player], for the trace's note of a change
};

}  // namespace mergeduel
