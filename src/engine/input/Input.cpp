/*
 * Turns SDL events, queued injections and fed events into the state a frame's readers see:
 * pointer, keys, pad buttons, axes, focus and typed text. Frame clears what belongs to one frame,
 * reports a changed output size, works off the queue and then polls SDL. HandleSdlEvent and the
 * queue meet in Apply, which filters and maps an event and offers outside ones to the listener
 * before changing state. A repeated press gives no second down, because presses are checked
 * against what is held. Held state outlives the frame until something such as a release or a lost
 * focus ends it.
 */
#include "engine/input/Input.hpp"

#include <algorithm>
#include <stdexcept>

#include "engine/core/Log.hpp"
#include "engine/render/Renderer.hpp"

namespace eng {

namespace {

// Mouse events come in window units, which may differ from output pixels: with a scale of 2, a
// click at (100, 50) lands at (200, 100). Without a renderer the scale stays 1.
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

InputSystem::InputSystem(bool pollSdl) {
  if (pollSdl) PollSdl();
}

void InputSystem::PollSdl() {
  // A second call must do nothing: SDL counts subsystem starts, and the destructor gives back just
  // one.
  if (pollSdl_) return;
  pollSdl_ = true;
  // Pads that are already plugged in arrive as "added" events on the first poll, like later ones.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
    controllerSubsystem_ = true;
  } else {
    Log::Warn("no gamepads: {}", SDL_GetError());
  }
}

InputSystem::~InputSystem() {
  for (SDL_GameController* pad : pads_) SDL_GameControllerClose(pad);
  if (controllerSubsystem_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void InputSystem::Frame(Engine&) {
  // Only the marks of the last frame go here. keysHeld_, held_, each pad's held array and its axes
  // stay, because a key kept down sends no new press.
  events_.clear();
  keysDown_.clear();
  keysUp_.clear();
  keysDownWithAlt_.clear();
  keysDownWithModifier_.clear();
  for (PadState& pad : padStates_) {
    pad.down.fill(false);
    pad.up.fill(false);
  }
  downThisFrame_ = upThisFrame_ = false;
  focusLostThisFrame_ = false;
  scroll_ = {};
  typed_.clear();

  // A window may change size between frames (fullscreen, the renderer's own look at it); that counts as
  // input from outside, before anything else of this frame, so a replay resizes at the same moment.
  NoticeOutputSize();
  std::vector<Queued>& queued = handling_;  // injections while handling go to the next frame
  queued.clear();
  // queue_ gets the emptied vector, so an InjectKey or Feed called from the listener appends there
  // without disturbing the loop below, and both vectors keep their capacity.
  queued.swap(queue_);
  for (const Queued& q : queued) {
    // A quit entry's raw is only a filler; applying it would move the pointer.
    if (q.quit) {
      quit_ = true;
    } else {
      Apply(q.raw, q.outside);
    }
  }
  if (pollSdl_) {
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) HandleSdlEvent(ev);
  }
}

void InputSystem::InjectPointerDown(Vec2 p) {
  queue_.push_back({false, false, RawInput::Pointer(RawInput::Kind::PointerDown, p)});
}
void InputSystem::InjectPointerMove(Vec2 p) {
  queue_.push_back({false, false, RawInput::Pointer(RawInput::Kind::PointerMove, p)});
}
void InputSystem::InjectPointerUp() { queue_.push_back({false, false, RawInput::Of(RawInput::Kind::PointerUp)}); }
void InputSystem::InjectKey(SDL_Keycode key, bool down) {
  queue_.push_back({false, false, RawInput::Keyed(down ? RawInput::Kind::KeyDown : RawInput::Kind::KeyUp, key)});
}
void InputSystem::InjectQuit() { queue_.push_back({false, true, RawInput::Of(RawInput::Kind::PointerMove)}); }
void InputSystem::Feed(const RawInput& event) { queue_.push_back({true, false, event}); }

// Takes its own copy because the mapper and the listener change it. The order matters: a repeated
// focus change is dropped before the listener hears it, and reference positions are mapped first,
// so the listener gets the mapped ones.
void InputSystem::Apply(RawInput raw, bool outside) {
  // Focus only changes once; a minimised window has usually lost the keyboard already.
  if ((raw.kind == RawInput::Kind::FocusOut && !focused_) || (raw.kind == RawInput::Kind::FocusIn && focused_)) return;
  if (raw.reference) {
    if (mapper_) raw.position = mapper_(raw.position);
    raw.reference = false;
  }
  if (outside && listener_ && !listener_(raw)) return;
  switch (raw.kind) {
    case RawInput::Kind::PointerDown:
      PointerDownAt(raw.position);
      break;
    case RawInput::Kind::PointerMove:
      PointerMoveTo(raw.position);
      break;
    // A release where the pointer is: the window's release moves it there first.
    case RawInput::Kind::PointerUp:
      PointerUpAt(pointer_);
      break;
    case RawInput::Kind::KeyDown:
      Key(raw.key, true);
      break;
    case RawInput::Kind::KeyUp:
      Key(raw.key, false);
      break;
    case RawInput::Kind::PadDown:
      PadButton(raw.code, true, raw.pad);
      break;
    case RawInput::Kind::PadUp:
      PadButton(raw.code, false, raw.pad);
      break;
    case RawInput::Kind::PadAxis:
      // The ranges are checked because code and pad index arrays and a fed event may carry other
      // numbers. The clamp keeps the value within what SDL reports, so 40000 is stored as 32767.
      if (raw.code >= 0 && raw.code < SDL_CONTROLLER_AXIS_MAX && raw.pad >= 0 && raw.pad < kPads)
        padStates_[raw.pad].axes[raw.code] = std::clamp(raw.value, -32768, 32767);
      break;
    case RawInput::Kind::FocusOut:
      focused_ = false;
      focusLostThisFrame_ = true;
      // The listener does not hear these releases: a replay that feeds the FocusOut gets them
      // again from this same call.
      ReleaseEverything();
      break;
    case RawInput::Kind::FocusIn:
      focused_ = true;
      break;
    case RawInput::Kind::Resize:
      // The window has its new size already; a replay gives the offscreen picture the recorded one.
      if (Renderer* r = Renderer::TryGet(); r && r->headless() && raw.value > 0 && raw.value2 > 0 &&
                                            (r->width() != raw.value || r->height() != raw.value2)) {
        r->Resize(raw.value, raw.value2);
      }
      break;
    case RawInput::Kind::Text:
      if (typing_) typed_ += raw.text;
      break;
  }
}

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
  // A release elsewhere gives Move and then Up: pressed at (10, 10) and released at (30, 10), the
  // events read Down, Move to (30, 10), Up at (30, 10).
  PointerMoveTo(p);
  held_ = false;
  upThisFrame_ = true;
  events_.push_back({PointerEvent::Kind::Up, p});
}

void InputSystem::Key(SDL_Keycode key, bool down) {
  if (down) {
    if (keysHeld_.insert(key)) {
      keysDown_.insert(key);
      // Asked after the insert, so pressing Alt itself counts as with Alt. The mark is fixed at
      // this moment: Alt down, Enter down, Alt up in one frame still marks Enter, while Alt down,
      // Alt up, Enter down does not.
      const bool alt = keysHeld_.count(SDLK_LALT) != 0 || keysHeld_.count(SDLK_RALT) != 0;
      if (alt) keysDownWithAlt_.insert(key);
      if (alt || keysHeld_.count(SDLK_LCTRL) != 0 || keysHeld_.count(SDLK_RCTRL) != 0 ||
          keysHeld_.count(SDLK_LGUI) != 0 || keysHeld_.count(SDLK_RGUI) != 0) {
        keysDownWithModifier_.insert(key);
      }
    }
  } else if (keysHeld_.erase(key) != 0) {
    keysUp_.insert(key);
  }
}

void InputSystem::NoticeOutputSize() {
  const Renderer* r = Renderer::TryGet();
  // A headless renderer is left out because it takes its size from Resize events in Apply;
  // reporting that back would echo them to the listener. The stored size starts at 0 x 0, so a
  // window's first size is reported too, and a second call with the same size does nothing.
  if (!r || r->headless() || (r->width() == outputWidth_ && r->height() == outputHeight_)) return;
  outputWidth_ = r->width();
  outputHeight_ = r->height();
  Apply(RawInput::Size(outputWidth_, outputHeight_), true);
}

void InputSystem::PadButton(int button, bool down, int pad) {
  const int i = PadIndex(button);
  if (i < 0 || pad < 0 || pad >= kPads) return;
  PadState& s = padStates_[pad];
  if (down && !s.held[i]) {
    s.held[i] = s.down[i] = true;
  } else if (!down && s.held[i]) {
    s.held[i] = false;
    s.up[i] = true;
  }
}

float InputSystem::GetPadAxis(SDL_GameControllerAxis axis, int pad) const {
  if (axis < 0 || axis >= SDL_CONTROLLER_AXIS_MAX || pad < 0 || pad >= kPads) return 0.0f;
  // The negative end reaches one step further than the positive: -32768 / 32767 is just below -1
  // and is raised to -1, while 32767 gives 1.
  return std::max(-1.0f, static_cast<float>(padStates_[pad].axes[axis]) / 32767.0f);
}

float InputSystem::GetPadAxis(SDL_GameControllerAxis axis) const {
  for (int p = 0; p < kPads; ++p) {
    if (const float v = GetPadAxis(axis, p); v != 0.0f) return v;
  }
  return 0.0f;
}

int InputSystem::PadSlot(SDL_JoystickID id) const {
  for (std::size_t i = 0; i < pads_.size(); ++i) {
    if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pads_[i])) == id) {
      // Later pads share the last slot: the third pad has index 2, and min(2, 1) gives slot 1.
      return std::min(static_cast<int>(i), kPads - 1);
    }
  }
  return 0;
}

