#pragma once
// Pointer, keys, gamepads and window focus. One pointer: the left mouse button or the first finger down
// (touches are mapped to output pixels). Gamepads come through SDL's game-controller interface and may be
// plugged in and out at any time; the buttons and sticks of all of them read as one pad, and the first two
// can also be read apart (the second stands for any later one too). Windowed, SDL's
// events are polled at the start of each frame; headless runs and tests inject events, which arrive at the
// start of the next frame. "Down" and "up" are true for the frame in which the event arrived.
//
// Everything that comes from outside the game (the window, a device, a replayed file) passes through one
// place as a RawInput, so that a listener can write it down and a replay can feed the same events back.

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Engine.hpp"
#include "engine/core/Math.hpp"

namespace eng {

struct PointerEvent {
  enum class Kind { Down, Move, Up };
  Kind kind = Kind::Move;
  Vec2 position;  // screen pixels, origin top left
};

// One event from outside the game, as it is applied.
struct RawInput {
  enum class Kind {
    PointerDown,
    PointerMove,
    PointerUp,  // position
    KeyDown,
    KeyUp,  // key
    PadDown,
    PadUp,    // code: SDL_GameControllerButton
    PadAxis,  // code: SDL_GameControllerAxis; value: -32768 .. 32767
    FocusOut,
    FocusIn,  // the window lost or regained the keyboard (minimising loses it)
    Resize,   // value x value2: the output's new size in pixels
    Text,     // text: typed (UTF-8), taken while text input is on
  };
  Kind kind = Kind::PointerMove;
  Vec2 position;           // screen pixels, or reference units when `reference` is set
  bool reference = false;  // placed on screen by the reference mapper when applied
  SDL_Keycode key = 0;
  int code = 0;
  int value = 0;
  int value2 = 0;
  int pad = 0;  // which gamepad, in the order they were plugged in: 0 the first, 1 the second (and any later)
  std::string text;

  static RawInput Of(Kind kind) {
    RawInput r;
    r.kind = kind;
    return r;
  }
  static RawInput Pointer(Kind kind, Vec2 at) {
    RawInput r = Of(kind);
    r.position = at;
    return r;
  }
  static RawInput Keyed(Kind kind, SDL_Keycode key) {
    RawInput r = Of(kind);
    r.key = key;
    return r;
  }
  static RawInput Pad(Kind kind, int code, int value = 0, int pad = 0) {
    RawInput r = Of(kind);
    r.code = code;
    r.value = value;
    r.pad = pad;
    return r;
  }
  static RawInput Typed(std::string_view typed) {
    RawInput r = Of(Kind::Text);
    r.text = typed;
    return r;
  }
  static RawInput Size(int width, int height) {
    RawInput r = Of(Kind::Resize);
    r.value = width;
    r.value2 = height;
    return r;
  }
};

class InputSystem : public System {
 public:
  // Hears each outside event just before it is applied and may change it (a recorder rounds positions to
  // what it writes down); returning false drops the event.
  using RawListener = std::function<bool(RawInput&)>;
  // Reference units to screen pixels, for fed events that carry reference positions.
  using ReferenceMapper = std::function<Vec2(Vec2)>;

  // With `pollSdl` the system reads SDL's events itself and opens the game-controller subsystem.
  explicit InputSystem(bool pollSdl);
  ~InputSystem() override;
  InputSystem(const InputSystem&) = delete;
  InputSystem& operator=(const InputSystem&) = delete;

  static InputSystem& Get();
  static InputSystem* TryGet();
  // Starts reading SDL's events (and gamepads) on a system made without: tests that plug in a virtual pad.
  void PollSdl();

  void Frame(Engine& engine) override;

