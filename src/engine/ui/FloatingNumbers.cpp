/*
 * Turns a template and a text into a short-lived label on a canvas and animates it until it is put
 * away. Spawn picks the canvas, takes a spare child of it or builds a new one, copies the
 * template's values across and calls Place. Update then adds to the age and calls Place again,
 * which works out position, scale and alpha afresh from it. A spare is a child both inactive and
 * marked parked, so the two must be set together or Spawn will not find it.
 */
#include "engine/ui/FloatingNumbers.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/Time.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"

namespace eng {

namespace {

Vec2 CentreInCanvas(const RectTransform& rt) {
  const UiPlacement p = rt.Placement();
  return p.toCanvas.Apply({p.rect.x + p.rect.width * 0.5f, p.rect.y + p.rect.height * 0.5f});
}

Canvas* FirstRootCanvas(Scene& scene) {
  for (Canvas* c : Canvas::ActiveInDrawOrder()) {
    if (c->isRootCanvas() && &c->scene() == &scene) return c;
  }
  return nullptr;
}

// The anchor's canvas comes first, then the template's own, then the first active root canvas of
// the template's scene; null when none of them exists.
Canvas* CanvasFor(FloatingNumberTemplate& look, RectTransform* anchor) {
  Canvas* canvas = anchor ? Canvas::Of(anchor->gameObject()) : nullptr;
  if (!canvas) canvas = Canvas::Of(look.gameObject());
  if (!canvas) canvas = FirstRootCanvas(look.scene());
  return canvas;
}

}  // namespace

void FloatingNumbers::Prewarm(FloatingNumberTemplate& look, RectTransform* anchor, int count) {
  Canvas* canvas = CanvasFor(look, anchor);
  if (!canvas) return;
  int have = 0;
  for (GameObject* child : canvas->gameObject().children()) {
    // Showing numbers count as well as parked ones: with 3 present and a count of 5, two are
    // added.
    if (child->GetComponent<FloatingNumber>() && !child->destroyRequested()) ++have;
  }
  for (; have < count; ++have) {
    GameObject* go = canvas->scene().CreateObject("FloatingNumber", &canvas->gameObject());
    go->SetActive(false);
    go->AddComponent<RectTransform>();
    go->AddComponent<Text>();
    go->AddComponent<FloatingNumber>()->parked = true;
  }
}

GameObject* FloatingNumbers::Spawn(FloatingNumberTemplate& look, RectTransform* anchor, Vec2 offset, std::string text) {
  Canvas* canvas = CanvasFor(look, anchor);
  if (!canvas) {
    Log::Warn("floating number \"{}\": no canvas to show it on", text);
    return nullptr;
  }
  // Runs before the search for a spare, so the number put away here can be taken again at once. A
  // null anchor matches numbers that have no anchor.
  if (look.onePerAnchor) {
    for (GameObject* child : canvas->gameObject().children()) {
      FloatingNumber* shown = child->activeSelf() ? child->GetComponent<FloatingNumber>() : nullptr;
      if (!shown || shown->parked || shown->look.get() != &look || shown->anchor.get() != anchor) continue;
      shown->parked = true;
      child->SetActive(false);
    }
  }
  GameObject* go = nullptr;
  RectTransform* rt = nullptr;
  Text* label = nullptr;
  FloatingNumber* num = nullptr;
  // A number that has faded is put away on its canvas and shown again here, moved to the end of the
  // canvas's children so that it is still drawn over everything else there.
  for (GameObject* child : canvas->gameObject().children()) {
    if (child->activeSelf() || child->destroyRequested()) continue;
    FloatingNumber* spare = child->GetComponent<FloatingNumber>();
    if (!spare || !spare->parked) continue;
    go = child;
    num = spare;
    rt = go->GetComponent<RectTransform>();
    label = go->GetComponent<Text>();
    break;
  }
  if (go && rt && label) {
    GameObject* parent = &canvas->gameObject();
    // Left until the search loop has ended, since this changes the child list it walks.
    go->SetParent(nullptr);
    go->SetParent(parent);
    num->parked = false;
    num->age = 0.0f;
    go->SetActive(true);
  } else {
    go = canvas->scene().CreateObject("FloatingNumber", &canvas->gameObject());
    rt = go->AddComponent<RectTransform>();
    label = go->AddComponent<Text>();
    num = nullptr;
  }
  rt->sizeDelta = look.size;
  label->text = look.prefix + text;
  label->fontSize = look.fontSize;
  label->bold = look.bold;
  label->color = look.color;
  label->outlineColor = look.outlineColor;
  label->outlineWidth = look.outlineWidth;
  label->shadowColor = look.shadowColor;
  label->shadowOffset = look.shadowOffset;
  label->wrap = false;
  label->raycastTarget = false;  // never in the way of a tap
  if (!num) num = go->AddComponent<FloatingNumber>();
  num->anchor = anchor;
  num->look = &look;
  num->offset = offset;
  num->fixedCentre = anchor ? CentreInCanvas(*anchor) : Vec2{540.0f, 1140.0f};
  num->rise = look.rise;
  // The floor keeps Place from dividing by zero.
  num->duration = std::max(0.05f, look.duration);
  num->popScale = look.popScale;
  num->unscaledTime = look.unscaledTime;
  // Place overwrites the label's alpha as it fades, so the full value is kept here.
  num->baseAlpha = look.color.a;
  // A reused object still has the position and scale of its last showing until this replaces them.
  num->Place();
  return go;
}

void FloatingNumber::Place() {
  auto* rt = GetComponent<RectTransform>();
  GameObject* parent = gameObject().parent();
  if (!rt || !parent) return;
  // Storing the centre each time lets the number finish its rise from the anchor's last place if
  // the anchor goes away.
  if (RectTransform* a = anchor.get()) fixedCentre = CentreInCanvas(*a);
  const float t = Clamp01(age / duration);
  // At half the life this is 1 - 0.125 = 0.875, so a rise of 100 has already covered 87.5.
  const float up = 1.0f - (1.0f - t) * (1.0f - t) * (1.0f - t);  // quick start, gentle stop
  const Vec2 target = fixedCentre + offset + Vec2{0.0f, rise * up};
  // Into the parent's own space, relative to its centre (where the anchors sit).
  const UiPlacement pp = PlacementOf(*parent);
  const Vec2 local = pp.toCanvas.Inverse().Apply(target);
  rt->anchorMin = rt->anchorMax = {0.5f, 0.5f};
  rt->anchoredPosition = local - Vec2{pp.rect.x + pp.rect.width * 0.5f, pp.rect.y + pp.rect.height * 0.5f};

  // Pop in with a small overshoot, hold, then fade over the second half.
  float scale = 1.0f;
  // With popScale 1.3, t = 0.06 gives k = 0.5, eased to 0.75, and a scale of 0.4 + 0.9 * 0.75 =
  // 1.075.
  if (t < 0.12f) {
    const float k = t / 0.12f;
    scale = Lerp(0.4f, popScale, k * (2.0f - k));
  } else if (t < 0.28f) {
    const float k = (t - 0.12f) / 0.16f;
    scale = Lerp(popScale, 1.0f, k * k * (3.0f - 2.0f * k));
  }
  transform().SetLocalScale(scale);
  if (auto* label = GetComponent<Text>()) {
    // At t = 0.75 the squared term is 0.25, leaving three quarters of baseAlpha; at t = 1 nothing
    // is left.
    const float fade = t < 0.5f ? 1.0f : 1.0f - ((t - 0.5f) / 0.5f) * ((t - 0.5f) / 0.5f);
    label->color.a = baseAlpha * Clamp01(fade);
  }
}

void FloatingNumber::Update() {
  age += unscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime();
  Place();
  if (age >= duration) {
    parked = true;
    gameObject().SetActive(false);
  }
}

}  // namespace eng
