#include "app/Desktop.hpp"

#include <SDL_keycode.h>

#include <memory>
#include <optional>

#include "app/Icon.hpp"
#include "engine/audio/AudioManager.hpp"
#include "engine/input/Input.hpp"
#include "engine/store/Stores.hpp"
#include "game/sound/SoundSettings.hpp"

namespace mergeduel {

namespace {

// Settings-store keys of the window (the sound's are in game/sound/SoundSettings.hpp).
constexpr const char* kWindowX = "WindowX";
constexpr const char* kWindowY = "WindowY";
constexpr const char* kWindowWidth = "WindowWidth";
constexpr const char* kWindowHeight = "WindowHeight";
constexpr const char* kFullscreen = "WindowFullscreen";

}  // namespace

void DesktopKeys::Frame(eng::Engine&) {
  eng::InputSystem& input = eng::InputSystem::Get();
  eng::Renderer* renderer = eng::Renderer::TryGet();

  // Whether Alt was held is decided at the moment Enter went down: on a slow frame the whole chord, Alt's
  // release included, can arrive at once.
  const bool altEnter = input.GetKeyDownWithAlt(SDLK_RETURN) || input.GetKeyDownWithAlt(SDLK_KP_ENTER);
  if (input.GetKeyDown(SDLK_F11) || altEnter) {
    // Alt+Enter belongs to the window: the piece and the panels never see this Enter.
    input.SwallowKey(SDLK_RETURN);
    input.SwallowKey(SDLK_KP_ENTER);
    if (renderer) {
      renderer->SetFullscreen(!renderer->fullscreen());
      SaveWindow();
    }
  }
  if (input.GetKeyDown(SDLK_m) && !input.GetKeyDownWithModifier(SDLK_m)) sound::ToggleMute();
  const bool minimised =
      renderer && renderer->window() && (SDL_GetWindowFlags(renderer->window()) & SDL_WINDOW_MINIMIZED) != 0;
  if (minimised != minimised_) {
    minimised_ = minimised;
    eng::AudioManager::Get().SetQuiet(minimised_);
  }
}

void DesktopKeys::SaveWindow() {
  const eng::Renderer* renderer = eng::Renderer::TryGet();
  if (!renderer || renderer->headless()) return;
  SaveWindowPlacement(eng::Stores::Settings(), renderer->windowedPlacement(), renderer->fullscreen());
}

void SaveWindowPlacement(eng::KeyValueStore& settings, std::optional<SDL_Rect> windowed, bool fullscreen) {
  // One change: a kill half-way through would leave a place the window never had.
  settings.Change([windowed, fullscreen](eng::KeyValueStore::Batch& b) {
    if (windowed) {
      b.SetInt(kWindowX, windowed->x);
      b.SetInt(kWindowY, windowed->y);
      b.SetInt(kWindowWidth, windowed->w);
      b.SetInt(kWindowHeight, windowed->h);
    }
    b.SetInt(kFullscreen, fullscreen ? 1 : 0);
    return true;
  });
}

void PlaceStoredWindow(const eng::KeyValueStore& settings, bool fullscreenFlag, eng::Renderer& renderer) {
  if (renderer.headless()) return;
  std::optional<SDL_Rect> placement;
  if (settings.HasKey(kWindowX) && settings.HasKey(kWindowY)) {
    // Whatever is stored is only a wish: the renderer keeps the window on a display.
    int w = 0, h = 0;
    SDL_GetWindowSize(renderer.window(), &w, &h);
    placement = SDL_Rect{settings.GetInt(kWindowX, 0), settings.GetInt(kWindowY, 0), settings.GetInt(kWindowWidth, w),
                         settings.GetInt(kWindowHeight, h)};
  }
  renderer.PlaceWindow(placement, fullscreenFlag || settings.GetInt(kFullscreen, 0) == 1);
}

void InstallDesktopKeys(eng::Engine& engine) { engine.AddSystem<DesktopKeys>(eng::Phase::Input); }

SystemsHooks DesktopHooks() {
  SystemsHooks hooks;
  auto icon = std::make_shared<WindowIcon>();
  hooks.ahead = [icon](const SystemsOptions& options) {
    if (!options.headless) *icon = DrawWindowIcon();
  };
  hooks.storesOpen = [icon](eng::Engine&, const SystemsOptions& options) {
    SetWindowIcon(eng::Renderer::Get().window(), *icon);
    PlaceStoredWindow(eng::Stores::Settings(), options.fullscreen, eng::Renderer::Get());
  };
  hooks.interfaceReady = [](eng::Engine& engine, const SystemsOptions&) { InstallDesktopKeys(engine); };
  return hooks;
}

}  // namespace mergeduel
