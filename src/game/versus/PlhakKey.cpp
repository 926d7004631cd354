/*
 * Rains attack pieces on the player's board when F9 goes down, provided the switch is on and a
 * match is running, neither paused nor ended. The switch starts off in NDEBUG builds and on
 * otherwise; Enable changes it at run time.
 */
#include "game/versus/PlhakKey.hpp"

#include <SDL_keycode.h>

#include "engine/input/Input.hpp"
#include "game/match/LogicManager.hpp"
#include "game/versus/LogicManager_CPU.hpp"

namespace mergeduel {

namespace {
#ifdef NDEBUG
bool g_enabled = false;
#else
bool g_enabled = true;
#endif
}  // namespace

void PlhakKey::Enable(bool on) { g_enabled = on; }
bool PlhakKey::Enabled() { return g_enabled; }

void PlhakKey::Update() {
  if (!g_enabled) return;
  auto* input = eng::InputSystem::TryGet();
  const LogicManager* lm = LogicManager::Instance();
  if (!input || !lm || lm->IsPause || lm->IsEndGame || !input->GetKeyDown(SDLK_F9)) return;
  if (LogicManager_CPU* cpu = LogicManager_CPU::Instance()) cpu->plhak();
}

}  // namespace mergeduel
