/*
 * Turns the frame's pointer events into calls on one interface behaviour. Raycast finds the
 * topmost graphic under the point, HandlerAt climbs from it to the behaviour that takes the press,
 * and Process keeps that behaviour in pressed_ from Down to Up. Moves and the release go to it
 * wherever the pointer is, and a click follows when the release is still over it.
 */
#include "engine/ui/EventSystem.hpp"

#include <stdexcept>
#include <vector>

#include "engine/ui/Canvas.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/UiSpace.hpp"

namespace eng {

EventSystem& EventSystem::Get() {
  EventSystem* s = TryGet();
  if (!s) throw std::logic_error("no event system is installed");
  return *s;
}

EventSystem* EventSystem::TryGet() {
  Engine* e = Engine::TryGet();
  return e ? e->GetSystem<EventSystem>() : nullptr;
}

void EventSystem::Frame(Engine&) {
  const InputSystem* input = InputSystem::TryGet();
  if (!input) return;
  events_ = input->pointerEvents();  // a copy: handling one may inject more; kept for its room
  for (const PointerEvent& ev : events_) Process(ev);
}

void EventSystem::OnSceneUnloading(Scene&) {
  // The pending press is dropped without a call to its target, so a later Up finds nothing to
  // click.
  pressed_.reset();
  pressedOver_ = false;
}

Graphic* EventSystem::Raycast(Vec2 screenPx) {
  // The walk's state in one place, so that the visitor captures a single reference and its std::function
  // needs no heap block; the canvas list keeps its room between calls (one thread).
  struct Hit {
    Vec2 px;
    Affine toScreen;
    Graphic* top = nullptr;
  } hit{screenPx, ui::CanvasToScreen()};
  static std::vector<Canvas*> canvases;
  Canvas::ActiveInDrawOrder(canvases);
  // Back to front: the canvas drawn last is asked first, and a hit there hides the canvases below.
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
    hit.top = nullptr;
    (*it)->Walk(false, [&hit](const UiNode& node) {
      if (!node.graphic->raycastTarget || !node.blocksRaycasts) return;
      if (node.clipped) {
        const SDL_Point p{static_cast<int>(hit.px.x), static_cast<int>(hit.px.y)};
        if (!SDL_PointInRect(&p, &node.clip)) return;
      }
      // Takes the point back into the graphic's own space, so a rotated rectangle is tested by its
      // true shape, not its bounds.
      const Vec2 local = (hit.toScreen * node.placement.toCanvas).Inverse().Apply(hit.px);
      if (node.placement.rect.Contains(local)) hit.top = node.graphic;  // later in the walk draws on top
    });
    if (hit.top) return hit.top;
  }
  return nullptr;
}

namespace {
// Whether a canvas group above the object locks it.
bool GroupsAllow(const GameObject& g) {
  for (const GameObject* o = &g; o; o = o->parent()) {
    if (const auto* grp = o->GetComponent<CanvasGroup>(); grp && grp->enabled() && !grp->interactable) return false;
  }
  return true;
}
}  // namespace

UiBehaviour* EventSystem::HandlerAt(Vec2 screenPx) {
  Graphic* hit = Raycast(screenPx);
  if (!hit) return nullptr;
  for (GameObject* g = &hit->gameObject(); g; g = g->parent()) {
    UiBehaviour* first = nullptr;  // the first active one decides
    g->ForEachComponent<UiBehaviour>([&](UiBehaviour& b) {
      if (!first && b.isActiveAndEnabled()) first = &b;
    });
    // The climb ends at the first object with an active behaviour: a locked one swallows the press
    // instead of passing it to its parents.
    if (first) return (first->IsInteractable() && GroupsAllow(*g)) ? first : nullptr;
  }
  return nullptr;
}

bool EventSystem::IsPointerOverUI() {
  const InputSystem* input = InputSystem::TryGet();
  return input && Raycast(input->pointerPosition()) != nullptr;
}

void EventSystem::Process(const PointerEvent& ev) {
  // Taken before position is overwritten: moving from (100, 50) to (104, 50) gives (4, 0).
  data_.delta = ev.position - data_.position;
  data_.position = ev.position;
  switch (ev.kind) {
    case PointerEvent::Kind::Down: {
      data_.pressPosition = ev.position;
      // A press starts afresh, so the jump from the last known position does not count as
      // movement.
      data_.delta = {};
      UiBehaviour* target = HandlerAt(ev.position);
      pressed_ = target;
      pressedOver_ = target != nullptr;
      if (target) {
        // Hover comes before the press, so a Button sees both flags set, and reports once, in
        // OnPointerDown.
        target->OnPressedHover(true);
        target->OnPointerDown(data_);
      }
      break;
    }
    case PointerEvent::Kind::Move: {
      UiBehaviour* target = pressed_.get();
      if (!target) break;
      const bool over = HandlerAt(ev.position) == target;
      if (over != pressedOver_) {
        pressedOver_ = over;
        target->OnPressedHover(over);
      }
      target->OnDrag(data_);
      break;
    }
    case PointerEvent::Kind::Up: {
      UiBehaviour* target = pressed_.get();
      pressed_.reset();
      if (!target) break;
      // Hit-tested before the callbacks, which may move or hide things.
      const bool over = HandlerAt(ev.position) == target;
      pressedOver_ = false;
      // Ending the hover first makes a Button report its release before it clicks.
      target->OnPressedHover(false);
      target->OnPointerUp(data_);
      // OnPointerUp may have switched the target off, so it is asked again.
      if (over && target->isActiveAndEnabled()) target->OnPointerClick(data_);
      break;
    }
  }
}

void InstallEventSystem(Engine& engine) { engine.AddSystem<EventSystem>(Phase::Input); }

}  // namespace eng