void InputSystem::StartTextInput() {
  if (typing_) return;
  typing_ = true;
  // typing_ alone makes Apply take text, so fed text works without a window; SDL is told only when
  // its events are polled.
  if (pollSdl_) SDL_StartTextInput();
}

void InputSystem::StopTextInput() {
  if (!typing_) return;
  typing_ = false;
  if (pollSdl_) SDL_StopTextInput();
}

void InputSystem::SwallowKey(SDL_Keycode key) {
  // With the key out of keysHeld_, its later release finds nothing to erase and makes no up mark.
  keysHeld_.erase(key);
  keysDown_.erase(key);
  keysUp_.erase(key);  // a press and release within the frame: its release is taken too
  keysDownWithAlt_.erase(key);
  keysDownWithModifier_.erase(key);
}

void InputSystem::ReleaseEverything() {
  // A release outside the window would otherwise leave the pointer, keys and buttons stuck down.
  fingerActive_ = false;
  PointerUpAt(pointer_);
  // Key erases from keysHeld_, so the loop walks a copy.
  for (SDL_Keycode k : std::vector<SDL_Keycode>(keysHeld_.keys())) Key(k, false);
  for (int p = 0; p < kPads; ++p) {
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) PadButton(b, false, p);
    padStates_[p].axes.fill(0);
  }
}

