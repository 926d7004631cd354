/*
 * Turns pointer callbacks into clicks, held reports and a pressed look. The callbacks record
 * pressed_ and over_; ReportHeld joins these with interactable and fires onPressedChanged when the
 * result changes. Update moves shown_ towards 0 or 1 by frame time, and ApplyLook writes the eased
 * value to the graphic's tint and the rectangle's scale.
 */
#include "engine/ui/Button.hpp"

#include <algorithm>

#include "engine/core/Time.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/RectTransform.hpp"

namespace eng {

Graphic* Button::Target() const { return targetGraphic ? targetGraphic : GetComponent<Graphic>(); }

bool Button::Click() {
  if (!isActiveAndEnabled() || !interactable) return false;
  onClick.Invoke();
  return true;
}

void Button::OnPointerDown(const PointerEventData&) {
  pressed_ = true;
  ReportHeld();
}

void Button::OnPointerUp(const PointerEventData&) {
  pressed_ = false;
  ReportHeld();
}

void Button::OnPressedHover(bool over) {
  over_ = over;
  ReportHeld();
}

void Button::ReportHeld() {
  const bool held = interactable && pressed_ && over_;
  if (held == held_) return;
  // Stored before the listeners run, so a listener that causes another report compares against the
  // new value.
  held_ = held;
  onPressedChanged.Invoke(held);
}

void Button::OnPointerClick(const PointerEventData&) {
  if (interactable) onClick.Invoke();
}

void Button::OnEnable() {
  pressed_ = over_ = held_ = false;
  shown_ = 0.0f;
  ApplyLook(1.0f);
}

void Button::OnDisable() {
  // No report here: whoever follows the press puts its own look back when hidden.
  pressed_ = over_ = held_ = false;
  shown_ = 0.0f;
  if (Graphic* g = Target()) g->transitionTint = Color::White();
  if (auto* rt = GetComponent<RectTransform>()) rt->feedbackScale = 1.0f;
}

void Button::Update() {
  ReportHeld();  // it may have stopped being interactable while held
  ApplyLook(fadeDuration > 0.0f ? Time::unscaledDeltaTime() / fadeDuration : 1.0f);
}

void Button::ApplyLook(float step) {
  const bool held = pressedLook && interactable && pressed_ && over_;
  const float goal = held ? 1.0f : 0.0f;
  // Clamped at the goal, so a long frame cannot overshoot: 0.02 s of a 0.08 s fade adds 0.25, and
  // a shown_ of 0.25 eases to about 0.156.
  shown_ = goal > shown_ ? std::min(goal, shown_ + step) : std::max(goal, shown_ - step);
  const float eased = shown_ * shown_ * (3.0f - 2.0f * shown_);
  if (Graphic* g = Target()) g->transitionTint = interactable ? Lerp(normalColor, pressedColor, eased) : disabledColor;
  if (auto* rt = GetComponent<RectTransform>()) rt->feedbackScale = Lerp(1.0f, pressedScale, eased);
}

}  // namespace eng
