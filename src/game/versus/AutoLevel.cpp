/*
 * Reads the computer's batch bound, drop interval and label from one table, and sets the ceiling
 * handicap separately.
 */
#include "game/versus/AutoLevel.hpp"

#include "game/versus/LogicManager_CPU.hpp"

namespace mergeduel {

namespace {
struct Row {
  const char* label;
  int ea;
  float time;
};
// Index 0 is every number outside 1 to 4.
constexpr Row kTable[] = {
    {"Null", 2, 0.7f}, {"Easy", 2, 0.5f}, {"Normal", 2, 0.4f}, {"Hard", 3, 0.3f}, {"Lunatic", 4, 0.2f},
};
const Row& RowOf(int ea) { return kTable[(ea >= 1 && ea <= 4) ? ea : 0]; }
}  // namespace

// CpuDifficulty keeps the number as given, even when the other two values come from row 0.
void AutoLevel::SetCpuDifficulty(int ea) {
  CpuDifficulty = ea;
  CpuDifficultyEA = RowOf(ea).ea;
  CpuDifficultyTime = RowOf(ea).time;
}

void AutoLevel::SetPenalty(Penalty& penalty, int ea) {
  if (ea == 1) {
    // Assigned, not added: it replaces any ceiling points already there.
    penalty.Ceiling = 2;
  } else if (ea == 2) {
    penalty.Ceiling = 1;
  }
}

std::string AutoLevel::GetLabal(int ea) { return RowOf(ea).label; }

}  // namespace mergeduel
