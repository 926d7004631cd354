#pragma once
// A button: clicks when pressed and released over it while interactable. While pressed it tints its target
// graphic and squeezes a little; both ease in and out over a few frames of real time. A button whose pressed
// look is drawn by someone else switches that off (`pressedLook`) and follows `onPressedChanged`; the
// disabled tint stays.

#include <functional>

#include "engine/ui/EventSystem.hpp"
#include "engine/ui/UiEvent.hpp"

namespace eng {

class Graphic;

class Button : public UiBehaviour {
 public:
  UiEvent<> onClick;
  // True when a press on it begins to show (pressed, pointer over it, interactable), false when it stops.
  UiEvent<bool> onPressedChanged;
  bool pressedLook = true;  // the tint and squeeze while pressed
  bool interactable = true;
  Graphic* targetGraphic = nullptr;  // the Graphic on its own object when not set
  Color normalColor = Color::White();
  Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  float pressedScale = 0.95f;
  float fadeDuration = 0.08f;  // seconds, unscaled

  int AddListener(std::function<void()> fn) { return onClick.AddListener(std::move(fn)); }
  void RemoveListener(int id) { onClick.RemoveListener(id); }
  void RemoveAllListeners() { onClick.RemoveAllListeners(); }
  // Clicks as a pointer would: nothing happens while it is inactive or not interactable.
  bool Click();

  bool IsInteractable() const override { return interactable; }
  bool isPressed() const { return pressed_ && over_; }

  void OnPointerDown(const PointerEventData&) override;
  void OnPointerUp(const PointerEventData&) override;
  void OnPressedHover(bool over) override;
  void OnPointerClick(const PointerEventData&) override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  Graphic* Target() const;
  void ApplyLook(float blend);
  void ReportHeld();
  bool pressed_ = false;
  bool over_ = false;
  bool held_ = false;   // what onPressedChanged last said
  float shown_ = 0.0f;  // 0 normal, 1 pressed
};

}  // namespace eng
