#pragma once
// The program's command line.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/core/Log.hpp"

namespace CLI {
class Validator;
}  // namespace CLI

namespace mergeduel {

// Checks of the command line's words, shared by the game's flags and the lab's: a whole number from `min`
// up, digits only and no more than fit.
CLI::Validator WholeNumber(std::uint64_t min);
// The first line of a parser's message, for a one-line refusal.
std::string FirstLine(std::string s);

struct AppOptions {
  std::string scene = "LobbyScene";
  std::optional<std::filesystem::path> dataDir;
  std::optional<std::uint64_t> seed;
  bool headless = false;
  std::optional<std::uint64_t> frames;
  std::optional<std::filesystem::path> screenshot;
  std::optional<std::filesystem::path> input;
  std::optional<std::filesystem::path> trace;
  eng::LogLevel logLevel = eng::LogLevel::Info;
  bool mute = false;
  bool fullscreen = false;
  bool howToPlay = false;
  std::optional<std::filesystem::path> record;
  bool debugKeys = false;  // F9 in a duel, whatever the build
};

enum class ParseOutcome { Run, ExitOk, ExitError };

// "mergeduel 0.1.0", with " (git 1a2b3c4)" when built from a checkout.
std::string VersionLine();

// Parses argv. Help and the version line print to `out`; a bad flag leaves a one-line reason in `error`.
ParseOutcome ParseOptions(int argc, const char* const* argv, AppOptions& options, std::string& out, std::string& error);

}  // namespace mergeduel
