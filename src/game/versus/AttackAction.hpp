#pragma once
// One effect panel of a duel: a portrait, a background, a label and an effect strip slide in and out,
// with one of seven pictures (attack, held defence, the four items, critical attack).

#include <vector>

#include "engine/core/Object.hpp"

namespace eng {
class Canvas;
class RectTransform;
}  // namespace eng

namespace mergeduel {
class MasterImage;

class AttackAction : public eng::Component {
 public:
  void SetImage(int type);
  void PlayEffect();

  class MasterImage* masterImage = nullptr;
  eng::RectTransform* BG = nullptr;
  eng::RectTransform* Label = nullptr;
  eng::RectTransform* EffectGoj = nullptr;
  std::vector<eng::GameObject*> ATKimages;  // 7 pictures
  eng::Canvas* canvas = nullptr;
  // Mirrors every move: the panel comes in from the right edge and leaves that way. The computer's panels
  // do, so that the slides' overshoot swings towards the middle of the picture, not off its edge.
  bool fromRight = false;

  // The picture on show, or −1.
  int shownImage() const;
};

}  // namespace mergeduel
