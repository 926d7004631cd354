#include "game/shell/Systems.hpp"

#include <optional>
#include <thread>

#include "engine/audio/AudioManager.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Trace.hpp"
#include "engine/input/Input.hpp"
#include "engine/physics/PhysicsWorld.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/routine/DelayedCalls.hpp"
#include "engine/routine/Scheduler.hpp"
#include "engine/store/Stores.hpp"
#include "engine/tween/Tween.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/Font.hpp"
#include "game/art/ArtSprites.hpp"
#include "game/scenes/Scenes.hpp"
#include "game/sound/GameSounds.hpp"
#include "game/sound/SoundSettings.hpp"
#include "game/ui/HowToPlay.hpp"

namespace mergeduel {

bool InstallSystems(eng::Engine& engine, const SystemsOptions& options, std::string* error, const SystemsHooks& hooks) {
  // SDL's video start takes 20 ms and more on this thread (reading the X input method's compose table among
  // other things); meanwhile another opens the stores and, for the window's first frame, finds and reads the
  // fonts and paints the characters. Whatever that thread logs is written here, where the stores would have
  // been opened in line.
  struct Ahead {
    eng::Log::Held log;
    std::optional<eng::Stores::Files> stores;
    std::thread thread;
    ~Ahead() {
      if (thread.joinable()) thread.join();  // the window could not be opened
    }
  } ahead;
  const bool openStores = !engine.GetSystem<eng::Stores>();
  const auto work = [&ahead, &options, &hooks, openStores] {
    ahead.log.Begin();
    if (openStores) ahead.stores = eng::Stores::Open(options.dataDir);
    if (!options.headless) {
      eng::text::Prepare(eng::text::TextStyle{}.family);
      CharacterSprites();  // the nine plain pictures every first screen shows
    }
    if (hooks.ahead) hooks.ahead(options);
    ahead.log.End();
  };
#ifdef __EMSCRIPTEN__
  work();  // the browser build has no threads
#else
  ahead.thread = std::thread(work);
#endif
  eng::RenderOptions render;
  render.headless = options.headless;
  render.width = options.width;
  render.height = options.height;
  render.placeLater = true;  // where the settings say, once they are open
  if (!eng::InstallRenderer(engine, render, error)) return false;
  eng::InstallInput(engine, !options.headless);
  eng::InstallPhysics(engine);
  if (ahead.thread.joinable()) ahead.thread.join();
  ahead.log.WriteOut();
  if (ahead.stores) {
    eng::InstallStores(engine, std::move(*ahead.stores));
  } else {
    eng::InstallStores(engine, options.dataDir);
  }
  if (hooks.storesOpen) hooks.storesOpen(engine, options);
  eng::InstallRoutines(engine);
  eng::InstallTweens(engine);
  const bool silent = options.headless || options.mute;
  eng::InstallAudio(engine, silent, GameSoundBank(/*withSamples=*/!silent));
  sound::ApplyStored();  // the player's mute and volumes, as stored
  eng::InstallEventSystem(engine);
  if (hooks.interfaceReady) hooks.interfaceReady(engine, options);
  HowToPlay::SetOpensOnFirstStart(options.howToPlay);
  RegisterScenes(engine);
  return true;
}

ProgramListeners::ProgramListeners(eng::Engine& engine) : engine_(engine) {
  log_ = eng::Log::AddListener([](eng::LogLevel level, std::string_view text) {
    if (level >= eng::LogLevel::Info && level != eng::LogLevel::Off && eng::Trace::enabled()) {
      eng::Trace::Emit("log", eng::JsonFields().Add("text", text));
    }
  });
  auto& audio = eng::AudioManager::Get();
  sound_ = audio.AddPlayListener([&audio](std::string_view name, float volume) {
    if (!eng::Trace::enabled()) return;
    if (audio.HasPlaylist(name)) {
      eng::Trace::Emit("music", eng::JsonFields().Add("name", name));
    } else {
      eng::Trace::Emit("sound", eng::JsonFields().Add("name", name).Add("volume", volume));
    }
  });
  scene_ = engine.AddSceneListener([](const std::string& name) {
    if (eng::Trace::enabled()) eng::Trace::Emit("scene", eng::JsonFields().Add("name", name));
  });
}

ProgramListeners::~ProgramListeners() {
  eng::Log::RemoveListener(log_);
  eng::AudioManager::Get().RemovePlayListener(sound_);
  engine_.RemoveSceneListener(scene_);
}

}  // namespace mergeduel
