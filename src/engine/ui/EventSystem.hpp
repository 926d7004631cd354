#pragma once
// Routes the pointer to the interface: a press goes to the top-most raycast target under it (later canvases
// over earlier ones, later objects in the hierarchy over earlier ones) and from there to the nearest
// UiBehaviour at or above it that is interactable; moves while pressed drag it; a release clicks it when the
// pointer is still over it. Runs in the input phase, after the input system.

#include <cstdint>
#include <vector>

#include "engine/core/Engine.hpp"
#include "engine/core/Object.hpp"
#include "engine/input/Input.hpp"

namespace eng {

class Graphic;

struct PointerEventData {
  Vec2 position;       // screen pixels
  Vec2 pressPosition;  // where the press began
  Vec2 delta;          // since the last event
};

// Anything in the interface that takes pointer events.
class UiBehaviour : public Component {
 public:
  virtual bool IsInteractable() const { return true; }
  virtual void OnPointerDown(const PointerEventData&) {}
  virtual void OnDrag(const PointerEventData&) {}
  virtual void OnPointerUp(const PointerEventData&) {}
  virtual void OnPointerClick(const PointerEventData&) {}
  // While pressed: whether the pointer is over it (for pressed looks).
  virtual void OnPressedHover(bool /*over*/) {}
};

class EventSystem : public System {
 public:
  static EventSystem& Get();
  static EventSystem* TryGet();

  void Frame(Engine& engine) override;
  void OnSceneUnloading(Scene& scene) override;

  // Handles one pointer event at once (the frame's events go through here).
  void Process(const PointerEvent& event);
  // The top-most raycast target under the point, or null.
  static Graphic* Raycast(Vec2 screenPx);
  // The UiBehaviour that a press at the point would reach, or null.
  static UiBehaviour* HandlerAt(Vec2 screenPx);
  // Whether the pointer (or the point) is over a raycast target of the interface.
  static bool IsPointerOverUI();
  static bool IsPointerOverUI(Vec2 screenPx) { return Raycast(screenPx) != nullptr; }
  UiBehaviour* pressed() const { return pressed_.get(); }

 private:
  Weak<UiBehaviour> pressed_;
  PointerEventData data_;
  bool pressedOver_ = false;
  std::vector<PointerEvent> events_;
};

void InstallEventSystem(Engine& engine);

}  // namespace eng