  // Queued for the next frame, in call order. These come from the game itself (keys that steer the
  // pointer) and tests; the listener does not hear them.
  void InjectPointerDown(Vec2 screenPx);
  void InjectPointerMove(Vec2 screenPx);
  void InjectPointerUp();
  void InjectKey(SDL_Keycode key, bool down);
  void InjectQuit();
  // Queued for the next frame like the above, but as outside input: the listener hears it.
  void Feed(const RawInput& event);
  // Takes one SDL event at once (the frame's poll calls this).
  void HandleSdlEvent(const SDL_Event& event);
  void SetRawListener(RawListener listener) { listener_ = std::move(listener); }
  void SetReferenceMapper(ReferenceMapper mapper) { mapper_ = std::move(mapper); }

  bool quitRequested() const { return quit_; }
  Vec2 pointerPosition() const { return pointer_; }
  bool pointerHeld() const { return held_; }
  bool pointerDown() const { return downThisFrame_; }
  bool pointerUp() const { return upThisFrame_; }
  // This frame's pointer events in order, so that a press and release within one frame are both seen.
  const std::vector<PointerEvent>& pointerEvents() const { return events_; }
  Vec2 scrollDelta() const { return scroll_; }

  bool GetKey(SDL_Keycode key) const { return keysHeld_.count(key) != 0; }
  bool GetKeyDown(SDL_Keycode key) const { return keysDown_.count(key) != 0; }
  bool GetKeyUp(SDL_Keycode key) const { return keysUp_.count(key) != 0; }
  // Whether `key` went down this frame while Alt was held, or while any of Alt, Ctrl and the system key was
  // held: at the moment of that press, in the order the frame's events came, so Alt let go before Enter
  // went down does not make Alt+Enter, however slow the frame.
  bool GetKeyDownWithAlt(SDL_Keycode key) const { return keysDownWithAlt_.count(key) != 0; }
  bool GetKeyDownWithModifier(SDL_Keycode key) const { return keysDownWithModifier_.count(key) != 0; }
  // Takes a held key away from the game until it is pressed again: its down this frame and its later up
  // are not seen (Alt+Enter belongs to the window, not to the piece).
  void SwallowKey(SDL_Keycode key);

  // Any gamepad: the buttons of all of them read as one pad's.
  bool GetPadButton(SDL_GameControllerButton b) const { return AnyPad(&PadState::held, b); }
  bool GetPadButtonDown(SDL_GameControllerButton b) const { return AnyPad(&PadState::down, b); }
  bool GetPadButtonUp(SDL_GameControllerButton b) const { return AnyPad(&PadState::up, b); }
  // -1 .. 1 (triggers 0 .. 1): the first pad's, unless only a later one has the stick off its rest.
  float GetPadAxis(SDL_GameControllerAxis axis) const;
  // One gamepad, for two people with a pad each: `pad` 0 is the first plugged in, 1 the second (and any
  // later); others read as nothing pressed.
  static constexpr int kPads = 2;
  bool GetPadButton(SDL_GameControllerButton b, int pad) const { return OnePad(&PadState::held, b, pad); }
  bool GetPadButtonDown(SDL_GameControllerButton b, int pad) const { return OnePad(&PadState::down, b, pad); }
  bool GetPadButtonUp(SDL_GameControllerButton b, int pad) const { return OnePad(&PadState::up, b, pad); }
  float GetPadAxis(SDL_GameControllerAxis axis, int pad) const;
  int padsConnected() const { return static_cast<int>(pads_.size()); }

  // Whether the player is finding their way through the interface with keys or a pad rather than the pointer
  // (the interface focus shows then). Kept here because it outlives scenes.
  bool navigatingByKeys() const { return navigatingByKeys_; }
  void SetNavigatingByKeys(bool on) { navigatingByKeys_ = on; }

  // Text typed this frame (UTF-8), while text input is on: SDL's text input, which knows the keyboard's
  // layout. Only a window types; it is not recorded.
  const std::string& typedText() const { return typed_; }
  void StartTextInput();
  void StopTextInput();

  bool focused() const { return focused_; }
  // The window lost the keyboard (or was minimised) in this frame.
  bool focusLost() const { return focusLostThisFrame_; }

