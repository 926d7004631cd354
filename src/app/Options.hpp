#pragma once
// The program's command line.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/core/Log.hpp"

namespace mergeduel {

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
  // A duel over the network: host on a port (0: any free one), or join "HOST:PORT"; or replay one.
  std::optional<std::uint16_t> hostPort;
  std::optional<std::string> join;
  std::optional<std::filesystem::path> replayNet;
};

enum class ParseOutcome { Run, ExitOk, ExitError };

// "mergeduel 0.1.0", with " (git 1a2b3c4)" when built from a checkout.
std::string VersionLine();

// Parses argv. Help and the version line print to `out`; a bad flag leaves a one-line reason in `error`.
ParseOutcome ParseOptions(int argc, const char* const* argv, AppOptions& options, std::string& out, std::string& error);

}  // namespace mergeduel
