#pragma once
// A slider: a fill that grows with the value and a handle that sits at it. Pressing anywhere on it jumps the
// value there (pressing the handle keeps the grip where it was taken); dragging follows the pointer.
// onValueChanged hears every change, from the pointer or from SetValue.

#include "engine/ui/EventSystem.hpp"
#include "engine/ui/UiEvent.hpp"

namespace eng {

class RectTransform;

class Slider : public UiBehaviour {
 public:
  enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

  UiEvent<float> onValueChanged;
  float minValue = 0.0f;
  float maxValue = 1.0f;
  bool wholeNumbers = false;
  bool interactable = true;
  Direction direction = Direction::LeftToRight;
  RectTransform* fillRect = nullptr;    // stretched from the start to the value
  RectTransform* handleRect = nullptr;  // moved to the value inside its parent

  float value() const { return value_; }
  // Clamps (and rounds with wholeNumbers); listeners hear it when it changed.
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  float normalizedValue() const;
  void SetNormalizedValue(float t);
  int AddListener(std::function<void(float)> fn) { return onValueChanged.AddListener(std::move(fn)); }

  bool IsInteractable() const override { return interactable; }
  void OnPointerDown(const PointerEventData& e) override;
  void OnDrag(const PointerEventData& e) override;
  void Awake() override { UpdateVisuals(); }
  void OnEnable() override { UpdateVisuals(); }
  void UpdateVisuals();

 private:
  float Clamped(float v) const;
  // The pointer as a fraction of the track (the handle's parent, else the fill's parent, else this).
  float TrackFraction(Vec2 screenPx) const;
  bool horizontal() const { return direction == Direction::LeftToRight || direction == Direction::RightToLeft; }
  bool reversed() const { return direction == Direction::RightToLeft || direction == Direction::TopToBottom; }
  float value_ = 0.0f;
  float grip_ = 0.0f;  // track fraction between the pointer and the handle's centre
};

}  // namespace eng
