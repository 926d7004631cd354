#pragma once
// Numbers that pop up over the interface, rise about 100 reference units and fade out in about a second
// (gold gained, combos). A template holds the look; Spawn puts one on the anchor's canvas, over everything
// else there, following the anchor (plus an offset) while it lives. A faded number is switched off and
// shown again by a later Spawn on the same canvas, so numbers cost no heap once a canvas has enough.

#include <string>

#include "engine/core/Object.hpp"

namespace eng {

class RectTransform;

class FloatingNumberTemplate : public Component {
 public:
  float fontSize = 72.0f;
  bool bold = true;
  Color color = Color::Hex(0xFFD447);
  Color outlineColor = Color::Hex(0x6B3A00, 0.95f);
  float outlineWidth = 5.0f;
  Color shadowColor = Color(0.0f, 0.0f, 0.0f, 0.3f);
  Vec2 shadowOffset{0.0f, -5.0f};
  Vec2 size{600.0f, 160.0f};
  float rise = 100.0f;    // reference units over the whole life
  float duration = 1.0f;  // seconds
  float popScale = 1.3f;  // the brief overshoot when it appears
  bool unscaledTime = false;
  std::string prefix;  // e.g. "+"
  // A new number on an anchor puts away the one of this look still showing there, so that a quick run of
  // numbers (a combo chain) shows the latest instead of a pile.
  bool onePerAnchor = false;
};

class FloatingNumbers {
 public:
  // Null when there is no canvas to show it on.
  static GameObject* Spawn(FloatingNumberTemplate& look, RectTransform* anchor, Vec2 offset, std::string text);
  // Puts numbers away on the canvas Spawn would use until it holds `count`, so that as many can be shown at
  // once without a heap call.
  static void Prewarm(FloatingNumberTemplate& look, RectTransform* anchor, int count);
};

// The moving number itself; when done, its object is switched off and kept on its canvas for the next one.
class FloatingNumber : public Component {
 public:
  void Update() override;

  Weak<RectTransform> anchor;
  Weak<FloatingNumberTemplate> look;  // what it was spawned from
  Vec2 offset;
  Vec2 fixedCentre;  // canvas units, when there is no anchor
  float rise = 100.0f;
  float duration = 1.0f;
  float popScale = 1.3f;
  bool unscaledTime = false;
  float age = 0.0f;
  float baseAlpha = 1.0f;
  bool parked = false;  // done, and waiting on its canvas to be shown again

  void Place();
};

}  // namespace eng
