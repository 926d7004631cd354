#pragma once
// A text label. Drawn at the pixel size it is shown at (fontSize in reference units x the canvas scale), so
// it stays sharp at any window size; the picture is kept until the text, size, wrapping or outline change.
// Colour, alpha and shadow changes only tint the kept picture.

#include <memory>
#include <string>

#include "engine/ui/Font.hpp"
#include "engine/ui/Graphic.hpp"

namespace eng {

class Texture;

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

class Text : public Graphic {
 public:
  std::string text;
  float fontSize = 40.0f;  // reference units
  TextAnchor alignment = TextAnchor::MiddleCenter;
  bool bold = false;
  std::string font = "DejaVu Sans";
  bool wrap = true;  // break lines to the rectangle's width
  float lineSpacing = 1.0f;
  bool bestFit = false;  // shrink (down to minFontSize) until the text fits the rectangle
  float minFontSize = 12.0f;
  Color outlineColor = Color(0.0f, 0.0f, 0.0f, 0.85f);
  float outlineWidth = 0.0f;  // reference units; 0: none
  Color shadowColor = Color(0.0f, 0.0f, 0.0f, 0.35f);
  Vec2 shadowOffset;  // reference units, y up; zero: none

  Text() { color = Color(0.196f, 0.196f, 0.196f, 1.0f); }
  // Numbers and other one-line texts: never break the line; shrink the font, outline included, until the
  // line fits the rectangle. `minSize` only stops a runaway text from turning into a smudge.
  void ShrinkToFitOneLine(float minSize = 4.0f) {
    wrap = false;
    bestFit = true;
    minFontSize = minSize;
  }
  void Draw(const UiDrawContext& ctx) override;

  // How many times the picture was made (for tests of the cache).
  int renders() const { return renders_; }
  // Size of the last picture in reference units, outline included.
  Vec2 renderedSize() const { return renderedSize_; }

 private:
  struct Key {  // the strings are kept beside it, compared in place
    bool bold = false;
    int px = 0, outlinePx = 0, wrapPx = 0, fitHeightPx = 0, minPx = 0;
    float lineSpacing = 1.0f;
    int align = 0;
    bool operator==(const Key&) const = default;
  };
  Key key_;
  std::string keyText_, keyFont_;
  // A picture laid out ahead, on another core, for the key it was laid out for.
  struct Ahead {
    Key key;
    std::string text, font;
    bool visible = false;
    text::TextImage image;
  };
  std::shared_ptr<Ahead> ahead_;
  bool hasPicture_ = false;
  std::shared_ptr<Texture> fill_, outline_;
  int padPx_ = 0;
  int renders_ = 0;
  Vec2 renderedSize_;
  Vec2 picturePx_;
};

}  // namespace eng
