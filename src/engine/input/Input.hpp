#pragma once
// Pointer, keys and window events. One pointer: the left mouse button or the first finger down (touches
// are mapped to output pixels). Windowed, SDL's events are polled at the start of each frame; headless runs
// and tests inject events, which arrive at the start of the next frame. "Down" and "up" are true for the
// frame in which the event arrived.

#include <cstdint>
#include <set>
#include <vector>

#include <SDL.h>

#include "engine/core/Engine.hpp"
#include "engine/core/Math.hpp"

namespace eng {

struct PointerEvent {
  enum class Kind { Down, Move, Up };
  Kind kind = Kind::Move;
  Vec2 position;  // screen pixels, origin top left
};

class InputSystem : public System {
 public:
  explicit InputSystem(bool pollSdl) : pollSdl_(pollSdl) {}

  static InputSystem& Get();
  static InputSystem* TryGet();

  void Frame(Engine& engine) override;

  // Queued for the next frame, in call order.
  void InjectPointerDown(Vec2 screenPx);
  void InjectPointerMove(Vec2 screenPx);
  void InjectPointerUp();
  void InjectKey(SDL_Keycode key, bool down);
  void InjectQuit();
  // Takes one SDL event at once (the frame's poll calls this).
  void HandleSdlEvent(const SDL_Event& event);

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

 private:
  struct Injected {
    enum class Kind { Down, Move, Up, Key, Quit } kind;
    Vec2 position;
    SDL_Keycode key = 0;
    bool down = false;
  };
  void PointerDownAt(Vec2 p);
  void PointerMoveTo(Vec2 p);
  void PointerUpAt(Vec2 p);
  void Key(SDL_Keycode key, bool down);

  bool pollSdl_;
  std::vector<Injected> queue_;
  std::vector<Injected> handling_;  // the frame's injections being handled; trades rooms with queue_
  std::vector<PointerEvent> events_;
  Vec2 pointer_;
  Vec2 scroll_;
  bool held_ = false;
  bool downThisFrame_ = false;
  bool upThisFrame_ = false;
  bool quit_ = false;
  bool fingerActive_ = false;
  SDL_FingerID finger_ = 0;
  std::set<SDL_Keycode> keysHeld_, keysDown_, keysUp_;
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
