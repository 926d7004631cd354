/*
 * Builds the play field's and lobby's pictures as sprites whose pixels are painted by Cairo
 * callbacks. Each picture function keeps its sprite in a function-local static, so repeated calls
 * share one object, and passes a paint callback to Draw. Draw wraps that callback in a painter
 * that makes a transparent surface, runs the callback and hands the pixels to the engine.
 * Callbacks run later than the call that registers them, so they must not depend on the caller's
 * locals.
 */
#include "game/art/BoardArt.hpp"

#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/render/Texture.hpp"

namespace mergeduel::board {

namespace {

// Painted when first shown: art that is not on screen yet (another panel's, a match's) costs nothing at
// start-up.
std::shared_ptr<eng::Sprite> Draw(const char* name, int w, int h, float ppu,
                                  const std::function<void(cairo_t*)>& paint) {
  // The painter may run long after this call returns, so it copies the name into a std::string and
  // keeps its own copy of `paint` instead of holding the caller's pointer and reference.
  auto painter = [name = std::string(name), w, h, paint] {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    paint(cr);
    cairo_destroy(cr);
    std::vector<std::uint32_t> pixels = eng::PixelsFromCairo(surface, name);
    cairo_surface_destroy(surface);
    return pixels;
  };
  return eng::MakeSprite(name, eng::Texture::Painted(w, h, std::move(painter), name), ppu);
}

// Four quarter arcs, clockwise from the top right; cairo_arc joins each to the previous one with a
// straight edge. The radius should be at most half the shorter side, or the arcs overlap. Only the
// path is added, so the caller fills or strokes it.
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

}  // namespace

// Holds no static, unlike the picture functions below, so a caller that wants to share one sprite
// must keep the result. Whatever `paint` captures by reference has to stay alive until the picture
// is painted.
std::shared_ptr<eng::Sprite> DrawSprite(const char* name, int w, int h, float ppu,
                                        const std::function<void(cairo_t*)>& paint) {
  return Draw(name, w, h, ppu, paint);
}

std::shared_ptr<eng::Sprite> Backdrop() {
  static auto sprite = Draw("backdrop", 270, 570, 45.0f, [](cairo_t* cr) {
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, 570);
    cairo_pattern_add_color_stop_rgb(g, 0.0, 0.17, 0.20, 0.36);
    cairo_pattern_add_color_stop_rgb(g, 0.55, 0.24, 0.30, 0.50);
    cairo_pattern_add_color_stop_rgb(g, 1.0, 0.33, 0.26, 0.46);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    // The context holds its own reference to the source pattern, so ours can be dropped as soon as
    // the painting is done.
    cairo_pattern_destroy(g);
    // Faint bubbles, placed by a fixed pattern so every run looks the same.
    for (int i = 0; i < 18; ++i) {
      // The remainders wrap the steps back onto the picture. For i = 3, x is 322 mod 270 = 52, y
      // is 576 mod 570 = 6 and the radius is 6 + 39 mod 22 = 23, so that bubble is cut by the top
      // edge.
      const double x = std::fmod(i * 97.0 + 31.0, 270.0);
      const double y = std::fmod(i * 173.0 + 57.0, 570.0);
      const double r = 6.0 + std::fmod(i * 13.0, 22.0);
      cairo_arc(cr, x, y, r, 0, 2 * M_PI);
      cairo_set_source_rgba(cr, 1, 1, 1, 0.035 + 0.02 * (i % 3));
      cairo_fill(cr);
    }
  });
  return sprite;
}

std::shared_ptr<eng::Sprite> ContainerGlass() {
  static auto sprite = Draw("container", 200, 360, 40.0f, [](cairo_t* cr) {
    RoundedRect(cr, 2, 2, 196, 356, 18);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 200, 0);
    cairo_pattern_add_color_stop_rgba(g, 0.0, 0.85, 0.93, 1.0, 0.16);
    cairo_pattern_add_color_stop_rgba(g, 0.5, 0.95, 0.98, 1.0, 0.08);
    cairo_pattern_add_color_stop_rgba(g, 1.0, 0.85, 0.93, 1.0, 0.16);
    cairo_set_source(cr, g);
    // Filling with preserve keeps the path for the rim stroke below. The 3 px stroke is centred on
    // a path inset by 2 px, so it ends half a pixel inside the picture.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.25);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
  });
  return sprite;
}

std::shared_ptr<eng::Sprite> Bar() {
  static auto sprite = Draw("bar", 64, 64, 64.0f, [](cairo_t* cr) {
    RoundedRect(cr, 1, 1, 62, 62, 14);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 64, 64);
    cairo_pattern_add_color_stop_rgb(g, 0.0, 0.98, 0.86, 0.62);
    cairo_pattern_add_color_stop_rgb(g, 1.0, 0.86, 0.62, 0.40);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    cairo_set_source_rgba(cr, 0.35, 0.20, 0.12, 0.9);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
  });
  return sprite;
}

std::shared_ptr<eng::Sprite> DashedLine() {
  static auto sprite = Draw("dashes", 200, 8, 200.0f, [](cairo_t* cr) {
    // Each 20 px step holds a 12 px dash starting 2 px in, which leaves gaps of 8 px. The last
    // dash ends at 194, so copies laid end to end keep the same gap across the seam.
    for (int x = 0; x < 200; x += 20) {
      RoundedRect(cr, x + 2, 1, 12, 6, 3);
      cairo_set_source_rgba(cr, 1.0, 0.35, 0.35, 0.9);
      cairo_fill(cr);
    }
  });
  return sprite;
}

