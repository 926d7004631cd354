/*
 * Draws each picture from vector paths. Small helpers lay a Cairo path and finish it with a fill
 * and a dark stroke, painters combine them, and the functions at the bottom pass the painters to
 * board::DrawSprite. The sprites sit in function-local statics, so the first call of such a
 * function draws its whole set and later calls share it. Layers are painted back to front, so the
 * order of calls within a painter matters.
 */
#include "game/art/VersusArt.hpp"

#include <cairo.h>

#include <array>
#include <cmath>

#include "game/art/BoardArt.hpp"

namespace mergeduel::versusart {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Splits a 0xRRGGBB value into channels from 0 to 1: 0xEF5B5B becomes 239/255, 91/255 and 91/255.
void Rgb(cairo_t* cr, unsigned hex, double a = 1.0) {
  cairo_set_source_rgba(cr, ((hex >> 16) & 0xFF) / 255.0, ((hex >> 8) & 0xFF) / 255.0, (hex & 0xFF) / 255.0, a);
}

// Stroking consumes the current path, so this comes last for a shape. The width, round joins and
// round caps stay set on the context afterwards.
void Ink(cairo_t* cr, double width) {
  cairo_set_line_width(cr, width);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  Rgb(cr, 0x2A2138);
  cairo_stroke(cr);
}

// A filled shape with the game's dark outline.
void FillInk(cairo_t* cr, unsigned hex, double width) {
  Rgb(cr, hex);
  // The path has to survive the fill because Ink strokes the same one. The stroke is centred on
  // the edge, so half its width shows outside the shape.
  cairo_fill_preserve(cr);
  Ink(cr, width);
}

// The tip is at y1, and dir lets one outline point either way. From 44 to 114 with head 26 the
// head starts at 88; from 114 to 44 it starts at 70.
void Arrow(cairo_t* cr, double cx, double y0, double y1, double head, unsigned hex) {
  const double dir = y1 > y0 ? 1.0 : -1.0;
  cairo_move_to(cr, cx - head * 0.35, y0);
  cairo_line_to(cr, cx + head * 0.35, y0);
  cairo_line_to(cr, cx + head * 0.35, y1 - dir * head);
  cairo_line_to(cr, cx + head, y1 - dir * head);
  cairo_line_to(cr, cx, y1);
  cairo_line_to(cr, cx - head, y1 - dir * head);
  cairo_line_to(cr, cx - head * 0.35, y1 - dir * head);
  cairo_close_path(cr);
  FillInk(cr, hex, 5);
}

void Ball(cairo_t* cr, double cx, double cy, double r, unsigned hex) {
  cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
  FillInk(cr, hex, 5);
  // The highlight sits up and to the left: for radius 40 at (64, 66) its centre is (50, 52) and
  // its radius 8.8.
  cairo_arc(cr, cx - r * 0.35, cy - r * 0.35, r * 0.22, 0, 2 * kPi);
  Rgb(cr, 0xFFFFFF, 0.55);
  cairo_fill(cr);
}

void Sword(cairo_t* cr, double s) {
  cairo_save(cr);
  // Moving the origin before rotating turns the sword about that point. It is laid out upright,
  // blade towards negative y, and the 45 degree turn swings the tip to the upper right.
  cairo_translate(cr, 64 * s, 64 * s);
  cairo_rotate(cr, kPi / 4);
  cairo_move_to(cr, -9 * s, 20 * s);
  cairo_line_to(cr, -9 * s, -40 * s);
  cairo_line_to(cr, 0, -54 * s);
  cairo_line_to(cr, 9 * s, -40 * s);
  cairo_line_to(cr, 9 * s, 20 * s);
  cairo_close_path(cr);
  FillInk(cr, 0xE8EEF6, 4 * s);
  cairo_rectangle(cr, -24 * s, 20 * s, 48 * s, 10 * s);
  FillInk(cr, 0xF2B33D, 4 * s);
  cairo_rectangle(cr, -6 * s, 30 * s, 12 * s, 22 * s);
  FillInk(cr, 0x8A4B2A, 4 * s);
  cairo_restore(cr);
}

void Shield(cairo_t* cr, double s, unsigned hex) {
  // The outline mirrors itself about x = 64, so a control point moved on one side needs its
  // partner moved too: 112 pairs with 16.
  cairo_move_to(cr, 64 * s, 10 * s);
  cairo_curve_to(cr, 84 * s, 22 * s, 100 * s, 22 * s, 112 * s, 20 * s);
  cairo_curve_to(cr, 114 * s, 70 * s, 96 * s, 100 * s, 64 * s, 118 * s);
  cairo_curve_to(cr, 32 * s, 100 * s, 14 * s, 70 * s, 16 * s, 20 * s);
  cairo_curve_to(cr, 28 * s, 22 * s, 44 * s, 22 * s, 64 * s, 10 * s);
  cairo_close_path(cr);
  FillInk(cr, hex, 5 * s);
  cairo_move_to(cr, 64 * s, 28 * s);
  cairo_line_to(cr, 64 * s, 100 * s);
  cairo_set_line_width(cr, 6 * s);
  Rgb(cr, 0xFFFFFF, 0.6);
  cairo_stroke(cr);
}

void Burst(cairo_t* cr, double cx, double cy, double r0, double r1, int points, unsigned hex) {
  for (int i = 0; i < 2 * points; ++i) {
    // Corners alternate between the outer and inner radius, starting straight up. With 9 points
    // there are 18 corners, 20 degrees apart.
    const double a = kPi * i / points - kPi / 2;
    const double r = (i % 2 == 0) ? r1 : r0;
    if (i == 0) {
      cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    } else {
      cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
  }
  cairo_close_path(cr);
  FillInk(cr, hex, 5);
}

// The item pictures on a 128 px square.
void PaintItem(cairo_t* cr, int item) {
  // Even item numbers are attacks and red, odd ones defences and blue.
  const bool attack = item == 0 || item == 2;
  const unsigned tone = attack ? 0xEF5B5B : 0x4FA3E8;
  if (item == 0 || item == 1) {
    // The ceiling bar, with an arrow pushing it down (attack) or lifting it (defence).
    cairo_rectangle(cr, 14, 16, 100, 18);
    FillInk(cr, 0x9A8FB0, 5);
    if (item == 0) {
      Arrow(cr, 64, 44, 114, 26, tone);
    } else {
      Arrow(cr, 64, 114, 44, 26, tone);
    }
  } else {
    // A piece growing (attack) or shrinking (defence), with its old size as a dashed ring.
    const double small = 22, big = 40;
    const double dash[] = {8.0, 7.0};
    cairo_set_dash(cr, dash, 2, 0);
    cairo_arc(cr, 64, 66, item == 2 ? small : big, 0, 2 * kPi);
    cairo_set_line_width(cr, 5);
    Rgb(cr, 0x2A2138, 0.7);
    cairo_stroke(cr);
    // The dash pattern stays on the context until cleared; without this the ball's outline would
    // be dashed as well.
    cairo_set_dash(cr, nullptr, 0, 0);
    Ball(cr, 64, 66, item == 2 ? big : small, tone);
  }
}

std::shared_ptr<eng::Sprite> Make(const char* name, int size, const std::function<void(cairo_t*)>& paint) {
  return board::DrawSprite(name, size, size, static_cast<float>(size), paint);
}

}  // namespace

std::shared_ptr<eng::Sprite> ItemIcon(int item) {
  static const std::array<std::shared_ptr<eng::Sprite>, 4> icons = {
      Make("item0", 128, [](cairo_t* cr) { PaintItem(cr, 0); }),
      Make("item1", 128, [](cairo_t* cr) { PaintItem(cr, 1); }),
      Make("item2", 128, [](cairo_t* cr) { PaintItem(cr, 2); }),
      Make("item3", 128, [](cairo_t* cr) { PaintItem(cr, 3); }),
  };
  // The mask keeps the index within 0 to 3, so 4 wraps to 0 and 5 to 1.
  return icons[static_cast<std::size_t>(item & 3)];
}

std::shared_ptr<eng::Sprite> CurrencyIcon(int currency) {
  static const auto sword = Make("sword", 128, [](cairo_t* cr) { Sword(cr, 1.0); });
  static const auto shield = Make("shield", 128, [](cairo_t* cr) { Shield(cr, 1.0, 0x4FA3E8); });
  // Every value other than 0 gets the shield.
  return currency == 0 ? sword : shield;
}

std::shared_ptr<eng::Sprite> EffectPicture(int index) {
  static const std::array<std::shared_ptr<eng::Sprite>, 7> pictures = {
      Make("fx_attack", 128,
           [](cairo_t* cr) {
             // The burst goes first so that the sword lies on top of it.
             Burst(cr, 64, 64, 30, 58, 9, 0xFFB347);
             Sword(cr, 0.8);
           }),
      Make("fx_defence", 128, [](cairo_t* cr) { Shield(cr, 1.0, 0x6CC4A1); }),
      Make("fx_item0", 128, [](cairo_t* cr) { PaintItem(cr, 0); }),
      Make("fx_item1", 128, [](cairo_t* cr) { PaintItem(cr, 1); }),
      Make("fx_item2", 128, [](cairo_t* cr) { PaintItem(cr, 2); }),
      Make("fx_item3", 128, [](cairo_t* cr) { PaintItem(cr, 3); }),
      Make("fx_critical", 128,
           [](cairo_t* cr) {
             Burst(cr, 64, 64, 26, 62, 12, 0xEF3B5B);
             Burst(cr, 64, 64, 14, 34, 6, 0xFFE066);
           }),
  };
  // An index outside 0 to 6 falls back to picture 0.
  return pictures[static_cast<std::size_t>(index < 0 || index > 6 ? 0 : index)];
}

std::shared_ptr<eng::Sprite> ResultEmblem(bool win) {
  static const auto crown = Make("crown", 160, [](cairo_t* cr) {
    cairo_move_to(cr, 20, 120);
    cairo_line_to(cr, 14, 44);
    cairo_line_to(cr, 50, 80);
    cairo_line_to(cr, 80, 26);
    cairo_line_to(cr, 110, 80);
    cairo_line_to(cr, 146, 44);
    cairo_line_to(cr, 140, 120);
    cairo_close_path(cr);
    FillInk(cr, 0xFFD447, 6);
    for (const double x : {14.0, 80.0, 146.0}) {
      // Each ball is centred 4 px above its spike's tip: 22 over 26 in the middle, 40 over 44 at
      // the sides.
      cairo_arc(cr, x, x == 80.0 ? 22 : 40, 9, 0, 2 * kPi);
      FillInk(cr, 0xEF5B5B, 4);
    }
    cairo_rectangle(cr, 20, 122, 120, 18);
    FillInk(cr, 0xF2A33D, 6);
  });
  static const auto cloud = Make("cloud", 160, [](cairo_t* cr) {
    // The rain is drawn before the cloud, whose outline then covers the upper ends of the strokes.
    for (const double x : {60.0, 100.0}) {
      cairo_move_to(cr, x, 112);
      cairo_line_to(cr, x - 8, 140);
      cairo_set_line_width(cr, 8);
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
      Rgb(cr, 0x4FA3E8);
      cairo_stroke(cr);
    }
    cairo_new_sub_path(cr);
    cairo_arc(cr, 52, 80, 28, kPi / 2, 3 * kPi / 2);
    cairo_arc(cr, 84, 56, 34, kPi, 2 * kPi);
    // The end angle is below the start, so Cairo adds a full turn and the arc runs down the right
    // side. Closing the path then draws the flat underside.
    cairo_arc(cr, 116, 80, 26, 3 * kPi / 2, kPi / 2);
    cairo_close_path(cr);
    FillInk(cr, 0xB8B4C8, 6);
  });
  return win ? crown : cloud;
}

std::shared_ptr<eng::Sprite> CeilingBar() {
  static const auto bar = board::DrawSprite("ceiling", 200, 24, 200.0f, [](cairo_t* cr) {
    cairo_rectangle(cr, 0, 0, 200, 10);
    Rgb(cr, 0xEF5B5B, 0.95);
    cairo_fill(cr);
    // Twenty teeth of 10 px span the 200 px bar. Each is its own open subpath, which the single
    // fill below closes implicitly.
    for (int i = 0; i < 20; ++i) {
      cairo_move_to(cr, i * 10.0, 10);
      cairo_line_to(cr, i * 10.0 + 5, 22);
      cairo_line_to(cr, i * 10.0 + 10, 10);
    }
    Rgb(cr, 0xEF5B5B, 0.75);
    cairo_fill(cr);
  });
  return bar;
}

}  // namespace mergeduel::versusart
