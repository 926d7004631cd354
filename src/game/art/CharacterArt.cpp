/*
 * Draws the characters as layered Cairo shapes and turns them into pixel pictures. DrawCharacterOn
 * and DrawCharacter check the numbers, then call Draw, which looks up the character's measurements
 * in LookOf and the variant's face in kExpressions and paints from back to front. The small path
 * helpers only add to the context's current path, while the Fill and Stroke helpers consume it, so
 * a shape needed twice has to be built twice. Callers set up the transform before Draw runs.
 * CharacterPictures renders the whole set in parallel, once per process.
 */
#include "game/art/CharacterArt.hpp"

#include <cairo.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/core/Parallel.hpp"
#include "game/art/Palette.hpp"

namespace mergeduel {
namespace {

// Everything is drawn in body radii: the square is [-1, 1] on both axes, y down, so one drawing serves every
// size. The outline band runs out to the square's edge, the collider's circle.
constexpr double kPi = 3.14159265358979323846;
constexpr double kLine = 0.075;  // about 1.5 px on a 40 px piece, so the outline survives the smallest size
constexpr double kBodyR = 1.0 - kLine;

struct Rgb {
  double r, g, b;
};
struct Pt {
  double x, y;
};

// Splits 0xRRGGBB into fractions of one: 0xFF9A2E becomes 1.0, 154 / 255 = 0.604 and 46 / 255 =
// 0.180. Bits above the low 24 are ignored.
constexpr Rgb FromHex(std::uint32_t v) {
  return {static_cast<double>((v >> 16) & 0xFF) / 255.0, static_cast<double>((v >> 8) & 0xFF) / 255.0,
          static_cast<double>(v & 0xFF) / 255.0};
}
constexpr Rgb FromPalette(Rgba8 c) { return {c.r / 255.0, c.g / 255.0, c.b / 255.0}; }
// Linear blend: t = 0 gives `a` and t = 1 gives `b`. There is no clamping, so t has to stay within
// 0 to 1 to keep the channels in range.
constexpr Rgb Mix(Rgb a, Rgb b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

constexpr Rgb kWhite{1.0, 1.0, 1.0};
// Shadows lean to a deep plum rather than black, which keeps the colours warm.
constexpr Rgb kPlum = FromHex(0x26142A);
constexpr Rgb kInk = FromHex(0x2A1A2E);
constexpr Rgb kMouthInside = FromHex(0x7A2436);
constexpr Rgb kTongue = FromHex(0xFF7D95);
constexpr Rgb kCheek = FromHex(0xFF6F93);
constexpr Rgb kBeak = FromHex(0xFF9A2E);
constexpr Rgb kGold = FromHex(0xFFC83A);
constexpr Rgb kRibbonRed = FromHex(0xF23E5E);
constexpr Rgb kRibbonBlue = FromHex(0x3D8BF2);

constexpr Rgb Lighter(Rgb c, double t) { return Mix(c, kWhite, t); }
constexpr Rgb Darker(Rgb c, double t) { return Mix(c, kPlum, t); }

// Angles run clockwise from straight up, and the cosine is negated because y points down.
// Polar(90, 0.5) is (0.5, 0). Negating the angle mirrors the point, which is why callers multiply
// angles by side = -1 or 1.
Pt Polar(double degreesFromTop, double r) {
  const double a = degreesFromTop * kPi / 180.0;
  return {r * std::sin(a), -r * std::cos(a)};
}
Pt Mirror(Pt p) { return {-p.x, p.y}; }

void Set(cairo_t* cr, Rgb c, double alpha = 1.0) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

// Adds a unit circle under a temporary transform. The transform is undone before anyone strokes
// the path, so the line keeps an even width instead of being stretched with the ellipse.
// cairo_restore leaves the path in place, and the new sub-path stops Cairo from drawing a line to
// it from the previous shape.
void Ellipse(cairo_t* cr, double cx, double cy, double rx, double ry, double degrees = 0.0) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_rotate(cr, degrees * kPi / 180.0);
  cairo_scale(cr, rx, ry);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0.0, 0.0, 1.0, 0.0, 2.0 * kPi);
  cairo_close_path(cr);
  cairo_restore(cr);
}
void Circle(cairo_t* cr, Pt c, double r) { Ellipse(cr, c.x, c.y, r, r); }

// Always wound like cairo_arc, so polygons and circles added to one path fill as a union.
void Polygon(cairo_t* cr, std::initializer_list<Pt> pts) {
  double area = 0.0;
  for (auto it = pts.begin(); it != pts.end(); ++it) {
    const Pt& q = (it + 1 == pts.end()) ? *pts.begin() : *(it + 1);
    // Shoelace sum, twice the signed area. With y down, a positive sum means clockwise on screen,
    // which is cairo_arc's direction: (0,0), (1,0), (0,1) gives 1 and keeps its order. A negative
    // sum makes the loop below walk the points backwards. Under the default winding rule,
    // overlapping shapes of opposite direction would cancel out and leave a hole.
    area += it->x * q.y - q.x * it->y;
  }
  cairo_new_sub_path(cr);
  auto to = [cr, first = true](const Pt& p) mutable {
    if (first) {
      cairo_move_to(cr, p.x, p.y);
      first = false;
    } else {
      cairo_line_to(cr, p.x, p.y);
    }
  };
  if (area >= 0.0) {
    for (auto it = pts.begin(); it != pts.end(); ++it) to(*it);
  } else {
    for (auto it = pts.end(); it != pts.begin();) to(*--it);
  }
  cairo_close_path(cr);
}

// Consumes the current path, so the next shape starts from an empty one. Every sub-path added
// since the last fill or stroke is painted together in this one colour.
void Fill(cairo_t* cr, Rgb c, double alpha = 1.0) {
  Set(cr, c, alpha);
  cairo_fill(cr);
}
// The stroke is centred on the path: half of `width` covers the fill's rim and the other half
// extends past the shape. Both colours are opaque, and the path is gone afterwards.
void FillStroke(cairo_t* cr, Rgb fill, Rgb line, double width = kLine) {
  Set(cr, fill);
  cairo_fill_preserve(cr);
  Set(cr, line);
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
}
void Stroke(cairo_t* cr, Rgb c, double width, double alpha = 1.0) {
  Set(cr, c, alpha);
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
}

// Releases our reference when a Pattern leaves scope. A context that has the pattern as its source
// keeps a reference of its own.
struct PatternDeleter {
  void operator()(cairo_pattern_t* p) const { cairo_pattern_destroy(p); }
};
using Pattern = std::unique_ptr<cairo_pattern_t, PatternDeleter>;

// Light from the upper left: a soft dome instead of a flat disc.
Pattern DomeGradient(Rgb c) {
  // The gradient grows from a point at the upper left to a circle of radius 1.12 that is nearly
  // centred on the body; the plain body colour sits at 55 percent of the way. Past that circle
  // Cairo extends the last, darkest colour, which is what the tip of a cat's right ear gets.
  Pattern p(cairo_pattern_create_radial(-0.35, -0.42, 0.0, -0.08, -0.1, 1.12));
  const Rgb hi = Lighter(c, 0.38);
  const Rgb lo = Darker(c, 0.2);
  cairo_pattern_add_color_stop_rgb(p.get(), 0.0, hi.r, hi.g, hi.b);
  cairo_pattern_add_color_stop_rgb(p.get(), 0.55, c.r, c.g, c.b);
  cairo_pattern_add_color_stop_rgb(p.get(), 1.0, lo.r, lo.g, lo.b);
  return p;
}

// Clips only ever shrink until a cairo_restore, so callers must wrap this in save and restore. It
// drops the current path first and leaves an empty one behind.
void BodyClip(cairo_t* cr) {
  cairo_new_path(cr);
  Circle(cr, {0.0, 0.0}, kBodyR);
  cairo_clip(cr);
}

// ---- Shapes shared by the faces and accessories ----

void HeartPath(cairo_t* cr, Pt c, double s) {
  // Two mirrored curves, from the bottom point at 0.9 * s below the centre up to the notch at 0.45
  // * s above it and back. This only builds the path, so the caller chooses the paint.
  cairo_new_sub_path(cr);
  cairo_move_to(cr, c.x, c.y + 0.9 * s);
  cairo_curve_to(cr, c.x - 1.25 * s, c.y + 0.05 * s, c.x - 0.85 * s, c.y - 1.05 * s, c.x, c.y - 0.45 * s);
  cairo_curve_to(cr, c.x + 0.85 * s, c.y - 1.05 * s, c.x + 1.25 * s, c.y + 0.05 * s, c.x, c.y + 0.9 * s);
  cairo_close_path(cr);
}

// Walks 2 * points corners, alternating between the outer and the inner radius. Five points give
// ten corners 36 degrees apart, the first one straight up unless `rotation`, in radians, turns it.
void StarPath(cairo_t* cr, Pt c, double outer, double inner, int points, double rotation = 0.0) {
  cairo_new_sub_path(cr);
  for (int i = 0; i < 2 * points; ++i) {
    const double r = (i % 2 == 0) ? outer : inner;
    const double a = rotation + i * kPi / points;
    const double x = c.x + r * std::sin(a);
    const double y = c.y - r * std::cos(a);
    if (i == 0) {
      cairo_move_to(cr, x, y);
    } else {
      cairo_line_to(cr, x, y);
    }
  }
  cairo_close_path(cr);
}

// A four-pointed twinkle with pinched sides.
void Twinkle(cairo_t* cr, Pt c, double s, Rgb fill) {
  // Each side is a curve whose two control points coincide close to the centre, which pulls the
  // side inwards and leaves four sharp tips at distance s.
  cairo_new_sub_path(cr);
  cairo_move_to(cr, c.x, c.y - s);
  cairo_curve_to(cr, c.x + 0.12 * s, c.y - 0.12 * s, c.x + 0.12 * s, c.y - 0.12 * s, c.x + s, c.y);
  cairo_curve_to(cr, c.x + 0.12 * s, c.y + 0.12 * s, c.x + 0.12 * s, c.y + 0.12 * s, c.x, c.y + s);
  cairo_curve_to(cr, c.x - 0.12 * s, c.y + 0.12 * s, c.x - 0.12 * s, c.y + 0.12 * s, c.x - s, c.y);
  cairo_curve_to(cr, c.x - 0.12 * s, c.y - 0.12 * s, c.x - 0.12 * s, c.y - 0.12 * s, c.x, c.y - s);
  cairo_close_path(cr);
  FillStroke(cr, fill, kInk, 0.035);
}

// An almond leaf from base to tip, bulging by `width` on each side.
void LeafPath(cairo_t* cr, Pt base, Pt tip, double width) {
  // (nx, ny) is the leaf's sideways direction scaled to `width`, and the control points of the two
  // edges lie that far to either side of the axis. Base and tip must differ, because the length is
  // a divisor. A cubic reaches three quarters of such an offset, so a width of 0.13 bulges by
  // about 0.1.
  const double dx = tip.x - base.x;
  const double dy = tip.y - base.y;
  const double len = std::hypot(dx, dy);
  const double nx = -dy / len * width;
  const double ny = dx / len * width;
  cairo_new_sub_path(cr);
  cairo_move_to(cr, base.x, base.y);
  cairo_curve_to(cr, base.x + dx * 0.25 + nx, base.y + dy * 0.25 + ny, base.x + dx * 0.7 + nx, base.y + dy * 0.7 + ny,
                 tip.x, tip.y);
  cairo_curve_to(cr, base.x + dx * 0.7 - nx, base.y + dy * 0.7 - ny, base.x + dx * 0.25 - nx, base.y + dy * 0.25 - ny,
                 base.x, base.y);
  cairo_close_path(cr);
}

// ---- The characters ----

enum class MouthKind { Smile, Muzzle, Beak, Wide };

// One character's measurements and colours, in body radii with angles in degrees. Faces and
// accessories are placed from these values, so one drawing routine can serve different characters.
struct Look {
  Rgb body;
  Rgb line;
  Rgb soft;  // inner ears, bellies and face patches
  Pt eye;    // the right eye; the left one mirrors it
  double eyeR;
  Pt cheek;
  double mouthY;
  MouthKind mouth;
  Pt bow;
  double bowAngle;
  Pt hat;
  double hatAngle;
  double hatScale;
  Rgb ribbon;
  Pt mark;  // where a twinkle or a sweat drop goes
  Rgb hatCone;
  Rgb hatStripe;
};

// Fills in common defaults first, then lets the switch override what differs, so a value a case
// doesn't mention is the default. The colour table is indexed without a check; the public
// functions reject bad numbers before this runs. The default branch serves character 8, which the
// other switches name explicitly.
Look LookOf(int character) {
  const Rgb body = FromPalette(kCharacterColors[static_cast<std::size_t>(character)]);
  Look k{};
  k.body = body;
  k.line = Darker(body, 0.72);
  k.soft = Lighter(body, 0.55);
  k.eyeR = 0.2;
  k.mouth = MouthKind::Smile;
  k.bow = Polar(-40.0, 0.74);
  k.bowAngle = -25.0;
  k.hat = {0.0, -0.46};
  k.hatAngle = 0.0;
  k.hatScale = 1.0;
  k.ribbon = kRibbonRed;
  k.hatCone = FromHex(0x3FB8F0);
  k.hatStripe = FromHex(0xFFE45C);
  switch (character) {
    case 0:  // seed
      k.eye = {0.34, 0.02};
      k.cheek = {0.6, 0.26};
      k.mouthY = 0.25;
      // Off to the left and tilted to almost the same angle as its position: Polar(-38, 0.6) is
      // about (-0.37, -0.47).
      k.hat = Polar(-38.0, 0.6);
      k.hatAngle = -36.0;
      k.hatScale = 0.95;
      k.bow = Polar(-58.0, 0.72);
      break;
    case 1:  // chick
      k.eye = {0.36, -0.08};
      k.cheek = {0.62, 0.22};
      k.mouthY = 0.16;
      k.mouth = MouthKind::Beak;
      break;
    case 2:  // cat
      k.eye = {0.38, -0.04};
      k.cheek = {0.64, 0.28};
      k.mouthY = 0.27;
      k.mouth = MouthKind::Muzzle;
      k.soft = Lighter(body, 0.6);
      k.ribbon = kRibbonBlue;
      break;
    case 3:  // frog
      // Has to match the bump centres written out in AddHeadShapes, or the eyes slide off their
      // bumps.
      k.eye = {0.42, -0.58};
      k.eyeR = 0.18;
      k.cheek = {0.62, 0.1};
      k.mouthY = 0.22;
      k.mouth = MouthKind::Wide;
      k.soft = FromHex(0xD8F2A6);
      k.bow = Polar(-70.0, 0.74);
      k.bowAngle = -60.0;
      k.hat = {0.0, -0.3};
      break;
    case 4:  // bear
      k.eye = {0.4, -0.08};
      k.eyeR = 0.19;
      k.cheek = {0.66, 0.24};
      k.mouthY = 0.33;
      k.mouth = MouthKind::Muzzle;
      k.soft = FromHex(0xF2D2A8);
      break;
    case 5:  // penguin
      k.eye = {0.3, -0.04};
      k.eyeR = 0.19;
      k.cheek = {0.58, 0.28};
      k.mouthY = 0.18;
      k.mouth = MouthKind::Beak;
      k.soft = FromHex(0xF6F8FD);
      break;
    case 6:  // fox
      k.eye = {0.36, -0.1};
      k.eyeR = 0.19;
      k.cheek = {0.64, 0.2};
      k.mouthY = 0.35;
      k.mouth = MouthKind::Muzzle;
      k.soft = FromHex(0xFFF4E6);
      break;
    case 7:  // owl
      // The same numbers are written out for the eye discs in DrawMarkings, so the two must change
      // together.
      k.eye = {0.36, -0.1};
      k.eyeR = 0.2;
      k.cheek = {0.68, 0.3};
      k.mouthY = 0.2;
      k.mouth = MouthKind::Beak;
      k.soft = Lighter(body, 0.62);
      break;
    default:  // dragon king
      k.eye = {0.38, -0.1};
      k.cheek = {0.64, 0.2};
      k.mouthY = 0.24;
      k.soft = FromHex(0xFFE3A0);
      k.ribbon = kRibbonBlue;
      k.bow = Polar(-60.0, 0.68);
      k.bowAngle = -45.0;
      k.hatCone = kGold;  // a party hat fit for a king, in place of the crown
      k.hatStripe = FromHex(0xE8344E);
      break;
  }
  // Normally up and to the right of the right eye. The frog's eyes sit so high that the same
  // offset would give (0.72, -0.86), beyond the round body, so it has a fixed spot.
  k.mark = character == 3 ? Pt{0.8, -0.3} : Pt{k.eye.x + 0.3, k.eye.y - 0.28};
  return k;
}

// Features that sit behind the head and break its outline.
void DrawBehind(cairo_t* cr, int character, const Look& k) {
  switch (character) {
    case 4:  // bear: round ears
      for (const double side : {-1.0, 1.0}) {
        // An ear centred at about (0.63, -0.65) with radius 0.3 reaches 1.2 radii from the middle,
        // yet stays inside the square because it lies on the diagonal. DrawHead later covers its
        // inner part.
        const Pt c = Polar(side * 44.0, 0.9);
        cairo_new_path(cr);
        Circle(cr, c, 0.3);
        FillStroke(cr, k.body, k.line);
        Circle(cr, {c.x * 1.04, c.y * 1.04}, 0.17);
        Fill(cr, k.soft);
      }
      break;
    case 8:  // dragon: horns, banded
      for (const double side : {-1.0, 1.0}) {
        const Pt a = Polar(side * 28.0, 0.86);
        const Pt b = Polar(side * 58.0, 0.86);
        const Pt tip = Polar(side * 41.0, 1.23);
        const Pt ca = Polar(side * 31.0, 1.06);
        const Pt cb = Polar(side * 54.0, 1.12);
        // A function rather than a single path because the horn is needed twice: FillStroke uses
        // up the first copy and the second becomes the clip for the bands.
        auto horn = [&] {
          cairo_new_path(cr);
          cairo_move_to(cr, a.x, a.y);
          cairo_curve_to(cr, ca.x, ca.y, tip.x, tip.y, tip.x, tip.y);
          cairo_curve_to(cr, tip.x, tip.y, cb.x, cb.y, b.x, b.y);
          cairo_close_path(cr);
        };
        horn();
        FillStroke(cr, FromHex(0xFFD77A), Darker(FromHex(0xB7893F), 0.6));
        cairo_save(cr);
        horn();
        cairo_clip(cr);
        // The bands are half circles around the body's centre, over the top from left to right,
        // and the clip leaves only the pieces that cross the horn.
        for (const double r : {1.03, 1.14}) {
          cairo_new_sub_path(cr);
          cairo_arc(cr, 0.0, 0.0, r, -kPi, 0.0);
        }
        Stroke(cr, FromHex(0xD49A3A), 0.045);
        cairo_restore(cr);
      }
      break;
    default:
      break;
  }
}

// Extra outline of the head itself: shapes that merge with the round body into one silhouette.
struct Ear {
  Pt a, tip, b;
};
// Shared by the head outline and the inner ears so that both use the same triangle. The base
// corners lie at 0.8, well inside the body's 0.925, so the ear overlaps the head and merges
// without a gap.
Ear PointedEar(int character, double side) {
  if (character == 6) return {Polar(side * 14.0, 0.8), Polar(side * 40.0, 1.18), Polar(side * 63.0, 0.8)};
  return {Polar(side * 12.0, 0.8), Polar(side * 42.0, 1.2), Polar(side * 72.0, 0.8)};
}

// Only adds sub-paths to the head path that DrawHead has begun; characters without such shapes add
// nothing. Every shape must wind the same way as the body's circle to become part of the union.
void AddHeadShapes(cairo_t* cr, int character) {
  if (character == 2 || character == 6) {  // cat and fox: pointed ears
    for (const double side : {-1.0, 1.0}) {
      const Ear e = PointedEar(character, side);
      Polygon(cr, {e.a, e.tip, e.b});
    }
  } else if (character == 3) {  // frog: eye bumps on top
    for (const double side : {-1.0, 1.0}) Circle(cr, {side * 0.42, -0.58}, 0.31);
  } else if (character == 7) {  // owl: feather tufts, swept outwards
    for (const double side : {-1.0, 1.0}) {
      const Pt a = Polar(side * 24.0, 0.7);
      const Pt b = Polar(side * 62.0, 0.78);
      const Pt tip = Polar(side * 50.0, 1.18);
      const Pt c1 = Polar(side * 36.0, 1.05);
      cairo_new_sub_path(cr);
      if (side > 0) {
        cairo_move_to(cr, a.x, a.y);
        cairo_curve_to(cr, c1.x, c1.y, tip.x, tip.y, tip.x, tip.y);
        cairo_line_to(cr, b.x, b.y);
      } else {  // the same winding on both sides, so the union fills
        cairo_move_to(cr, b.x, b.y);
        cairo_line_to(cr, tip.x, tip.y);
        cairo_curve_to(cr, tip.x, tip.y, c1.x, c1.y, a.x, a.y);
      }
      cairo_close_path(cr);
    }
  }
}

// Puts the body and its ears, bumps or tufts into one path, so they share one outline and one
// gradient and show no seam where they meet.
void DrawHead(cairo_t* cr, int character, const Look& k) {
  cairo_new_path(cr);
  Circle(cr, {0.0, 0.0}, kBodyR);
  AddHeadShapes(cr, character);
  // Stroked twice as wide, then filled over: the outline shows only outside the merged shape.
  Set(cr, k.line);
  cairo_set_line_width(cr, 2.0 * kLine);
  cairo_stroke_preserve(cr);
  const Pattern dome = DomeGradient(k.body);
  cairo_set_source(cr, dome.get());
  cairo_fill(cr);
}

// Inner ears and the fox's dark ear tips, over the merged head.
void DrawEars(cairo_t* cr, int character, const Look& k) {
  if (character != 2 && character != 6) return;
  const bool fox = character == 6;
  for (const double side : {-1.0, 1.0}) {
    const Ear e = PointedEar(character, side);
    if (fox) {
      cairo_save(cr);
      cairo_new_path(cr);
      Polygon(cr, {e.a, e.tip, e.b});
      cairo_clip(cr);
      // Even-odd filling of the square plus the circle paints what lies in just one of them, the
      // square's corners beyond radius 1.01. The ear clip reduces that to the part of the ear
      // sticking out past the head. The restore below brings back both the old clip and the normal
      // fill rule.
      cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
      cairo_rectangle(cr, -1.0, -1.0, 2.0, 2.0);
      Circle(cr, {0.0, 0.0}, 1.01);
      Fill(cr, FromHex(0x5B2A1E));
      cairo_restore(cr);
    }
    const Pt c{(e.a.x + e.tip.x + e.b.x) / 3.0, (e.a.y + e.tip.y + e.b.y) / 3.0};
    // Moves a corner towards the triangle's centroid, keeping the fraction t of its distance, so
    // 0.62 makes a smaller ear of the same shape. The fox's tip uses 0.42, which holds the pale
    // inner ear further back from the dark tip.
    auto in = [&](Pt p, double t) { return Pt{c.x + (p.x - c.x) * t, c.y + (p.y - c.y) * t}; };
    Polygon(cr, {in(e.a, 0.62), in(e.tip, fox ? 0.42 : 0.62), in(e.b, 0.62)});
    Fill(cr, fox ? k.soft : Mix(k.soft, kCheek, 0.25));
  }
}

// Patches on the body, kept inside the round head.
void DrawMarkings(cairo_t* cr, int character, const Look& k) {
  cairo_save(cr);
  BodyClip(cr);
  switch (character) {
    case 0:  // seed: a paler face, like the inside of a bean
      Ellipse(cr, 0.0, 0.3, 0.7, 0.56);
      Fill(cr, Lighter(k.body, 0.45), 0.6);
      break;
    case 1:  // chick: a soft belly
      Ellipse(cr, 0.0, 0.82, 0.56, 0.36);
      Fill(cr, Lighter(k.body, 0.5));
      break;
    case 2:  // cat: tabby stripes on the forehead
      for (const double x : {-0.2, 0.0, 0.2}) {
        cairo_move_to(cr, x * 1.2, -0.9);
        // The outer stripes end lower and lean outwards at the top: for x = 0.2 the line runs from
        // (0.24, -0.9) to (0.2, -0.64), while the middle one ends at -0.68.
        cairo_line_to(cr, x, -0.68 + std::abs(x) * 0.2);
      }
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
      Stroke(cr, Darker(k.body, 0.25), 0.1);
      break;
    case 3:  // frog: pale belly
      Ellipse(cr, 0.0, 0.86, 0.66, 0.42);
      Fill(cr, k.soft);
      break;
    case 4:  // bear: muzzle and nose
      Ellipse(cr, 0.0, 0.3, 0.36, 0.27);
      FillStroke(cr, k.soft, Darker(k.soft, 0.35), 0.035);
      Ellipse(cr, 0.0, 0.2, 0.12, 0.085);
      Fill(cr, kInk);
      Ellipse(cr, -0.035, 0.175, 0.04, 0.025);
      Fill(cr, kWhite, 0.8);
      break;
    case 5:  // penguin: white face and belly
      // Two circles and a belly ellipse overlap in a single path. All are wound alike, so one fill
      // merges them into one patch.
      Circle(cr, {-0.3, 0.0}, 0.47);
      Circle(cr, {0.3, 0.0}, 0.47);
      Ellipse(cr, 0.0, 0.45, 0.66, 0.52);
      Fill(cr, k.soft);
      break;
    case 6:  // fox: white cheeks, then the nose
      Ellipse(cr, -0.46, 0.42, 0.54, 0.38, 18.0);
      Ellipse(cr, 0.46, 0.42, 0.54, 0.38, -18.0);
      Fill(cr, k.soft);
      Ellipse(cr, 0.0, 0.25, 0.11, 0.08);
      Fill(cr, kInk);
      Ellipse(cr, -0.03, 0.23, 0.035, 0.022);
      Fill(cr, kWhite, 0.8);
      break;
    case 7:  // owl: eye discs and chest feathers
      Ellipse(cr, 0.0, 0.86, 0.58, 0.4);
      Fill(cr, k.soft);
      for (const Pt p : {Pt{-0.2, 0.66}, Pt{0.2, 0.66}, Pt{0.0, 0.8}, Pt{-0.36, 0.84}, Pt{0.36, 0.84}}) {
        // Each feather is an open V of three points. They collect in one path, and a single stroke
        // after the loop draws all five.
        cairo_move_to(cr, p.x - 0.09, p.y - 0.04);
        cairo_line_to(cr, p.x, p.y + 0.04);
        cairo_line_to(cr, p.x + 0.09, p.y - 0.04);
      }
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
      cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
      Stroke(cr, Mix(k.body, k.soft, 0.4), 0.045);
      // Radius 0.36 around x = -0.36 and 0.36 makes the two discs meet exactly at the middle line.
      for (const double side : {-1.0, 1.0}) Circle(cr, {side * 0.36, -0.1}, 0.36);
      FillStroke(cr, Lighter(k.body, 0.7), Darker(k.body, 0.15), 0.04);
      break;
    case 8:  // dragon: striped belly
      Ellipse(cr, 0.0, 0.84, 0.62, 0.44);
      Fill(cr, k.soft);
      for (const double y : {0.58, 0.74}) {
        // Half the width of the belly ellipse at height y, less 0.06 so the stripe stops short of
        // its edge. At y = 0.58 that is 0.807 * 0.62 - 0.06, about 0.44. A y outside 0.40 to 1.28
        // would take the root of a negative number.
        const double w = std::sqrt(1.0 - std::pow((y - 0.84) / 0.44, 2.0)) * 0.62 - 0.06;
        cairo_move_to(cr, -w, y);
        cairo_curve_to(cr, -w * 0.5, y + 0.05, w * 0.5, y + 0.05, w, y);
      }
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
      Stroke(cr, Darker(k.soft, 0.22), 0.04);
      break;
    default:
      break;
  }
  cairo_restore(cr);
}

// Painted after the markings so the shine lies over them as well. It is translucent white and
// clipped to the body, on the upper left like the light in DomeGradient.
void DrawGloss(cairo_t* cr) {
  cairo_save(cr);
  BodyClip(cr);
  Ellipse(cr, -0.46, -0.5, 0.24, 0.12, -42.0);
  Fill(cr, kWhite, 0.5);
  Circle(cr, {-0.2, -0.72}, 0.05);
  Fill(cr, kWhite, 0.45);
  cairo_restore(cr);
}

// Features in front of the head.
void DrawFront(cairo_t* cr, int character, const Look& k, bool hatOn, bool leftOpen, bool rightOpen) {
  switch (character) {
    case 0: {  // seed: a two-leaf sprout
      const Rgb leaf = FromHex(0x6CCB4A);
      const Rgb leafLine = Darker(FromHex(0x3E8E3A), 0.5);
      cairo_new_path(cr);
      cairo_move_to(cr, 0.0, -0.64);
      cairo_curve_to(cr, 0.02, -0.72, -0.02, -0.8, 0.0, -0.86);
      // The stem is drawn twice along the same curve, wide and dark and then narrow and green,
      // which leaves an outline of 0.04 on each side. The path is repeated because stroking clears
      // it.
      Stroke(cr, leafLine, 0.15);
      cairo_move_to(cr, 0.0, -0.64);
      cairo_curve_to(cr, 0.02, -0.72, -0.02, -0.8, 0.0, -0.86);
      Stroke(cr, leaf, 0.07);
      for (const double side : {-1.0, 1.0}) {
        const Pt base{0.0, -0.84};
        const Pt tip{side * 0.64, -0.86};
        LeafPath(cr, base, tip, 0.13);
        FillStroke(cr, side < 0 ? leaf : Lighter(leaf, 0.12), leafLine, 0.06);
        cairo_move_to(cr, side * 0.08, -0.845);
        cairo_line_to(cr, side * 0.46, -0.86);
        Stroke(cr, Lighter(leaf, 0.45), 0.03);
      }
      break;
    }
    case 1: {  // chick: a tuft, little wings and feet
      // The tuft grows where the party hat stands, and these features are painted after the hat,
      // so it would show through on top of it.
      if (!hatOn) {
        const Rgb tuft = FromHex(0xFFB627);
        for (const Pt tip : {Pt{-0.14, -0.93}, Pt{0.1, -0.95}, Pt{0.33, -0.9}}) {
          LeafPath(cr, {0.02, -0.74}, tip, 0.09);
          FillStroke(cr, tuft, k.line, 0.055);
        }
      }
      for (const double side : {-1.0, 1.0}) {
        Ellipse(cr, side * 0.8, 0.3, 0.14, 0.24, side * -24.0);
        FillStroke(cr, FromHex(0xFFBE2E), k.line, 0.055);
        Ellipse(cr, side * 0.24, 0.87, 0.13, 0.07);
        FillStroke(cr, kBeak, Darker(kBeak, 0.6), 0.045);
      }
      break;
    }
    case 5:  // penguin: orange feet
      for (const double side : {-1.0, 1.0}) {
        Ellipse(cr, side * 0.26, 0.87, 0.15, 0.075);
        FillStroke(cr, kBeak, Darker(kBeak, 0.6), 0.045);
      }
      break;
    case 3:  // frog: white around the open eyes; a closed one is a plain green lid
      for (const double side : {-1.0, 1.0}) {
        if (!(side < 0 ? leftOpen : rightOpen)) continue;
        Circle(cr, {side * k.eye.x, k.eye.y}, 0.25);
        FillStroke(cr, kWhite, Darker(k.body, 0.4), 0.04);
      }
      break;
    case 8: {  // dragon king: the crown, off while he wears the party hat
      if (hatOn) break;
      const Rgb crownLine = Darker(FromHex(0xB07A12), 0.55);
      cairo_new_path(cr);
      cairo_move_to(cr, -0.4, -0.6);
      cairo_line_to(cr, -0.44, -0.9);
      cairo_line_to(cr, -0.2, -0.74);
      cairo_line_to(cr, 0.0, -0.98);
      cairo_line_to(cr, 0.2, -0.74);
      cairo_line_to(cr, 0.44, -0.9);
      cairo_line_to(cr, 0.4, -0.6);
      cairo_close_path(cr);
      // Runs from the crown's highest point to its base, so the full range from light to dark gold
      // falls on the crown.
      Pattern gold(cairo_pattern_create_linear(0.0, -0.98, 0.0, -0.6));
      cairo_pattern_add_color_stop_rgb(gold.get(), 0.0, 1.0, 0.93, 0.55);
      cairo_pattern_add_color_stop_rgb(gold.get(), 1.0, kGold.r * 0.95, kGold.g * 0.8, kGold.b * 0.6);
      cairo_set_source(cr, gold.get());
      cairo_fill_preserve(cr);
      cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
      Stroke(cr, crownLine, 0.06);
      for (const Pt p : {Pt{-0.44, -0.9}, Pt{0.0, -0.98}, Pt{0.44, -0.9}}) {
        Circle(cr, {p.x, p.y + 0.02}, 0.06);
        FillStroke(cr, FromHex(0xFFF3B0), crownLine, 0.035);
      }
      Ellipse(cr, 0.0, -0.7, 0.07, 0.06);
      FillStroke(cr, FromHex(0x35A7F0), crownLine, 0.035);
      for (const double side : {-1.0, 1.0}) {
        Circle(cr, {side * 0.25, -0.66}, 0.04);
        FillStroke(cr, FromHex(0xFF4D6D), crownLine, 0.03);
      }
      break;
    }
    default:
      break;
  }
}

// ---- Faces ----

enum class Eyes { Open, Wink, Sleep, Wide, Star, Heart };
enum class Mouth { Smile, Open, Tiny, O };
// The face of one variant. kExpressions is indexed by the variant number, so its order must agree
// with the variant numbers tested in Draw.
struct Expression {
  Eyes eyes;
  Mouth mouth;
};
// Variant 0 is the plain face; 4 to 6 keep it and add an accessory.
constexpr Expression kExpressions[kVariantCount] = {
    {Eyes::Open, Mouth::Smile}, {Eyes::Wink, Mouth::Open},  {Eyes::Sleep, Mouth::Tiny},
    {Eyes::Wide, Mouth::O},     {Eyes::Open, Mouth::Smile}, {Eyes::Open, Mouth::Open},
    {Eyes::Open, Mouth::Smile}, {Eyes::Star, Mouth::Open},  {Eyes::Heart, Mouth::Smile},
};

// The highlights have the same offset in both eyes instead of being mirrored, so they read as
// light from one side. With r = 0.2 the large one sits 0.052 left of and 0.072 above the centre.
void EyeOpen(cairo_t* cr, Pt p, double r) {
  Ellipse(cr, p.x, p.y, r * 0.8, r);
  Fill(cr, kInk);
  Circle(cr, {p.x - r * 0.26, p.y - r * 0.36}, r * 0.34);
  Fill(cr, kWhite);
  Circle(cr, {p.x + r * 0.3, p.y + r * 0.4}, r * 0.15);
  Fill(cr, kWhite, 0.85);
}

// A closed eye: an arch (happy) or a hanging curve with lashes (asleep).
void EyeClosed(cairo_t* cr, Pt p, double r, bool arch) {
  // With y down, a negative bend lifts the middle of the curve, giving the arch. The curve reaches
  // three quarters of its control offset, which is 0.6 * r: 0.12 for an eye of 0.2.
  const double s = arch ? -1.0 : 1.0;
  cairo_move_to(cr, p.x - r * 0.85, p.y);
  cairo_curve_to(cr, p.x - r * 0.5, p.y + s * r * 0.8, p.x + r * 0.5, p.y + s * r * 0.8, p.x + r * 0.85, p.y);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  Stroke(cr, kInk, r * 0.4);
}

// A white ball with a thick dark rim and a pupil of about half its radius. The white showing all
// round the pupil is what makes the look startled.
void EyeWide(cairo_t* cr, Pt p, double r) {
  Circle(cr, p, r * 1.12);
  FillStroke(cr, kWhite, kInk, r * 0.28);
  Circle(cr, p, r * 0.52);
  Fill(cr, kInk);
  Circle(cr, {p.x - r * 0.18, p.y - r * 0.2}, r * 0.18);
  Fill(cr, kWhite);
}

void EyeStar(cairo_t* cr, Pt p, double r) {
  StarPath(cr, {p.x, p.y + r * 0.05}, r * 1.3, r * 0.62, 5);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  FillStroke(cr, FromHex(0xFFD93B), kInk, r * 0.3);
  Circle(cr, {p.x - r * 0.25, p.y - r * 0.2}, r * 0.2);
  Fill(cr, kWhite);
}

void EyeHeart(cairo_t* cr, Pt p, double r) {
  HeartPath(cr, p, r * 1.15);
  FillStroke(cr, FromHex(0xFF3D6A), kInk, r * 0.28);
  Circle(cr, {p.x - r * 0.42, p.y - r * 0.3}, r * 0.2);
  Fill(cr, kWhite);
}

// Left and right mean sides of the picture. A wink closes the right eye, and the flags Draw passes
// to DrawFront must agree, or the frog would get the white of an open eye behind a closed one.
void DrawEyes(cairo_t* cr, const Look& k, Eyes eyes) {
  const Pt right = k.eye;
  const Pt left = Mirror(k.eye);
  const double r = k.eyeR;
  switch (eyes) {
    case Eyes::Open:
      EyeOpen(cr, left, r);
      EyeOpen(cr, right, r);
      break;
    case Eyes::Wink:
      EyeOpen(cr, left, r);
      EyeClosed(cr, right, r, true);
      break;
    case Eyes::Sleep:
      EyeClosed(cr, left, r, false);
      EyeClosed(cr, right, r, false);
      break;
    case Eyes::Wide:
      EyeWide(cr, left, r);
      EyeWide(cr, right, r);
      break;
    case Eyes::Star:
      EyeStar(cr, left, r);
      EyeStar(cr, right, r);
      break;
    case Eyes::Heart:
      EyeHeart(cr, left, r);
      EyeHeart(cr, right, r);
      break;
  }
}

// Soft-edged blush, so it reads as pink on every body colour instead of muddying it.
void DrawCheeks(cairo_t* cr, const Look& k, double alpha) {
  for (const double side : {-1.0, 1.0}) {
    cairo_save(cr);
    cairo_translate(cr, side * k.cheek.x, k.cheek.y);
    // Flattens circle and gradient together, so the blush is 0.17 wide and about 0.105 high to
    // each side of its centre. Its alpha falls to zero at the rim, which hides the edge.
    cairo_scale(cr, 1.0, 0.62);
    Pattern blush(cairo_pattern_create_radial(0.0, 0.0, 0.0, 0.0, 0.0, 0.17));
    cairo_pattern_add_color_stop_rgba(blush.get(), 0.0, kCheek.r, kCheek.g, kCheek.b, alpha);
    cairo_pattern_add_color_stop_rgba(blush.get(), 0.6, kCheek.r, kCheek.g, kCheek.b, alpha * 0.85);
    cairo_pattern_add_color_stop_rgba(blush.get(), 1.0, kCheek.r, kCheek.g, kCheek.b, 0.0);
    cairo_set_source(cr, blush.get());
    cairo_new_path(cr);
    cairo_arc(cr, 0.0, 0.0, 0.17, 0.0, 2.0 * kPi);
    cairo_fill(cr);
    cairo_restore(cr);
  }
}

// An open mouth: a flat top, a round bottom, a tongue.
void OpenMouth(cairo_t* cr, double cx, double top, double halfWidth, double depth) {
  // The bottom curve's control points lie at 1.3 * depth, and a cubic reaches three quarters of
  // that, so the mouth opens to about 0.98 * depth.
  cairo_new_path(cr);
  cairo_move_to(cr, cx - halfWidth, top);
  cairo_curve_to(cr, cx - halfWidth, top + depth * 1.3, cx + halfWidth, top + depth * 1.3, cx + halfWidth, top);
  cairo_close_path(cr);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_save(cr);
  FillStroke(cr, kMouthInside, kInk, 0.045);
  // The same outline again, because FillStroke has used up the first one. Now it serves as the
  // clip that keeps the tongue inside the mouth; the save above lets the restore remove it.
  cairo_move_to(cr, cx - halfWidth, top);
  cairo_curve_to(cr, cx - halfWidth, top + depth * 1.3, cx + halfWidth, top + depth * 1.3, cx + halfWidth, top);
  cairo_close_path(cr);
  cairo_clip(cr);
  Ellipse(cr, cx + halfWidth * 0.15, top + depth * 1.0, halfWidth * 0.6, depth * 0.45);
  Fill(cr, kTongue);
  cairo_restore(cr);
}

void OMouth(cairo_t* cr, double cx, double cy, double rx, double ry) {
  Ellipse(cr, cx, cy, rx, ry);
  FillStroke(cr, kMouthInside, kInk, 0.045);
}

// A hanging arc that dips to three quarters of `depth`: a depth of 0.14 goes 0.105 below y. The
// ends stay at y.
void Curve(cairo_t* cr, double cx, double y, double halfWidth, double depth, double width) {
  cairo_move_to(cr, cx - halfWidth, y);
  cairo_curve_to(cr, cx - halfWidth * 0.5, y + depth, cx + halfWidth * 0.5, y + depth, cx + halfWidth, y);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  Stroke(cr, kInk, width);
}

void Beak(cairo_t* cr, double y, bool open, bool small, bool owl) {
  const Rgb fill = owl ? FromHex(0xFFC93C) : kBeak;
  const Rgb line = Darker(fill, 0.62);
  // `small` wins over `owl`, so an owl's small beak is 0.1 as well, not a reduced 0.11.
  const double w = small ? 0.1 : (owl ? 0.11 : 0.14);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  if (open) {
    // An open beak is layered from the back: the dark gap, then the lower half, then the upper
    // half, whose outline lies over both.
    Ellipse(cr, 0.0, y + 0.08, w * 0.8, 0.08);
    FillStroke(cr, kMouthInside, kInk, 0.04);
    Polygon(cr, {{-w * 0.85, y + 0.1}, {w * 0.85, y + 0.1}, {0.0, y + 0.22}});
    FillStroke(cr, Darker(fill, 0.08), line, 0.045);
    Polygon(cr, {{-w, y - 0.06}, {w, y - 0.06}, {0.0, y + 0.06}});
    FillStroke(cr, fill, line, 0.045);
  } else {
    Polygon(cr, {{-w, y - 0.06}, {w, y - 0.06}, {0.0, y + (owl ? 0.14 : 0.1)}});
    FillStroke(cr, fill, line, 0.045);
    cairo_move_to(cr, -w * 0.6, y - 0.01);
    cairo_line_to(cr, w * 0.6, y - 0.01);
    Stroke(cr, line, 0.03, 0.7);
  }
  Ellipse(cr, -w * 0.35, y - 0.03, w * 0.25, 0.02);
  Fill(cr, kWhite, 0.7);
}

// The character's MouthKind selects the style and the variant's Mouth selects the shape within it.
// Some facial features that belong to the style, such as the cat's nose and whiskers, are drawn
// here too.
void DrawMouth(cairo_t* cr, int character, const Look& k, Mouth mouth) {
  const double y = k.mouthY;
  switch (k.mouth) {
    case MouthKind::Beak: {
      const bool owl = character == 7;
      // A beak has fewer shapes than the other mouths: Open and O both open it, Tiny makes it
      // narrower and Smile is the plain closed one.
      Beak(cr, y, mouth == Mouth::Open || mouth == Mouth::O, mouth == Mouth::Tiny, owl);
      break;
    }
    case MouthKind::Muzzle: {
      // The nose sits above; a cat has its own small one.
      if (character == 2) {
        Polygon(cr, {{-0.07, 0.15}, {0.07, 0.15}, {0.0, 0.22}});
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        FillStroke(cr, FromHex(0xD9457A), kInk, 0.04);
        for (const double side : {-1.0, 1.0}) {
          cairo_move_to(cr, side * 0.6, 0.16);
          cairo_line_to(cr, side * 0.9, 0.1);
          cairo_move_to(cr, side * 0.6, 0.26);
          cairo_line_to(cr, side * 0.9, 0.3);
        }
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        Stroke(cr, kInk, 0.035, 0.75);
      }
      // An open muzzle mouth doesn't end the case: the lip line below is drawn over its upper
      // edge. The O shape replaces the lip line and so leaves early.
      if (mouth == Mouth::Open) OpenMouth(cr, 0.0, y + 0.05, 0.12, 0.12);
      if (mouth == Mouth::O) {
        OMouth(cr, 0.0, y + 0.08, 0.07, 0.09);
        break;
      }
      const double w = mouth == Mouth::Tiny ? 0.1 : 0.14;
      // A short line down from the nose and two sagging curves that meet at (0, y), stroked
      // together as one path.
      cairo_move_to(cr, 0.0, y - 0.06);
      cairo_line_to(cr, 0.0, y);
      cairo_move_to(cr, -w, y - 0.02);
      cairo_curve_to(cr, -w * 0.9, y + 0.07, -w * 0.1, y + 0.07, 0.0, y);
      cairo_curve_to(cr, w * 0.1, y + 0.07, w * 0.9, y + 0.07, w, y - 0.02);
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
      cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
      Stroke(cr, kInk, 0.05);
      break;
    }
    case MouthKind::Wide:
      switch (mouth) {
        case Mouth::Smile:
          Curve(cr, 0.0, y, 0.42, 0.2, 0.06);
          break;
        case Mouth::Open:
          OpenMouth(cr, 0.0, y, 0.36, 0.2);
          break;
        case Mouth::Tiny:
          Curve(cr, 0.0, y + 0.04, 0.18, 0.07, 0.055);
          break;
        case Mouth::O:
          OMouth(cr, 0.0, y + 0.1, 0.11, 0.13);
          break;
      }
      break;
    case MouthKind::Smile:
      switch (mouth) {
        case Mouth::Smile:
          Curve(cr, 0.0, y, 0.14, 0.14, 0.055);
          break;
        case Mouth::Open:
          OpenMouth(cr, 0.0, y, 0.15, 0.14);
          break;
        case Mouth::Tiny:
          Curve(cr, 0.0, y + 0.02, 0.08, 0.06, 0.05);
          break;
        case Mouth::O:
          OMouth(cr, 0.0, y + 0.06, 0.08, 0.1);
          break;
      }
      if (character == 8 && mouth == Mouth::Open) {  // the king's little fang
        // The fang hangs from the mouth's flat top edge at y, right of the middle, so it is
        // painted after OpenMouth.
        Polygon(cr, {{0.03, y}, {0.11, y}, {0.075, y + 0.08}});
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        FillStroke(cr, kWhite, kInk, 0.03);
      }
      break;
  }
}

// ---- Accessories ----

void Bow(cairo_t* cr, const Look& k) {
  cairo_save(cr);
  cairo_translate(cr, k.bow.x, k.bow.y);
  cairo_rotate(cr, k.bowAngle * kPi / 180.0);
  const Rgb line = Darker(k.ribbon, 0.6);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  for (const double side : {-1.0, 1.0}) {
    cairo_new_path(cr);
    cairo_move_to(cr, 0.0, 0.0);
    cairo_curve_to(cr, side * 0.12, -0.26, side * 0.34, -0.22, side * 0.34, -0.02);
    cairo_curve_to(cr, side * 0.34, 0.2, side * 0.12, 0.22, 0.0, 0.0);
    cairo_close_path(cr);
    FillStroke(cr, k.ribbon, line, 0.05);
    cairo_move_to(cr, side * 0.08, -0.05);
    cairo_curve_to(cr, side * 0.14, -0.14, side * 0.24, -0.14, side * 0.27, -0.06);
    Stroke(cr, Lighter(k.ribbon, 0.5), 0.035);
  }
  Ellipse(cr, 0.0, 0.0, 0.08, 0.09);
  FillStroke(cr, Lighter(k.ribbon, 0.15), line, 0.045);
  cairo_restore(cr);
}

// Drawn with the middle of the brim as the origin, so position, tilt and scale come from the
// transform alone. The cone rises 0.44 above the brim and is 0.6 wide before scaling.
void PartyHat(cairo_t* cr, const Look& k) {
  cairo_save(cr);
  cairo_translate(cr, k.hat.x, k.hat.y);
  cairo_rotate(cr, k.hatAngle * kPi / 180.0);
  cairo_scale(cr, k.hatScale, k.hatScale);
  const Rgb cone = k.hatCone;
  const Rgb line = Darker(cone, 0.7);
  const double w = 0.3;
  const double h = 0.44;
  cairo_new_path(cr);
  cairo_move_to(cr, -w, 0.0);
  cairo_line_to(cr, 0.0, -h);
  cairo_line_to(cr, w, 0.0);
  cairo_curve_to(cr, w * 0.5, 0.06, -w * 0.5, 0.06, -w, 0.0);
  cairo_close_path(cr);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  Set(cr, cone);
  cairo_fill_preserve(cr);
  cairo_save(cr);
  cairo_clip_preserve(cr);
  // Diagonal stripes.
  cairo_new_path(cr);
  for (int i = -3; i <= 3; ++i) {
    const double x = i * 0.13;
    // Seven bands 0.08 wide at steps of 0.13, each leaning 0.2 to the right on the way up. They
    // run past the cone at both ends, and the clip trims them.
    Polygon(cr, {{x - 0.04, 0.1}, {x + 0.04, 0.1}, {x + 0.24, -0.5}, {x + 0.16, -0.5}});
  }
  Fill(cr, k.hatStripe);
  cairo_restore(cr);
  Stroke(cr, line, 0.05 / k.hatScale);
  Circle(cr, {0.0, -h}, 0.075);
  // Dividing by the hat's scale cancels the transform, so the line is 0.04 body radii thick on a
  // hat of any size.
  FillStroke(cr, FromHex(0xFF5C8A), Darker(FromHex(0xFF5C8A), 0.6), 0.04 / k.hatScale);
  cairo_restore(cr);
}

void Glasses(cairo_t* cr, const Look& k) {
  // Lenses scale with the eyes: an eye of 0.2 gets a lens of 0.31.
  const double r = k.eyeR * 1.55;
  const Rgb frame = FromHex(0x3A2440);
  for (const double side : {-1.0, 1.0}) {
    Circle(cr, {side * k.eye.x, k.eye.y}, r);
    Set(cr, FromHex(0xCDEBFF), 0.35);
    cairo_fill_preserve(cr);
    Stroke(cr, frame, 0.065);
    // A glint on the lens.
    cairo_move_to(cr, side * k.eye.x - r * 0.55, k.eye.y - r * 0.15);
    cairo_line_to(cr, side * k.eye.x - r * 0.15, k.eye.y - r * 0.55);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    Stroke(cr, kWhite, 0.05, 0.8);
  }
  // The bridge spans the space between the inner lens edges, so each eye must be further from the
  // middle than the lens radius. The penguin is the tightest: 0.3 - 0.19 * 1.55 leaves about
  // 0.006.
  const double gap = k.eye.x - r;
  cairo_move_to(cr, -gap, k.eye.y - r * 0.2);
  cairo_curve_to(cr, -gap * 0.4, k.eye.y - r * 0.45, gap * 0.4, k.eye.y - r * 0.45, gap, k.eye.y - r * 0.2);
  Stroke(cr, frame, 0.06);
}

void Zs(cairo_t* cr) {
  auto z = [cr](Pt c, double s) {
    cairo_move_to(cr, c.x - s, c.y - s);
    cairo_line_to(cr, c.x + s, c.y - s);
    cairo_line_to(cr, c.x - s, c.y + s);
    cairo_line_to(cr, c.x + s, c.y + s);
  };
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  for (const auto& [c, s] : {std::pair{Pt{0.6, -0.46}, 0.1}, std::pair{Pt{0.8, -0.72}, 0.065}}) {
    // Each letter is stroked in white and again in a narrower blue, leaving a pale rim of about
    // 0.03 that keeps it readable on any colour. The path is rebuilt between the strokes because
    // the first one clears it.
    z(c, s);
    Stroke(cr, kWhite, 0.12);
    z(c, s);
    Stroke(cr, FromHex(0x4A5FC8), 0.055);
  }
}

void SweatDrop(cairo_t* cr, Pt c, double s) {
  cairo_new_path(cr);
  cairo_move_to(cr, c.x, c.y - s);
  cairo_curve_to(cr, c.x + 0.2 * s, c.y - 0.3 * s, c.x + 0.7 * s, c.y + 0.1 * s, c.x + 0.7 * s, c.y + 0.4 * s);
  // With y down, going from angle 0 to pi passes through the bottom, so the arc carries on from
  // the right side's curve to the left side, where the last curve climbs back to the tip.
  cairo_arc(cr, c.x, c.y + 0.4 * s, 0.7 * s, 0.0, kPi);
  cairo_curve_to(cr, c.x - 0.7 * s, c.y + 0.1 * s, c.x - 0.2 * s, c.y - 0.3 * s, c.x, c.y - s);
  cairo_close_path(cr);
  FillStroke(cr, FromHex(0x9ED8FF), FromHex(0x2B5E8C), 0.04);
  Ellipse(cr, c.x - 0.25 * s, c.y + 0.35 * s, 0.15 * s, 0.25 * s);
  Fill(cr, kWhite, 0.8);
}

// Expects validated numbers, since kExpressions is indexed directly, and a transform that maps
// [-1, 1] onto the target. It changes the context's line cap and join and doesn't restore them.
void Draw(cairo_t* cr, int character, int variant) {
  const Look k = LookOf(character);
  const Expression e = kExpressions[variant];
  const bool hatOn = variant == 5;
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);

