#pragma once
// One lab match: what is played (a configuration), what came of it (a record), and the one function that
// plays it in this process.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace mergeduel {

// A duel between two computer players, each board at its own difficulty (1 to 4), or a solo board played by
// the auto-play player under one merge rule (the "Merge" setting, 1 to 3).
struct LabConfig {
  enum class Kind { Duel, Solo };
  Kind kind = Kind::Duel;
  int left = 1;   // difficulty of the left board (the player's side, played by the auto-play controller)
  int right = 1;  // difficulty of the right board (the computer's side)
  int merge = 1;  // the "Merge" setting of the match

  // "Easy:Lunatic" for a duel, "merge 2" for a solo board: the name the report and the flags use.
  std::string name() const;
  bool operator==(const LabConfig&) const = default;
};

// The difficulty's label ("Easy" .. "Lunatic"), as the duel shows it.
std::string DifficultyLabel(int level);
// The merge rule's caption ("2 Merge", "3 Merge", "???"), as the options show it.
std::string_view MergeCaption(int merge);

// What one match gave, read from the events it traced.
struct MatchRecord {
  bool finished = false;     // a board overflowed before the frame limit
  bool leftWins = false;     // duel only, when finished
  std::uint64_t frames = 0;  // the frame of the result, or the limit when unfinished
  int exchanges = 0;         // clashes with an attack
  int broken = 0;            // of those, the ones that broke the defence
  int critical = 0;          // of those, the critical attacks
  int items = 0;             // battle items used by either side
  std::int64_t score = 0;    // the player's board score at the end (solo)

  bool operator==(const MatchRecord&) const = default;
};

// The seed of match `index` of a lab run started with `seed`: the same for the same two numbers, whatever
// else runs beside it.
std::uint64_t MatchSeed(std::uint64_t seed, std::uint64_t index);

// The one line a worker writes for its match, and reading it back (nullopt for anything else).
std::string FormatRecord(const MatchRecord& record);
std::optional<MatchRecord> ParseRecord(std::string_view line);

// A fresh folder under the system's temporary directory ($TMPDIR), named from `prefix`, removed with
// everything in it when it goes.
class ScratchDir {
 public:
  explicit ScratchDir(std::string_view prefix);  // throws std::system_error when it cannot be made
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Plays one match headless in this process, with its own engine and a private data folder that is removed
// afterwards, until a board overflows or `maxFrames` frames have run. With `trace`, every event also goes
// there, one JSON object a line. The process must run no other engine at the same time.
MatchRecord PlayMatch(const LabConfig& config, std::uint64_t seed, std::uint64_t maxFrames,
                      const std::optional<std::filesystem::path>& trace = std::nullopt);

}  // namespace mergeduel
