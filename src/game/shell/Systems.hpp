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
struct SystemsHooks {
  std::function<void(eng::Engine&, const SystemsOptions&)> storesOpen;      // right after the stores open
  std::function<void(eng::Engine&, const SystemsOptions&)> interfaceReady;  // after the interface's events
};

// False (with the reason in `error`) when a window was asked for and none can be opened.
bool InstallSystems(eng::Engine& engine, const SystemsOptions& options, std::string* error,
                    const SystemsHooks& hooks = {});

}  // namespace mergeduel