std::shared_ptr<eng::Sprite> DottedColumn() {
  static auto sprite = Draw("dots", 8, 160, 160.0f, [](cairo_t* cr) {
    // Dots sit at 4, 20 and so on to 148. The next would be at 164, which is 4 in a copy placed
    // below, so stacked columns keep their 16 px spacing.
    for (int y = 4; y < 160; y += 16) {
      cairo_arc(cr, 4, y, 3, 0, 2 * M_PI);
      cairo_set_source_rgba(cr, 1, 1, 1, 0.7);
      cairo_fill(cr);
    }
  });
  return sprite;
}

std::shared_ptr<eng::Sprite> Arrow() {
  static auto sprite = Draw("arrow", 48, 48, 48.0f, [](cairo_t* cr) {
    cairo_move_to(cr, 14, 8);
    cairo_line_to(cr, 38, 24);
    cairo_line_to(cr, 14, 40);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, 9);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_stroke(cr);
  });
  return sprite;
}

std::shared_ptr<eng::Sprite> Coin() {
  static auto sprite = Draw("coin", 64, 64, 64.0f, [](cairo_t* cr) {
    cairo_arc(cr, 32, 32, 29, 0, 2 * M_PI);
    // The small inner circle is shifted up and to the left of the coin's centre, which puts the
    // bright spot there and darkens the opposite rim.
    cairo_pattern_t* g = cairo_pattern_create_radial(24, 22, 4, 32, 32, 30);
    cairo_pattern_add_color_stop_rgb(g, 0.0, 1.0, 0.95, 0.6);
    cairo_pattern_add_color_stop_rgb(g, 1.0, 0.95, 0.68, 0.12);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    cairo_set_source_rgb(cr, 0.55, 0.33, 0.05);
    cairo_set_line_width(cr, 3.5);
    cairo_stroke(cr);
    cairo_arc(cr, 32, 32, 18, 0, 2 * M_PI);
    cairo_set_source_rgba(cr, 0.55, 0.33, 0.05, 0.6);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
  });
  return sprite;
}

namespace {
// Shared by both speaker sprites: the body is the same, and `on` selects two quarter-circle waves
// around (38, 32) or a cross in the same space on the right.
void PaintSpeaker(cairo_t* cr, bool on) {
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  // The box and the cone.
  cairo_move_to(cr, 8, 26);
  cairo_line_to(cr, 20, 26);
  cairo_line_to(cr, 36, 12);
  cairo_line_to(cr, 36, 52);
  cairo_line_to(cr, 20, 38);
  cairo_line_to(cr, 8, 38);
  cairo_close_path(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_fill_preserve(cr);
  cairo_set_line_width(cr, 4);
  cairo_stroke(cr);
  cairo_set_line_width(cr, 5);
  if (on) {
    for (const double r : {10.0, 19.0}) {
      cairo_new_sub_path(cr);
      cairo_arc(cr, 38, 32, r, -M_PI / 4, M_PI / 4);
      cairo_stroke(cr);
    }
  } else {
    cairo_move_to(cr, 44, 22);
    cairo_line_to(cr, 58, 42);
    cairo_move_to(cr, 58, 22);
    cairo_line_to(cr, 44, 42);
    cairo_stroke(cr);
  }
}
}  // namespace

std::shared_ptr<eng::Sprite> Speaker(bool on) {
  // Both sprites are created on the first call whichever one is asked for, but each is painted
  // only when it is needed.
  static auto onSprite = Draw("speaker-on", 64, 64, 64.0f, [](cairo_t* cr) { PaintSpeaker(cr, true); });
  static auto offSprite = Draw("speaker-off", 64, 64, 64.0f, [](cairo_t* cr) { PaintSpeaker(cr, false); });
  return on ? onSprite : offSprite;
}

std::shared_ptr<eng::Sprite> LobbyBackdrop() {
  static auto sprite = Draw("lobby", 270, 570, 45.0f, [](cairo_t* cr) {
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 270, 570);
    cairo_pattern_add_color_stop_rgb(g, 0.0, 1.0, 0.80, 0.62);
    cairo_pattern_add_color_stop_rgb(g, 0.5, 0.98, 0.62, 0.66);
    cairo_pattern_add_color_stop_rgb(g, 1.0, 0.55, 0.52, 0.86);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
    for (int i = 0; i < 40; ++i) {
      // Same wrapping scheme as the bubbles in Backdrop. For i = 5 the dot lands at 348 mod 270 =
      // 78 and 784 mod 570 = 214, with radius 2 + 1 = 3.
      const double x = std::fmod(i * 67.0 + 13.0, 270.0);
      const double y = std::fmod(i * 151.0 + 29.0, 570.0);
      cairo_arc(cr, x, y, 2.0 + (i % 4), 0, 2 * M_PI);
      cairo_set_source_rgba(cr, 1, 1, 1, 0.18);
      cairo_fill(cr);
    }
  });
  return sprite;
}

}  // namespace mergeduel::board
