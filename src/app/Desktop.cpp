#include "app/Desktop.hpp"

#include <SDL_keycode.h>

#include <optional>

#include "engine/audio/AudioManager.hpp"
#include "engine/input/Input.hpp"
#include "engine/store/Stores.hpp"

namespace mergeduel {

namespace {

// Settings-store keys of the window and the sound.
constexpr const char* kWindowX = "WindowX";
constexpr const char* kWindowY = "WindowY";
constexpr const char* kWindowWidth = "WindowWidth";
constexpr const char* kWindowHeight = "WindowHeight";
constexpr const char* kFullscreen = "WindowFullscreen";
constexpr const char* kMuted = "Muted";

bool AltHeld(const eng::InputSystem& in) { return in.GetKey(SDLK_LALT) || in.GetKey(SDLK_RALT); }
bool ModifierHeld(const eng::InputSystem& in) {
  return AltHeld(in) || in.GetKey(SDLK_LCTRL) || in.GetKey(SDLK_RCTRL) || in.GetKey(SDLK_LGUI) || in.GetKey(SDLK_RGUI);
}

}  // namespace

DesktopKeys::DesktopKeys() : muted_(eng::Stores::Settings().GetInt(kMuted, 0) == 1) { ApplyMute(); }

void DesktopKeys::ApplyMute() { eng::AudioManager::Get().SetMuted(muted_ || minimised_); }

void DesktopKeys::Frame(eng::Engine&) {
  eng::InputSystem& input = eng::InputSystem::Get();
  eng::Renderer* renderer = eng::Renderer::TryGet();

  const bool enter = input.GetKeyDown(SDLK_RETURN) || input.GetKeyDown(SDLK_KP_ENTER);
  if (input.GetKeyDown(SDLK_F11) || (enter && AltHeld(input))) {
    // Alt+Enter belongs to the window: the piece and the panels never see this Enter.
    input.SwallowKey(SDLK_RETURN);
    input.SwallowKey(SDLK_KP_ENTER);
    if (renderer) {
      renderer->SetFullscreen(!renderer->fullscreen());
      SaveWindow();
    }
  }
  if (input.GetKeyDown(SDLK_m) && !ModifierHeld(input)) {
    muted_ = !muted_;
    eng::Stores::Settings().SetInt(kMuted, muted_ ? 1 : 0);
    ApplyMute();
  }
  const bool minimised =
      renderer && renderer->window() && (SDL_GetWindowFlags(renderer->window()) & SDL_WINDOW_MINIMIZED) != 0;
  if (minimised != minimised_) {
    minimised_ = minimised;
    ApplyMute();
  }
}

void DesktopKeys::SaveWindow() {
  const eng::Renderer* renderer = eng::Renderer::TryGet();
  if (!renderer || renderer->headless()) return;
  eng::KeyValueStore& settings = eng::Stores::Settings();
  if (const auto r = renderer->windowedPlacement()) {
    settings.SetInt(kWindowX, r->x);
    settings.SetInt(kWindowY, r->y);
    settings.SetInt(kWindowWidth, r->w);
    settings.SetInt(kWindowHeight, r->h);
  }
  settings.SetInt(kFullscreen, renderer->fullscreen() ? 1 : 0);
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
  hooks.storesOpen = [](eng::Engine&, const SystemsOptions& options) {
    PlaceStoredWindow(eng::Stores::Settings(), options.fullscreen, eng::Renderer::Get());
  };
  hooks.interfaceReady = [](eng::Engine& engine, const SystemsOptions&) { InstallDesktopKeys(engine); };
  return hooks;
}

}  // namespace mergeduel
