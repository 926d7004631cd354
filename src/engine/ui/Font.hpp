#pragma once
// Text pictures through SDL2_ttf, with fonts found by fontconfig (DejaVu Sans unless told otherwise).
// Characters the font lacks come from another installed font that has them, when there is one; characters
// no font has are left out. Pictures are white masks, coloured when drawn, so a colour change or a fade
// never redraws them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng::text {

enum class HAlign { Left, Center, Right };

struct TextStyle {
  std::string family = "DejaVu Sans";
  bool bold = false;
  int pixelSize = 16;
  int outlinePx = 0;
  int wrapWidthPx = 0;  // 0: lines break only at '\n'
  float lineSpacing = 1.0f;
  HAlign align = HAlign::Left;
};

struct TextImage {
  int width = 0;  // includes `pad` on every side
  int height = 0;
  int pad = 0;                         // the outline's reach
  std::vector<std::uint32_t> fill;     // straight-alpha ARGB, white
  std::vector<std::uint32_t> outline;  // empty without an outline
};

// The font file fontconfig picks for the family and weight ("" if none); looked up once and kept for the
// program's life.
const std::string& FindFontFile(std::string_view family, bool bold);
// Finds the family's regular and bold files and reads them, on any thread: fontconfig's start takes
// milliseconds, and text laid out on every core would wait for it one thread after another.
void Prepare(std::string_view family);
// Size of the laid-out text in pixels, outline excluded; nullopt when no font can be opened.
std::optional<std::pair<int, int>> Measure(std::string_view utf8, const TextStyle& style);
// nullopt when nothing is visible or no font can be opened.
std::optional<TextImage> Render(std::string_view utf8, const TextStyle& style);
// The same into `out`, whose pixel lists are reused; false (and `out` cleared) when nothing is visible.
bool Render(std::string_view utf8, const TextStyle& style, TextImage& out);

}  // namespace eng::text
