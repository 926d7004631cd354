#include "game/shell/Controls.hpp"

#include <SDL_gamecontroller.h>
#include <SDL_keycode.h>

#include "engine/input/Input.hpp"

namespace mergeduel {

namespace controls {

namespace {

constexpr float kStickDeadZone = 0.35f;  // a resting stick drifts; a push is well past this

const eng::InputSystem* In() { return eng::InputSystem::TryGet(); }

bool Aim(bool left) {
  const eng::InputSystem* in = In();
  if (!in) return false;
  const float stick = in->GetPadAxis(SDL_CONTROLLER_AXIS_LEFTX);
  return left ? in->GetKey(SDLK_LEFT) || in->GetKey(SDLK_a) || in->GetPadButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT) ||
                    stick < -kStickDeadZone
              : in->GetKey(SDLK_RIGHT) || in->GetKey(SDLK_d) || in->GetPadButton(SDL_CONTROLLER_BUTTON_DPAD_RIGHT) ||
                    stick > kStickDeadZone;
}

}  // namespace

bool AimLeft() { return Aim(true); }
bool AimRight() { return Aim(false); }

bool DropPressed() {
  const eng::InputSystem* in = In();
  return in &&
         (in->GetKeyDown(SDLK_SPACE) || in->GetKeyDown(SDLK_RETURN) || in->GetPadButtonDown(SDL_CONTROLLER_BUTTON_A));
}

bool DropReleased() {
  const eng::InputSystem* in = In();
  return in && (in->GetKeyUp(SDLK_SPACE) || in->GetKeyUp(SDLK_RETURN) || in->GetPadButtonUp(SDL_CONTROLLER_BUTTON_A));
}

bool BackPressed() {
  const eng::InputSystem* in = In();
  return in && (in->GetKeyDown(SDLK_ESCAPE) || in->GetKeyDown(SDLK_AC_BACK) ||
                in->GetPadButtonDown(SDL_CONTROLLER_BUTTON_B) || in->GetPadButtonDown(SDL_CONTROLLER_BUTTON_START));
}

}  // namespace controls

}  // namespace mergeduel
