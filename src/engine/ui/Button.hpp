#pragma once
// A button: clicks when pressed and released over it while interactable. While pressed it tints its target
// graphic and squeezes a little; both ease in and out over a few frames of real time.

#include <functional>

#include "engine/ui/EventSystem.hpp"
#include "engine/ui/UiEvent.hpp"

namespace eng {

class Graphic;

class Button : public UiBehaviour {
 public:
  UiEvent<> onClick;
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

  void OnPointerDown(const PointerEventData&) override { pressed_ = true; }
  void OnPointerUp(const PointerEventData&) override { pressed_ = false; }
  void OnPressedHover(bool over) override { over_ = over; }
  void OnPointerClick(const PointerEventData&) override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  Graphic* Target() const;
  void ApplyLook(float blend);
  bool pressed_ = false;
  bool over_ = false;
  float shown_ = 0.0f;  // 0 normal, 1 pressed
};

}  // namespace eng
