/*
 * Start turns the listed objects into movers with a random speed and a left or right heading.
 * Update slides each one every frame and puts it back at its recorded start once it has gone too
 * far.
 */
#include "game/ui/VellisText_Box.hpp"

#include <cmath>

#include "engine/core/Random.hpp"
#include "engine/core/Time.hpp"
#include "engine/ui/RectTransform.hpp"

namespace mergeduel {

void VellisText_Box::Start() {
  for (eng::GameObject* g : gameObjects) {
    eng::RectTransform* rt = g ? g->GetComponent<eng::RectTransform>() : nullptr;
    if (!rt) continue;  // not an interface object: nothing to move
    MovingUIElement e;
    e.uiText = rt;
    e.initialPosition = rt->anchoredPosition;
    uiTexts.push_back(e);
  }
  // Goes over the whole vector, so entries that were already in uiTexts get a new speed and
  // heading too.
  for (MovingUIElement& e : uiTexts) {
    e.moveSpeed = eng::Random::Range(moveSpeedMin, moveSpeedMax);
    // The integer range leaves out its upper bound, so the draw is 0 or 1.
    e.moveDirection = eng::Random::Range(0, 2) == 1 ? eng::Vec2{-1.0f, 0.0f} : eng::Vec2{1.0f, 0.0f};
  }
}

void VellisText_Box::Update() {
  const float dt = eng::Time::deltaTime();
  for (MovingUIElement& e : uiTexts) {
    eng::RectTransform* rt = e.uiText.get();
    if (!rt) continue;
    // Along the text's own x axis, in its parent's space (where anchoredPosition lives).
    const float angle = rt->transform().localRotation() * eng::kDegToRad;
    const eng::Vec2 right{std::cos(angle), std::sin(angle)};
    rt->anchoredPosition += right * (e.moveDirection.x * e.moveSpeed * dt);
    if ((rt->anchoredPosition - e.initialPosition).Length() > limitDistance) rt->anchoredPosition = e.initialPosition;
  }
}

}  // namespace mergeduel
