#pragma once
// The lobby's options as the game reads them from the settings store. Each one is brought into its range
// here, where it is read, so a hand-edited or damaged value never reaches a match or a store key; the
// settings file itself is left as the player has it. A choice out of its range reads as its default (a piece
// has always played any unknown "Merge" as two-piece merges); a slider is held to its ends.

#include <optional>
#include <string_view>

namespace mergeduel {

// The options that change how a match plays out, as one value: a networked duel plays by the host's.
struct MatchRules {
  int merge = 1;
  float friction = 0.0f, bounce = 0.0f, speed = 0.0f, weight = 0.0f;
  bool operator==(const MatchRules&) const = default;
};

struct GameSettings {
  static constexpr int kMergeMin = 1, kMergeMax = 3;  // "2 Merge", "3 Merge", "???"
  static constexpr int kVsCPUMin = 1, kVsCPUMax = 4;  // the four opponent levels
  static constexpr int kSoundOn = 1, kSoundOff = 2;

  // What the lobby's controls store: the nearest value in range.
  static int ClampMerge(int merge);
  static int ClampVsCPU(int level);

  // "Merge", default 1.
  static int Merge();
  // "VsCPU" with the caller's default (1 in the high-score key, 2 in the versus set-up).
  static int VsCPU(int defaultValue);
  // "CpuSound", default 1 (on).
  static int CpuSound();
  // "Friction", "Bounce", "Speed" or "Weight": the slider's 0 to 1, default 0; not a number reads as 0.
  static float Slider(std::string_view key);

  // The rules as the store holds them (or as overridden).
  static MatchRules Rules();
  // While set, Merge() and the four sliders read these instead of the store, which is left as the player
  // has it: a networked duel plays by the host's rules on both machines. Reset with nullopt.
  static void OverrideRules(std::optional<MatchRules> rules);
};

}  // namespace mergeduel
