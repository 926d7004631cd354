#pragma once
// The computer's difficulty: how many pieces a drop batch may hold, how long it waits between batches,
// and the ceiling handicap it starts with.

#include <string>

namespace mergeduel {

struct Penalty;

struct AutoLevel {
  int CpuDifficulty = 0;
  int CpuDifficultyEA = 0;         // exclusive bound of the per-piece batch draw
  float CpuDifficultyTime = 0.0f;  // base drop interval T, tick units

  void SetCpuDifficulty(int ea);
  // Easy starts the computer's ceiling two points low, Normal one; the others leave it alone.
  static void SetPenalty(Penalty& penalty, int ea);
  static std::string GetLabal(int ea);
  float GetMinTime() const { return CpuDifficultyTime / 3.0f; }
  float GetMaxTime() const { return CpuDifficultyTime * 1.3f; }
};

}  // namespace mergeduel