void InputSystem::OpenPad(int deviceIndex) {
  SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
  if (!pad) {
    Log::Warn("a gamepad was plugged in but cannot be opened: {}", SDL_GetError());
    return;
  }
  // The pad is known by its instance id, since device indexes shift as pads come and go.
  const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
  for (SDL_GameController* open : pads_) {
    if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(open)) == id) {
      SDL_GameControllerClose(pad);  // already ours: SDL counts each open
      return;
    }
  }
  pads_.push_back(pad);
  const char* name = SDL_GameControllerName(pad);
  Log::Debug("gamepad connected: {}", name ? name : "unnamed");
}

void InputSystem::ClosePad(SDL_JoystickID id) {
  const auto it = std::find_if(pads_.begin(), pads_.end(), [id](SDL_GameController* pad) {
    return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) == id;
  });
  if (it == pads_.end()) return;
  SDL_GameControllerClose(*it);
  // Later pads move up one place here, so PadSlot may give them another slot from now on; a button
  // left held under the old slot could stay stuck.
  pads_.erase(it);
  Log::Debug("gamepad disconnected");
  // What the pads held is let go, as outside events, so a replay lets go at the same moment: the unplugged
  // pad's, and the others' too, as they move up a place.
  for (int slot = 0; slot < kPads; ++slot) {
    const PadState& s = padStates_[slot];
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) {
      if (s.held[b]) Apply(RawInput::Pad(RawInput::Kind::PadUp, b, 0, slot), true);
    }
    for (int a = 0; a < SDL_CONTROLLER_AXIS_MAX; ++a) {
      if (s.axes[a] != 0) Apply(RawInput::Pad(RawInput::Kind::PadAxis, a, 0, slot), true);
    }
  }
}

