#pragma once
// What a desktop player expects of the window: F11 or Alt+Enter covers the screen and back, M mutes and
// unmutes, the sound goes quiet while the window is minimised, and the window opens where it was left. The
// choices live in the settings store.

#include "engine/core/Engine.hpp"
#include "engine/render/Renderer.hpp"
#include "game/shell/Systems.hpp"

namespace eng {
class KeyValueStore;
}

namespace mergeduel {

class DesktopKeys : public eng::System {
 public:
  // Takes the remembered mute choice from the settings store.
  DesktopKeys();
  void Frame(eng::Engine& engine) override;
  // Windowed: writes the window's rectangle and the fullscreen choice to the settings store.
  void SaveWindow();

 private:
  void ApplyMute();
  bool muted_ = false;      // the player's choice
  bool minimised_ = false;  // the window's state
};

// Windowed: puts the window where the settings store says it was and shows it (the renderer moves the
// rectangle onto a display that exists). `fullscreenFlag` asks for fullscreen whatever was stored.
void PlaceStoredWindow(const eng::KeyValueStore& settings, bool fullscreenFlag, eng::Renderer& renderer);

// After the input system and the stores.
void InstallDesktopKeys(eng::Engine& engine);

// The program's part of InstallSystems: the stored window placement once the stores are open, the desktop
// keys after the interface's events.
SystemsHooks DesktopHooks();

}  // namespace mergeduel
