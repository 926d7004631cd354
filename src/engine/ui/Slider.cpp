/*
 * Turns pointer positions into a value, and the value into anchors for the fill and the handle. A
 * press or drag is measured as a fraction of the track, mapped onto the value range, clamped and
 * stored; the stored value then becomes a fraction again to place both rectangles. Listeners run
 * last, once the visuals match. Writing the bounds or the direction directly moves nothing until
 * UpdateVisuals runs again.
 */
#include "engine/ui/Slider.hpp"

#include <cmath>

#include "engine/ui/RectTransform.hpp"

namespace eng {

float Slider::Clamped(float v) const {
  // The bounds may come in either order: 10 and 0 still clamp to 0..10.
  const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  v = Clamp(v, lo, hi);
  if (wholeNumbers) v = std::nearbyint(v);
  return v;
}

void Slider::SetValue(float v) {
  const float c = Clamped(v);
  // Compared after rounding, so with wholeNumbers a drag from 2.1 to 2.4 stays at 2 and notifies
  // nobody.
  if (c == value_) return;
  value_ = c;
  UpdateVisuals();
  onValueChanged.Invoke(value_);
}

void Slider::SetValueWithoutNotify(float v) {
  value_ = Clamped(v);
  UpdateVisuals();
}

float Slider::normalizedValue() const {
  // Equal bounds would divide by zero.
  if (maxValue == minValue) return 0.0f;
  return Clamp01((value_ - minValue) / (maxValue - minValue));
}

void Slider::SetNormalizedValue(float t) { SetValue(Lerp(minValue, maxValue, Clamp01(t))); }

void Slider::UpdateVisuals() {
  const float t = normalizedValue();
  const int axis = horizontal() ? 0 : 1;
  auto set = [axis](Vec2& v, float x) { (axis == 0 ? v.x : v.y) = x; };
  if (fillRect) {
    // Only the sliding axis is written. Reversed, t = 0.25 fills from 0.75 to 1.
    if (reversed()) {
      set(fillRect->anchorMin, 1.0f - t);
      set(fillRect->anchorMax, 1.0f);
    } else {
      set(fillRect->anchorMin, 0.0f);
      set(fillRect->anchorMax, t);
    }
  }
  if (handleRect) {
    const float at = reversed() ? 1.0f - t : t;
    set(handleRect->anchorMin, at);
    set(handleRect->anchorMax, at);
  }
}

float Slider::TrackFraction(Vec2 screenPx) const {
  const RectTransform* track = nullptr;
  if (handleRect && handleRect->gameObject().parent()) {
    track = handleRect->gameObject().parent()->GetComponent<RectTransform>();
  }
  if (!track && fillRect && fillRect->gameObject().parent()) {
    track = fillRect->gameObject().parent()->GetComponent<RectTransform>();
  }
  if (!track) track = GetComponent<RectTransform>();
  if (!track) return normalizedValue();
  const Rect r = track->rect();
  const Vec2 local = track->ScreenToLocal(screenPx);
  // The rectangle is relative to its pivot: with x = -200 and width 400, local x 100 gives 0.75.
  // The result may leave 0..1; SetNormalizedValue clamps it.
  float f = horizontal() ? (r.width > 0.0f ? (local.x - r.x) / r.width : 0.0f)
                         : (r.height > 0.0f ? (local.y - r.y) / r.height : 0.0f);
  if (reversed()) f = 1.0f - f;
  return f;
}

void Slider::OnPointerDown(const PointerEventData& e) {
  if (!interactable) return;
  grip_ = 0.0f;
  if (handleRect && handleRect->ContainsScreenPoint(e.position)) {
    // Value at 0.50, pointer at 0.53: the grip is -0.03, so dragging to 0.63 gives 0.60.
    grip_ = normalizedValue() - TrackFraction(e.position);
    return;  // taking the handle does not move it
  }
  SetNormalizedValue(TrackFraction(e.position));
}

void Slider::OnDrag(const PointerEventData& e) {
  if (!interactable) return;
  SetNormalizedValue(TrackFraction(e.position) + grip_);
}

}  // namespace eng
