#include "game/shell/Systems.hpp"

#include "engine/audio/AudioManager.hpp"
#include "engine/input/Input.hpp"
#include "engine/physics/PhysicsWorld.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/routine/DelayedCalls.hpp"
#include "engine/routine/Scheduler.hpp"
#include "engine/store/Stores.hpp"
#include "engine/tween/Tween.hpp"
#include "engine/ui/EventSystem.hpp"
#include "game/scenes/Scenes.hpp"
#include "game/sound/GameSounds.hpp"
#include "game/sound/SoundSettings.hpp"
#include "game/ui/HowToPlay.hpp"

namespace mergeduel {

bool InstallSystems(eng::Engine& engine, const SystemsOptions& options, std::string* error,
                    const SystemsHooks& hooks) {
  eng::RenderOptions render;
  render.headless = options.headless;
  render.width = options.width;
  render.height = options.height;
  render.placeLater = true;  // where the settings say, once they are open
  if (!eng::InstallRenderer(engine, render, error)) return false;
  eng::InstallInput(engine, !options.headless);
  eng::InstallPhysics(engine);
  eng::InstallStores(engine, options.dataDir);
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

}  // namespace mergeduel
