#pragma once
// One effect panel of a duel: a portrait, a background, a label and an effect strip slide in and out,
// with one of seven pictures (attack, held defence, the four items, critical attack).

#include <vector>

#include "engine/core/Object.hpp"

namespace eng {
class Canvas;
class RectTransform;
}  // namespace eng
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

  // The picture on show, or −1.
  int shownImage() const;
};
