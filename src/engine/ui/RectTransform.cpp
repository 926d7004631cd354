/*
 * Works out where interface rectangles lie by walking from an object up to its root canvas and
 * composing placements on the way back down. A placement pairs a pivot-relative rectangle with the
 * map from that space to the canvas. The screen queries put CanvasToScreen in front of that map,
 * or invert the result to go the other way. Nothing is cached here, so each query walks the
 * parents again.
 */
#include "engine/ui/RectTransform.hpp"

#include <algorithm>

#include "engine/ui/Canvas.hpp"
#include "engine/ui/UiSpace.hpp"

namespace eng {

UiPlacement RootCanvasPlacement() {
  // Own space is pivot-relative; a root canvas's pivot is the centre of the reference area.
  return {Affine::Translate({ui::kReferenceWidth * 0.5f, ui::kReferenceHeight * 0.5f}),
          Rect{-ui::kReferenceWidth * 0.5f, -ui::kReferenceHeight * 0.5f, ui::kReferenceWidth, ui::kReferenceHeight}};
}

// A root canvas ends the walk whatever its parents are, and so does running out of parents. An
// object without a RectTransform passes its parent's placement through unchanged.
UiPlacement PlacementOf(const GameObject& object, bool withFeedback) {
  RectTransform* rt = nullptr;
  for (const auto& c : object.components()) {
    if (auto* canvas = dynamic_cast<Canvas*>(c.get()); canvas && canvas->isRootCanvas()) return RootCanvasPlacement();
    if (!rt) rt = dynamic_cast<RectTransform*>(c.get());
  }
  const UiPlacement parent = object.parent() ? PlacementOf(*object.parent(), withFeedback) : RootCanvasPlacement();
  return rt ? rt->PlaceIn(parent, withFeedback) : parent;
}

UiPlacement RectTransform::PlaceIn(const UiPlacement& parent, bool withFeedback) const {
  const Rect& pr = parent.rect;
  const Vec2 aMin{pr.x + anchorMin.x * pr.width, pr.y + anchorMin.y * pr.height};
  const Vec2 aMax{pr.x + anchorMax.x * pr.width, pr.y + anchorMax.y * pr.height};
  const Vec2 span = aMax - aMin;
  const Vec2 size = span + sizeDelta;
  const Vec2 pivotAt{aMin.x + span.x * pivot.x + anchoredPosition.x, aMin.y + span.y * pivot.y + anchoredPosition.y};
  const Transform& t = transform();
  Vec2 scale = t.localScale();
  if (withFeedback) scale *= feedbackScale;
  UiPlacement out;
  out.rect = Rect{-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
  // Read from the right: scale, then rotate, both about the pivot at the origin, then move the
  // pivot to its place in the parent.
  out.toCanvas =
      parent.toCanvas * Affine::Translate(pivotAt) * Affine::Rotate(t.localRotation()) * Affine::Scale(scale);
  return out;
}

// Button feedback scaling is left out, so the queries below, hit tests included, don't shift while
// it plays.
UiPlacement RectTransform::Placement() const { return PlacementOf(gameObject(), false); }

void RectTransform::Stretch(Vec2 insetMin, Vec2 insetMax) {
  anchorMin = {0.0f, 0.0f};
  anchorMax = {1.0f, 1.0f};
  // In a parent 100 wide, insets of 10 and 20 give offsets 10 and -20, so sizeDelta is -30 and the
  // width 70.
  SetOffsets(insetMin, -insetMax);
}

void RectTransform::SetOffsets(Vec2 min, Vec2 max) {
  sizeDelta = max - min;
  // Uses the pivot as it is now, so set the pivot first; changing it later moves the edges unless
  // sizeDelta is zero.
  anchoredPosition = min + Vec2{sizeDelta.x * pivot.x, sizeDelta.y * pivot.y};
}

Rect RectTransform::ReferenceRect() const {
  const UiPlacement p = Placement();
  const Rect& r = p.rect;
  const Vec2 corners[4] = {p.toCanvas.Apply({r.x, r.y}), p.toCanvas.Apply({r.x + r.width, r.y}),
                           p.toCanvas.Apply({r.x, r.y + r.height}), p.toCanvas.Apply({r.x + r.width, r.y + r.height})};
  // Rotation or a negative scale can make any corner the outermost, so all four are compared.
  float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
  for (const Vec2& c : corners) {
    x0 = std::min(x0, c.x);
    x1 = std::max(x1, c.x);
    y0 = std::min(y0, c.y);
    y1 = std::max(y1, c.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

Affine RectTransform::LocalToScreen() const { return ui::CanvasToScreen() * Placement().toCanvas; }

Vec2 RectTransform::ScreenCenter() const {
  const UiPlacement p = Placement();
  return (ui::CanvasToScreen() * p.toCanvas).Apply({p.rect.x + p.rect.width * 0.5f, p.rect.y + p.rect.height * 0.5f});
}

Vec2 RectTransform::ScreenToLocal(Vec2 screenPx) const { return LocalToScreen().Inverse().Apply(screenPx); }

bool RectTransform::ContainsScreenPoint(Vec2 screenPx) const {
  const UiPlacement p = Placement();
  // Testing in own space follows the turned rectangle itself rather than its upright bounds.
  return p.rect.Contains((ui::CanvasToScreen() * p.toCanvas).Inverse().Apply(screenPx));
}

}  // namespace eng
