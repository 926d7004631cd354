#pragma once
// Keyboard and gamepad focus for the interface: Tab / Shift+Tab step through the controls in reading order,
// the arrows and the d-pad move to the nearest control in that direction, Enter, Space or the pad's A press
// the focused button, and left and right move a focused slider. A ring shows the focus while the keys are in
// use; the pointer hides it. Controls count when a press at their centre would reach them, so whatever a
// panel covers, or what has not slid in yet, cannot take the focus.

#include <functional>
#include <vector>

#include "engine/core/Object.hpp"
#include "engine/ui/EventSystem.hpp"

namespace eng {

class RectTransform;
class RoundedImage;

class FocusNavigator : public Component {
 public:
  // True while the keys belong to something else (a piece being aimed): no focus, no ring.
  std::function<bool()> suspended;
  Color ringColor{0.16f, 0.62f, 1.0f, 1.0f};  // reads on the light panels and the dark board alike

  void Start() override;
  void Update() override;

  UiBehaviour* focused() const { return focused_.get(); }
  // The controls that can take the focus now, in reading order (top to bottom, then left to right).
  static std::vector<UiBehaviour*> Candidates(Scene& scene);

 private:
  void Move(Vec2 direction, const std::vector<UiBehaviour*>& candidates);
  void ShowRing(bool show);

  Weak<UiBehaviour> focused_;
  RectTransform* ring_ = nullptr;
};

}  // namespace eng