void InputSystem::HandleSdlEvent(const SDL_Event& ev) {
  auto pointer = [this](RawInput::Kind kind, Vec2 at) { Apply(RawInput::Pointer(kind, at), true); };
  // Apply takes a release at pointer_ and ignores the event's own position, so a move goes first.
  // Without a held press nothing is sent, as when a lost focus has already let go.
  auto release = [this, &pointer](Vec2 at) {
    if (!held_) return;
    if (at != pointer_) pointer(RawInput::Kind::PointerMove, at);
    pointer(RawInput::Kind::PointerUp, at);
  };
  switch (ev.type) {
    case SDL_QUIT:
      quit_ = true;
      break;
    case SDL_MOUSEBUTTONDOWN:
      // Touches arrive as fingers below; SDL's mouse copies of them would count twice.
      if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT || fingerActive_) break;
      pointer(RawInput::Kind::PointerDown, WindowToOutput(ev.button.x, ev.button.y));
      break;
    case SDL_MOUSEMOTION:
      if (ev.motion.which == SDL_TOUCH_MOUSEID || fingerActive_) break;
      pointer(RawInput::Kind::PointerMove, WindowToOutput(ev.motion.x, ev.motion.y));
      break;
    case SDL_MOUSEBUTTONUP:
      if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT || fingerActive_) break;
      release(WindowToOutput(ev.button.x, ev.button.y));
      break;
    case SDL_MOUSEWHEEL:
      scroll_ += Vec2{ev.wheel.preciseX, ev.wheel.preciseY};
      break;
    case SDL_FINGERDOWN:
      if (fingerActive_ || held_) break;  // one pointer: later fingers are ignored
      fingerActive_ = true;
      finger_ = ev.tfinger.fingerId;
      pointer(RawInput::Kind::PointerDown, TouchToOutput(ev.tfinger.x, ev.tfinger.y));
      break;
    case SDL_FINGERMOTION:
      if (fingerActive_ && ev.tfinger.fingerId == finger_) {
        pointer(RawInput::Kind::PointerMove, TouchToOutput(ev.tfinger.x, ev.tfinger.y));
      }
      break;
    case SDL_FINGERUP:
      if (fingerActive_ && ev.tfinger.fingerId == finger_) {
        fingerActive_ = false;
        release(TouchToOutput(ev.tfinger.x, ev.tfinger.y));
      }
      break;
    case SDL_KEYDOWN:
      // Auto-repeat must stop here: after SwallowKey or a lost focus the key is no longer in
      // keysHeld_, and a repeat would count as a new press.
      if (!ev.key.repeat) Apply(RawInput::Keyed(RawInput::Kind::KeyDown, ev.key.keysym.sym), true);
      break;
    case SDL_KEYUP:
      Apply(RawInput::Keyed(RawInput::Kind::KeyUp, ev.key.keysym.sym), true);
      break;
    case SDL_TEXTINPUT:
      Apply(RawInput::Typed(ev.text.text), true);
      break;
    case SDL_CONTROLLERDEVICEADDED:
      // SDL gives a device index when a pad is added but an instance id when one is removed, hence
      // the different parameters of OpenPad and ClosePad.
      OpenPad(ev.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      ClosePad(ev.cdevice.which);
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      Apply(RawInput::Pad(ev.type == SDL_CONTROLLERBUTTONDOWN ? RawInput::Kind::PadDown : RawInput::Kind::PadUp,
                          ev.cbutton.button, 0, PadSlot(ev.cbutton.which)),
            true);
      break;
    case SDL_CONTROLLERAXISMOTION:
      Apply(RawInput::Pad(RawInput::Kind::PadAxis, ev.caxis.axis, ev.caxis.value, PadSlot(ev.caxis.which)), true);
      break;
    case SDL_WINDOWEVENT:
      switch (ev.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
          // RefreshSize goes first because NoticeOutputSize compares the renderer's own size. When
          // SDL sends both events for one change, the second finds the size already stored and
          // reports nothing.
          if (Renderer* r = Renderer::TryGet()) r->RefreshSize();
          NoticeOutputSize();
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED:
          Apply(RawInput::Of(RawInput::Kind::FocusOut), true);
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          Apply(RawInput::Of(RawInput::Kind::FocusIn), true);
          break;
        default:
          break;
      }
      break;
    default:
      break;
  }
}

void InstallInput(Engine& engine, bool pollSdl) { engine.AddSystem<InputSystem>(Phase::Input, pollSdl); }

namespace Input {
// These reads look the system up on each call, so they can be used before it is installed.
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
