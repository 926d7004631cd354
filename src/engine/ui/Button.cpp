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

void Button::OnPointerClick(const PointerEventData&) {
  if (interactable) onClick.Invoke();
}

void Button::OnEnable() {
  pressed_ = over_ = false;
  shown_ = 0.0f;
  ApplyLook(1.0f);
}

void Button::OnDisable() {
  pressed_ = over_ = false;
  shown_ = 0.0f;
  if (Graphic* g = Target()) g->transitionTint = Color::White();
  if (auto* rt = GetComponent<RectTransform>()) rt->feedbackScale = 1.0f;
}

void Button::Update() { ApplyLook(fadeDuration > 0.0f ? Time::unscaledDeltaTime() / fadeDuration : 1.0f); }

void Button::ApplyLook(float step) {
  const float goal = (interactable && pressed_ && over_) ? 1.0f : 0.0f;
  shown_ = goal > shown_ ? std::min(goal, shown_ + step) : std::max(goal, shown_ - step);
  const float eased = shown_ * shown_ * (3.0f - 2.0f * shown_);
  if (Graphic* g = Target()) g->transitionTint = interactable ? Lerp(normalColor, pressedColor, eased) : disabledColor;
  if (auto* rt = GetComponent<RectTransform>()) rt->feedbackScale = Lerp(1.0f, pressedScale, eased);
}

}  // namespace eng
