#pragma once
// Ready-made controls with a consistent, friendly look: rounded, outlined, softly shadowed. Each is placed
// by its centre relative to the parent's centre (reference units, y up); change the RectTransform after to
// anchor it elsewhere.

#include <string>

#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Slider.hpp"
#include "engine/ui/Text.hpp"

namespace eng::ui {

struct ButtonStyle {
  Color color = Color::Hex(0x5cc36f);
  Color outline = Color::Hex(0x2f7d3f);
  Color labelColor = Color::White();
  Color labelOutline = Color::Hex(0x245f31);
  float cornerRadius = 999.0f;  // a pill unless smaller
  float outlineWidth = 8.0f;
  float fontSize = 64.0f;
  bool bold = true;
  bool shadow = true;
};

struct SliderStyle {
  Color track = Color::Hex(0x2b3050);
  Color trackOutline = Color::Hex(0x171a2e);
  Color fill = Color::Hex(0xffc94a);
  Color handle = Color::White();
  Color handleOutline = Color::Hex(0xe0a020);
  float trackHeight = 36.0f;
  float handleSize = 84.0f;
};

// The label is a child named "Label".
Button* BuildButton(GameObject* parent, std::string name, std::string label, Vec2 centre, Vec2 size,
                    const ButtonStyle& style = {});
// Children: "Background", "Fill Area"/"Fill", "Handle Slide Area"/"Handle", laid out like Unity's slider.
Slider* BuildSlider(GameObject* parent, std::string name, Vec2 centre, float width, float minValue = 0.0f,
                    float maxValue = 1.0f, const SliderStyle& style = {});
Text* BuildLabel(GameObject* parent, std::string name, std::string text, Vec2 centre, Vec2 size, float fontSize,
                 Color color = Color::White(), bool bold = false);

}  // namespace eng::ui