  // Each step paints over the earlier ones, so the order matters: the head hides the roots of
  // horns and round ears, markings and gloss lie on the head, and the face goes on top.
  DrawBehind(cr, character, k);
  DrawHead(cr, character, k);
  DrawEars(cr, character, k);
  DrawMarkings(cr, character, k);
  DrawGloss(cr);
  // The hat goes on before the front features: the frog's eyes and the sprout's leaves sit over its brim.
  if (hatOn) PartyHat(cr, k);
  DrawFront(cr, character, k, hatOn, e.eyes != Eyes::Sleep, e.eyes != Eyes::Sleep && e.eyes != Eyes::Wink);

  DrawCheeks(cr, k, e.eyes == Eyes::Heart ? 0.95 : 0.7);
  DrawEyes(cr, k, e.eyes);
  DrawMouth(cr, character, k, e.mouth);

  // Adds what belongs to a single variant, over the finished face. Variant 0 has nothing to add,
  // and the hat of variant 5 is already painted, so both take the default branch.
  switch (variant) {
    case 1:
      Twinkle(cr, k.mark, 0.1, FromHex(0xFFE45C));
      break;
    case 2:
      Zs(cr);
      break;
    case 3:
      SweatDrop(cr, k.mark, 0.12);
      break;
    case 4:
      Bow(cr, k);
      break;
    case 6:
      Glasses(cr, k);
      break;
    case 7:
      Twinkle(cr, {-0.68, -0.5}, 0.12, FromHex(0xFFE45C));
      Twinkle(cr, {0.7, 0.56}, 0.09, kWhite);
      break;
    case 8:
      HeartPath(cr, {0.66, -0.5}, 0.13);
      FillStroke(cr, FromHex(0xFF5C8A), kInk, 0.04);
      break;
    default:
      break;
  }
}

}  // namespace

