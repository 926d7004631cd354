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
  std::optional<std::filesystem::path> record;
};

enum class ParseOutcome { Run, ExitOk, ExitError };

// Parses argv. Help prints to `out`; a bad flag leaves a one-line reason in `error`.
ParseOutcome ParseOptions(int argc, const char* const* argv, AppOptions& options, std::string& out, std::string& error);

}  // namespace mergeduel
