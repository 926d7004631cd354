#pragma once
// Interface texts that drift sideways, each at its own random speed and direction, and jump back to where
// they started once they are too far away: a saw-tooth that always runs the same way. Positions are the
// rectangles' anchoredPosition (reference units, y up).

#include <vector>

#include "engine/core/Math.hpp"
#include "engine/core/Object.hpp"

namespace eng {
class RectTransform;
}

namespace mergeduel {

struct MovingUIElement {
  eng::Weak<eng::RectTransform> uiText;  // a text destroyed meanwhile is left alone
  eng::Vec2 moveDirection{1.0f, 0.0f};   // (1, 0) or (-1, 0); only x is used
  float moveSpeed = 0.0f;                // units per second
  eng::Vec2 initialPosition;
};

class VellisText_Box : public eng::Component {
 public:
  void Start() override;
  void Update() override;

  std::vector<eng::GameObject*> gameObjects;
  std::vector<MovingUIElement> uiTexts;
  float moveSpeedMin = 15.0f;
  float moveSpeedMax = 50.0f;
  float limitDistance = 500.0f;
};

}  // namespace mergeduel
