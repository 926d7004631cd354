#pragma once
// What a desktop player expects of the window: F11 or Alt+Enter covers the screen and back, M mutes and
// unmutes (as the on-screen control does), the sound goes quiet while the window is minimised, and the window
// opens where it was left. The choices live in the settings store.

#include <SDL_rect.h>

#include <optional>

#include "engine/core/Engine.hpp"
#include "engine/render/Renderer.hpp"

namespace eng {
class KeyValueStore;
}

namespace mergeduel {

class DesktopKeys : public eng::System {
 public:
  // Takes the remembered mute choice and volumes from the settings store.
  DesktopKeys();
  void Frame(eng::Engine& engine) override;
  // Windowed: writes the window's rectangle and the fullscreen choice to the settings store.
  void SaveWindow();

 private:
  bool minimised_ = false;  // the window's state
};

// Writes the windowed rectangle (when there is one) and the fullscreen choice in one change.
void SaveWindowPlacement(eng::KeyValueStore& settings, std::optional<SDL_Rect> windowed, bool fullscreen);

// Windowed: puts the window where the settings store says it was and shows it (the renderer moves the
// rectangle onto a display that exists). `fullscreenFlag` asks for fullscreen whatever was stored.
void PlaceStoredWindow(const eng::KeyValueStore& settings, bool fullscreenFlag, eng::Renderer& renderer);

// After the input system and the stores.
void InstallDesktopKeys(eng::Engine& engine);

}  // namespace mergeduel
