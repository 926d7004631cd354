#pragma once
// The start flash of a match: the panel fades in while the start text pops up and back, then the effect's
// object hides itself. Plays once, when the component starts.

#include "engine/core/Math.hpp"
#include "engine/core/Object.hpp"

namespace eng {
class RectTransform;
class Text;
}  // namespace eng

namespace mergeduel {

class GameStartEffect : public eng::Component {
 public:
  void Start() override;

  void ShowGameStartEffect();

  eng::RectTransform* panel = nullptr;  // carries the image that fades in
  eng::Text* startText = nullptr;
  eng::Vec2 startTextMaxScale{1.5f, 1.5f};

 private:
  float panelFadeDuration = 0.3f;
  float textScaleDuration = 0.3f;  // grow and shrink together
};

}  // namespace mergeduel