 private:
  struct Queued {
    bool outside = false;
    bool quit = false;
    RawInput raw;
  };
  static int PadIndex(int button) { return button >= 0 && button < SDL_CONTROLLER_BUTTON_MAX ? button : -1; }
  struct PadState {
    std::array<bool, SDL_CONTROLLER_BUTTON_MAX> held{}, down{}, up{};
    std::array<int, SDL_CONTROLLER_AXIS_MAX> axes{};
  };
  using Buttons = std::array<bool, SDL_CONTROLLER_BUTTON_MAX> PadState::*;
  bool OnePad(Buttons which, int button, int pad) const {
    return pad >= 0 && pad < kPads && PadIndex(button) >= 0 && (padStates_[pad].*which)[PadIndex(button)];
  }
  bool AnyPad(Buttons which, int button) const {
    for (int p = 0; p < kPads; ++p) {
      if (OnePad(which, button, p)) return true;
    }
    return false;
  }
  // The place of an open pad among the pads (0 or 1) for its events.
  int PadSlot(SDL_JoystickID id) const;
  void Apply(RawInput raw, bool outside);
  void PointerDownAt(Vec2 p);
  void PointerMoveTo(Vec2 p);
  void PointerUpAt(Vec2 p);
  void Key(SDL_Keycode key, bool down);
  void PadButton(int button, bool down, int pad);
  void ReleaseEverything();
  void NoticeOutputSize();
  void OpenPad(int deviceIndex);
  void ClosePad(SDL_JoystickID id);

  bool pollSdl_ = false;
  bool controllerSubsystem_ = false;
  RawListener listener_;
  ReferenceMapper mapper_;
  std::vector<Queued> queue_;
  std::vector<Queued> handling_;  // the frame's injections being handled; trades rooms with queue_
  std::vector<PointerEvent> events_;
  Vec2 pointer_;
  Vec2 scroll_;
  bool held_ = false;
  bool downThisFrame_ = false;
  bool upThisFrame_ = false;
  bool quit_ = false;
  bool fingerActive_ = false;
  SDL_FingerID finger_ = 0;
  int outputWidth_ = 0;  // the last size reported as a Resize
  int outputHeight_ = 0;
  bool focused_ = true;
  bool navigatingByKeys_ = false;
  bool focusLostThisFrame_ = false;
  // A few keys at a time, kept sorted in room made once: a key press during play makes no heap call.
  class KeySet {
   public:
    KeySet() { keys_.reserve(32); }
    std::size_t count(SDL_Keycode k) const { return std::binary_search(keys_.begin(), keys_.end(), k) ? 1 : 0; }
    bool insert(SDL_Keycode k) {
      const auto at = std::lower_bound(keys_.begin(), keys_.end(), k);
      if (at != keys_.end() && *at == k) return false;
      keys_.insert(at, k);
      return true;
    }
    std::size_t erase(SDL_Keycode k) {
      const auto at = std::lower_bound(keys_.begin(), keys_.end(), k);
      if (at == keys_.end() || *at != k) return 0;
      keys_.erase(at);
      return 1;
    }
    void clear() { keys_.clear(); }
    const std::vector<SDL_Keycode>& keys() const { return keys_; }

   private:
    std::vector<SDL_Keycode> keys_;
  };
  KeySet keysHeld_, keysDown_, keysUp_;
  KeySet keysDownWithAlt_, keysDownWithModifier_;
  std::array<PadState, kPads> padStates_{};
  std::vector<SDL_GameController*> pads_;
  std::string typed_;
  bool typing_ = false;
};

void InstallInput(Engine& engine, bool pollSdl);

// Unity-style reads of the input system (harmless without one: nothing is pressed).
namespace Input {
Vec2 pointerPosition();
bool GetPointerDown();
bool GetPointer();
bool GetPointerUp();
bool GetKeyDown(SDL_Keycode key);
bool GetKey(SDL_Keycode key);
bool GetKeyUp(SDL_Keycode key);
Vec2 scrollDelta();
}  // namespace Input

}  // namespace eng
