#pragma once
// The versus controller as the match core sees it. The duel itself (exchanges, attacks, the computer
// player) lives in the versus scenes; solo play has no such manager and none of these paths run.

#include "engine/core/Object.hpp"
#include "game/shell/SingletonManager.hpp"

// Size penalties of one side in a versus match.
struct Penalty {
  int Size = 0;
};

class LogicManager_CPU : public SingletonManager<LogicManager_CPU> {
 public:
  // A scoring merge on a side; `tr` is where the merge happened.
  virtual void SetScore(eng::Transform* tr, float score, bool isPlayer);
  // The match has ended: show the result.
  virtual void GameOver();

  Penalty PlayerPenalty;
  Penalty CpuPenalty;
  bool CPU_Sound_On = true;
};
