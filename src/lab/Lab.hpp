#pragma once
// `mergeduel lab`: many headless matches on every core, and a report of how they went.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "lab/LabMatch.hpp"

namespace mergeduel {

struct LabOptions {
  std::vector<LabConfig> configs;  // duels first, in the order given, then the solo boards
  int matches = 100;
  unsigned jobs = 0;  // 0: one per core
  std::uint64_t seed = 1;
  std::uint64_t maxFrames = 135000;           // 30 minutes of game time
  std::optional<std::uint64_t> matchTimeout;  // seconds; unset: DefaultMatchTimeout(maxFrames)
  std::optional<std::filesystem::path> out, plot, trace;
  bool headless = false;  // play the one configuration's match with exactly --seed, here, and print its record
};

// Seconds a match may run before it is killed and reported when --match-timeout is not given: far more than
// a match of `maxFrames` frames takes on a busy machine, even in a sanitizer build.
std::uint64_t DefaultMatchTimeout(std::uint64_t maxFrames);

enum class LabParse { Run, ExitOk, ExitError };

// Parses the words after "lab". Help goes to `out`; a refusal leaves a one-line reason in `error`.
LabParse ParseLabOptions(const std::vector<std::string>& args, LabOptions& options, std::string& out,
                         std::string& error);

// Runs the lab on the words after "lab"; `program` is the file to start the workers from. Returns the exit
// status: 0, 1 when a match faulted or timed out or a file could not be written, 2 for bad arguments.
int RunLab(const std::filesystem::path& program, const std::vector<std::string>& args);

}  // namespace mergeduel