// Pads the character to two digits and appends the variant: 3 and 5 give "035". The error messages
// below also use it for rejected numbers, so it has to accept any values.
std::string PictureKey(int character, int variant) {
  std::string key = std::to_string(character);
  if (key.size() < 2) key.insert(0, 2 - key.size(), '0');
  return key + std::to_string(variant);
}

// For callers with their own surface and transform. Bad numbers throw before anything is drawn,
// but Cairo's own errors stay in the context, where the caller has to check for them.
void DrawCharacterOn(cairo_t* cr, int character, int variant) {
  if (character < 0 || character >= kCharacterCount || variant < 0 || variant >= kVariantCount) {
    throw std::invalid_argument("no character picture " + PictureKey(character, variant));
  }
  Draw(cr, character, variant);
}

// Returns tightly packed rows of premultiplied ARGB pixels, the layout Cairo itself uses, so the
// result can be wrapped in a surface again with a stride of width * 4. Throws
// std::invalid_argument for numbers out of range or a size below 8.
ArtPicture DrawCharacter(int character, int variant, int sizePx) {
  if (character < 0 || character >= kCharacterCount || variant < 0 || variant >= kVariantCount || sizePx < 8) {
    throw std::invalid_argument("no character picture " + PictureKey(character, variant) + " at " +
                                std::to_string(sizePx) + " px");
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, sizePx, sizePx);
  cairo_t* cr = cairo_create(surface);
  const double half = sizePx / 2.0;
  cairo_translate(cr, half, half);
  cairo_scale(cr, half, half);
  Draw(cr, character, variant);
  // Read before the context is destroyed, because its status can't be queried afterwards.
  const cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  // Cairo may hold back drawing; flushing completes it before the pixels are read directly.
  cairo_surface_flush(surface);

  ArtPicture picture{PictureKey(character, variant), sizePx, sizePx, {}};
  picture.argb.resize(static_cast<std::size_t>(sizePx) * static_cast<std::size_t>(sizePx));
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  // Copied row by row because Cairo chooses the surface's stride, which may be longer than the
  // pixels of a row, while the picture has no padding.
  for (int y = 0; y < sizePx; ++y) {
    std::memcpy(picture.argb.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(sizePx),
                data + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride),
                static_cast<std::size_t>(sizePx) * sizeof(std::uint32_t));
  }
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    throw std::runtime_error("drawing character " + picture.key + " failed: " + cairo_status_to_string(status));
  }
  return picture;
}

// The first call draws the whole set and later calls return the same vector. Initialising a local
// static is thread-safe, so concurrent first callers wait for one drawing run.
const std::vector<ArtPicture>& CharacterPictures() {
  static const std::vector<ArtPicture> pictures = [] {
    std::vector<ArtPicture> all(kCharacterCount * kVariantCount);
    // The vector already has its full size and each index writes only its own element, so the
    // workers need no lock.
    eng::ParallelFor(all.size(), [&all](std::size_t i) {
      const int n = static_cast<int>(i);
      // Pictures are grouped by character: character c, variant v is at c * kVariantCount + v.
      // With nine variants, index 23 is character 2, variant 5.
      all[i] = DrawCharacter(n / kVariantCount, n % kVariantCount, kPictureSize);
    });
    return all;
  }();
  return pictures;
}

}  // namespace mergeduel
