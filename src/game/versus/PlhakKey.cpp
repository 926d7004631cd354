#include "game/versus/PlhakKey.hpp"

#include <SDL_keycode.h>

#include "engine/input/Input.hpp"
#include "game/match/LogicManager.hpp"
#include "game/versus/LogicManager_CPU.hpp"

void PlhakKey::Update() {
  auto* input = eng::InputSystem::TryGet();
  const LogicManager* lm = LogicManager::Instance();
  if (!input || !lm || lm->IsPause || lm->IsEndGame || !input->GetKeyDown(SDLK_F9)) return;
  if (LogicManager_CPU* cpu = LogicManager_CPU::Instance()) cpu->plhak();
}
