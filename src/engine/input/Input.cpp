#include "engine/input/Input.hpp"

#include <stdexcept>

#include "engine/render/Renderer.hpp"

namespace eng {

namespace {

Vec2 WindowToOutput(int x, int y) {
  Vec2 scale{1.0f, 1.0f};
  if (const Renderer* r = Renderer::TryGet()) scale = r->WindowToOutputScale();
  return {static_cast<float>(x) * scale.x, static_cast<float>(y) * scale.y};
}

Vec2 TouchToOutput(float nx, float ny) {
  // Touch positions are fractions of the window.
  return {nx * static_cast<float>(Screen::width()), ny * static_cast<float>(Screen::height())};
}

}  // namespace

InputSystem& InputSystem::Get() {
  InputSystem* s = TryGet();
  if (!s) throw std::logic_error("no input system is installed");
  return *s;
}

InputSystem* InputSystem::TryGet() {
  Engine* e = Engine::TryGet();
  return e ? e->GetSystem<InputSystem>() : nullptr;
}

void InputSystem::Frame(Engine&) {
  events_.clear();
  keysDown_.clear();
  keysUp_.clear();
  downThisFrame_ = upThisFrame_ = false;
  scroll_ = {};

  std::vector<Injected>& queued = handling_;  // injections while handling go to the next frame
  queued.clear();
  queued.swap(queue_);
  for (const Injected& in : queued) {
    switch (in.kind) {
      case Injected::Kind::Down: PointerDownAt(in.position); break;
      case Injected::Kind::Move: PointerMoveTo(in.position); break;
      case Injected::Kind::Up: PointerUpAt(pointer_); break;
      case Injected::Kind::Key: Key(in.key, in.down); break;
      case Injected::Kind::Quit: quit_ = true; break;
    }
  }
  if (pollSdl_) {
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) HandleSdlEvent(ev);
  }
}

void InputSystem::InjectPointerDown(Vec2 p) { queue_.push_back({Injected::Kind::Down, p}); }
void InputSystem::InjectPointerMove(Vec2 p) { queue_.push_back({Injected::Kind::Move, p}); }
void InputSystem::InjectPointerUp() { queue_.push_back({Injected::Kind::Up, {}}); }
void InputSystem::InjectKey(SDL_Keycode key, bool down) { queue_.push_back({Injected::Kind::Key, {}, key, down}); }
void InputSystem::InjectQuit() { queue_.push_back({Injected::Kind::Quit, {}}); }

void InputSystem::PointerDownAt(Vec2 p) {
  if (held_) {  // a second press without a release: the pointer just moves
    PointerMoveTo(p);
    return;
  }
  pointer_ = p;
  held_ = true;
  downThisFrame_ = true;
  events_.push_back({PointerEvent::Kind::Down, p});
}

void InputSystem::PointerMoveTo(Vec2 p) {
  if (p == pointer_) return;
  pointer_ = p;
  events_.push_back({PointerEvent::Kind::Move, p});
}

void InputSystem::PointerUpAt(Vec2 p) {
  if (!held_) return;
  PointerMoveTo(p);
  held_ = false;
  upThisFrame_ = true;
  events_.push_back({PointerEvent::Kind::Up, p});
}

void InputSystem::Key(SDL_Keycode key, bool down) {
  if (down) {
    if (keysHeld_.insert(key).second) keysDown_.insert(key);
  } else if (keysHeld_.erase(key) != 0) {
    keysUp_.insert(key);
  }
}

void InputSystem::HandleSdlEvent(const SDL_Event& ev) {
  switch (ev.type) {
    case SDL_QUIT:
      quit_ = true;
      break;
    case SDL_MOUSEBUTTONDOWN:
      // Touches arrive as fingers below; SDL's mouse copies of them would count twice.
      if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT || fingerActive_) break;
      PointerDownAt(WindowToOutput(ev.button.x, ev.button.y));
      break;
    case SDL_MOUSEMOTION:
      if (ev.motion.which == SDL_TOUCH_MOUSEID || fingerActive_) break;
      PointerMoveTo(WindowToOutput(ev.motion.x, ev.motion.y));
      break;
    case SDL_MOUSEBUTTONUP:
      if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT || fingerActive_) break;
      PointerUpAt(WindowToOutput(ev.button.x, ev.button.y));
      break;
    case SDL_MOUSEWHEEL:
      scroll_ += Vec2{ev.wheel.preciseX, ev.wheel.preciseY};
      break;
    case SDL_FINGERDOWN:
      if (fingerActive_ || held_) break;  // one pointer: later fingers are ignored
      fingerActive_ = true;
      finger_ = ev.tfinger.fingerId;
      PointerDownAt(TouchToOutput(ev.tfinger.x, ev.tfinger.y));
      break;
    case SDL_FINGERMOTION:
      if (fingerActive_ && ev.tfinger.fingerId == finger_) PointerMoveTo(TouchToOutput(ev.tfinger.x, ev.tfinger.y));
      break;
    case SDL_FINGERUP:
      if (fingerActive_ && ev.tfinger.fingerId == finger_) {
        fingerActive_ = false;
        PointerUpAt(TouchToOutput(ev.tfinger.x, ev.tfinger.y));
      }
      break;
    case SDL_KEYDOWN:
      if (!ev.key.repeat) Key(ev.key.keysym.sym, true);
      break;
    case SDL_KEYUP:
      Key(ev.key.keysym.sym, false);
      break;
    case SDL_WINDOWEVENT:
      if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || ev.window.event == SDL_WINDOWEVENT_RESIZED) {
        if (Renderer* r = Renderer::TryGet()) r->RefreshSize();
      } else if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        // A release outside the window would otherwise leave the pointer and keys stuck down.
        fingerActive_ = false;
        PointerUpAt(pointer_);
        for (SDL_Keycode k : std::set<SDL_Keycode>(keysHeld_)) Key(k, false);
      }
      break;
    default:
      break;
  }
}

void InstallInput(Engine& engine, bool pollSdl) { engine.AddSystem<InputSystem>(Phase::Input, pollSdl); }

namespace Input {
Vec2 pointerPosition() {
  const InputSystem* s = InputSystem::TryGet();
  return s ? s->pointerPosition() : Vec2{};
}
bool GetPointerDown() {
  const InputSystem* s = InputSystem::TryGet();
  return s && s->pointerDown();
}
bool GetPointer() {
  const InputSystem* s = InputSystem::TryGet();
  return s && s->pointerHeld();
}
bool GetPointerUp() {
  const InputSystem* s = InputSystem::TryGet();
  return s && s->pointerUp();
}
bool GetKeyDown(SDL_Keycode key) {
  const InputSystem* s = InputSystem::TryGet();
  return s && s->GetKeyDown(key);
}
bool GetKey(SDL_Keycode key) {
  const InputSystem* s = InputSystem::TryGet();
  return s && s->GetKey(key);
}
bool GetKeyUp(SDL_Keycode key) {
  const InputSystem* s = InputSystem::TryGet();
  return s && s->GetKeyUp(key);
}
Vec2 scrollDelta() {
  const InputSystem* s = InputSystem::TryGet();
  return s ? s->scrollDelta() : Vec2{};
}
}  // namespace Input

}  // namespace eng
