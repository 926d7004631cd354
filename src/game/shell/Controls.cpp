/*
 * Answers the game's control questions by polling the input system at the moment of the call;
 * nothing is remembered between calls. A Hand picks the keys and the gamepad: the small helpers
 * turn it into a half of the keyboard and a pad index, and the public functions combine the
 * results with "or".
 */
#include "game/shell/Controls.hpp"

#include <SDL_gamecontroller.h>
#include <SDL_keycode.h>

#include "engine/input/Input.hpp"

namespace mergeduel {

namespace controls {

namespace {

constexpr float kStickDeadZone = 0.35f;  // a resting stick drifts; a push is well past this

// Null when there is no input system; the public functions then report nothing pressed.
const eng::InputSystem* In() { return eng::InputSystem::TryGet(); }

// Written as "not the other hand" so that Hand::Both passes this test and the next one, which
// gives a lone player both halves of the keyboard.
bool LeftHand(Hand hand) { return hand != Hand::Right; }
bool RightHand(Hand hand) { return hand != Hand::Left; }

// The hand's gamepad: the first for the left hand, the second for the right, any for both.
bool PadHeld(const eng::InputSystem& in, SDL_GameControllerButton b, Hand hand) {
  // Pad indices start at 0, so the right hand reads pad 1 and gets nothing from the first pad.
  return hand == Hand::Both ? in.GetPadButton(b) : in.GetPadButton(b, hand == Hand::Left ? 0 : 1);
}
bool PadDown(const eng::InputSystem& in, SDL_GameControllerButton b, Hand hand) {
  return hand == Hand::Both ? in.GetPadButtonDown(b) : in.GetPadButtonDown(b, hand == Hand::Left ? 0 : 1);
}
bool PadUp(const eng::InputSystem& in, SDL_GameControllerButton b, Hand hand) {
  return hand == Hand::Both ? in.GetPadButtonUp(b) : in.GetPadButtonUp(b, hand == Hand::Left ? 0 : 1);
}
float Stick(const eng::InputSystem& in, Hand hand) {
  return hand == Hand::Both ? in.GetPadAxis(SDL_CONTROLLER_AXIS_LEFTX)
                            : in.GetPadAxis(SDL_CONTROLLER_AXIS_LEFTX, hand == Hand::Left ? 0 : 1);
}

// Left and right are tested separately, so with A and D both held AimLeft and AimRight are both
// true, and the caller has to settle it.
bool Aim(bool left, Hand hand) {
  const eng::InputSystem* in = In();
  if (!in) return false;
  const float stick = Stick(*in, hand);
  // The stick's x axis is negative to the left. The comparison is strict: a reading of exactly
  // 0.35 still counts as rest.
  const bool pad = left ? PadHeld(*in, SDL_CONTROLLER_BUTTON_DPAD_LEFT, hand) || stick < -kStickDeadZone
                        : PadHeld(*in, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, hand) || stick > kStickDeadZone;
  const bool arrow = RightHand(hand) && in->GetKey(left ? SDLK_LEFT : SDLK_RIGHT);
  const bool letter = LeftHand(hand) && in->GetKey(left ? SDLK_a : SDLK_d);
  return arrow || letter || pad;
}

}  // namespace

bool AimLeft(Hand hand) { return Aim(true, hand); }
bool AimRight(Hand hand) { return Aim(false, hand); }

bool DropPressed(Hand hand) {
  const eng::InputSystem* in = In();
  return in && ((LeftHand(hand) && in->GetKeyDown(SDLK_SPACE)) || (RightHand(hand) && in->GetKeyDown(SDLK_RETURN)) ||
                PadDown(*in, SDL_CONTROLLER_BUTTON_A, hand));
}

bool DropReleased(Hand hand) {
  const eng::InputSystem* in = In();
  return in && ((LeftHand(hand) && in->GetKeyUp(SDLK_SPACE)) || (RightHand(hand) && in->GetKeyUp(SDLK_RETURN)) ||
                PadUp(*in, SDL_CONTROLLER_BUTTON_A, hand));
}

// Keys and pad buttons share one index, so the arrays must keep the same order and length. For the
// right hand, 9 and the left shoulder both give 2.
int ItemPressed(Hand hand) {
  const eng::InputSystem* in = In();
  if (!in) return -1;
  constexpr SDL_Keycode kLeftKeys[] = {SDLK_1, SDLK_2, SDLK_3, SDLK_4};
  constexpr SDL_Keycode kRightKeys[] = {SDLK_7, SDLK_8, SDLK_9, SDLK_0};
  // A pad's face buttons and shoulders, in the same order (its A drops, B pauses).
  constexpr SDL_GameControllerButton kPadButtons[] = {SDL_CONTROLLER_BUTTON_X, SDL_CONTROLLER_BUTTON_Y,
                                                      SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
                                                      SDL_CONTROLLER_BUTTON_RIGHTSHOULDER};
  // Hand::Both takes the left row, so 7 to 0 do nothing when one person plays.
  const SDL_Keycode* keys = hand == Hand::Right ? kRightKeys : kLeftKeys;
  for (int i = 0; i < 4; ++i) {
    // The lowest place wins when two are pressed in the same frame.
    if (in->GetKeyDown(keys[i]) || (hand != Hand::Both && PadDown(*in, kPadButtons[i], hand))) return i;
  }
  return -1;
}

// Takes no hand: either player's pad can go back, as can the shared keyboard.
bool BackPressed() {
  const eng::InputSystem* in = In();
  return in && (in->GetKeyDown(SDLK_ESCAPE) || in->GetKeyDown(SDLK_AC_BACK) ||
                in->GetPadButtonDown(SDL_CONTROLLER_BUTTON_B) || in->GetPadButtonDown(SDL_CONTROLLER_BUTTON_START));
}

}  // namespace controls

}  // namespace mergeduel
