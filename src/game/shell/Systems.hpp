#pragma once
// Puts the engine's services in place, the same way for the program, the lab and the tests. The program's
// window adds its desktop part (where the window opens, F11 and M) through the hooks.

#include <filesystem>
#include <functional>
#include <string>

#include "engine/core/Engine.hpp"

namespace mergeduel {

struct SystemsOptions {
  bool headless = true;
  bool mute = false;
  bool fullscreen = false;  // windowed: start covering the screen
  bool howToPlay = false;   // the lobby opens the how-to-play pages by itself while they were never seen
  std::filesystem::path dataDir;
  int width = 540;  // window or offscreen size in pixels
  int height = 1140;
};

// What the program adds at two points of the services' order; unset ones add nothing. A window is shown
// only once `storesOpen` places it (the program's PlaceStoredWindow), so only headless runs go without.
// `ahead` runs on another thread while the window opens, touching neither the engine nor SDL's video.
struct SystemsHooks {
  std::function<void(const SystemsOptions&)> ahead;                         // while the window opens
  std::function<void(eng::Engine&, const SystemsOptions&)> storesOpen;      // right after the stores open
  std::function<void(eng::Engine&, const SystemsOptions&)> interfaceReady;  // after the interface's events
};

// False (with the reason in `error`) when a window was asked for and none can be opened.
bool InstallSystems(eng::Engine& engine, const SystemsOptions& options, std::string* error,
                    const SystemsHooks& hooks = {});

// What the program writes to the trace besides the game's own events: log lines of info and above, every
// sound and music started, every scene loaded. Hung on the log, the audio system and `engine` (after
// InstallSystems) for as long as the object lives, which must end before the engine's; with no trace
// written they cost a branch.
class ProgramListeners {
 public:
  explicit ProgramListeners(eng::Engine& engine);
  ~ProgramListeners();
  ProgramListeners(const ProgramListeners&) = delete;
  ProgramListeners& operator=(const ProgramListeners&) = delete;

 private:
  eng::Engine& engine_;
  int log_ = 0;
  int sound_ = 0;
  int scene_ = 0;
};

}  // namespace mergeduel
