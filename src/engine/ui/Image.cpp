/*
 * Draws sprites, plain colours and rounded panels, each optionally cut by a fill amount. Image
 * fits its area and hands it to DrawFilled, which picks a whole quad or a polygon. RoundedImage
 * first makes white masks for the current pixel size, keeps them under a key, then layers shadow,
 * fill, outline and sprite in that order. The masks carry padding, so each is drawn over a
 * rectangle inflated by the same amount.
 */
#include "engine/ui/Image.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/render/Renderer.hpp"
#include "engine/render/Texture.hpp"

namespace eng {

namespace {

constexpr int kPadPx = 2;  // room for the anti-aliased edge

// The polygon (fan from its centre) that a radial fill of `amount` covers, in the square-normalised space of
// `area` so that a quarter always covers a quarter of the picture.
std::vector<Vec2> RadialFan(Rect area, float amount, int origin, bool clockwise) {
  static constexpr float kStart[4] = {-90.0f, 0.0f, 90.0f, 180.0f};  // bottom, right, top, left (y up)
  // The double remainder brings a negative origin into range as well: -1 becomes 3, the left side.
  const float start = kStart[((origin % 4) + 4) % 4];
  const float dir = clockwise ? -1.0f : 1.0f;
  const float sweep = amount * 360.0f;
  std::vector<float> steps{0.0f, sweep};
  // Each corner of the square that the sweep passes becomes a point, or the polygon would cut
  // straight across it. From the top, clockwise, with amount 0.25, the sweep is 90 and the corner
  // at 45 degrees lies 45 along, so the points are the centre, top middle, top right corner and
  // right middle.
  for (int k = 0; k < 4; ++k) {
    const float corner = 45.0f + 90.0f * static_cast<float>(k);
    // The difference can reach -405 (corner 315, start -90, clockwise), so 720 is added to keep
    // fmod's argument positive.
    const float along = std::fmod((corner - start) * dir + 720.0f, 360.0f);
    if (along > 0.0f && along < sweep) steps.push_back(along);
  }
  std::sort(steps.begin(), steps.end());
  const Vec2 centre{area.x + area.width * 0.5f, area.y + area.height * 0.5f};
  // The centre comes first because DrawPolygon fans from the first point. That keeps the triangles
  // right even above one half, where the shape is no longer convex.
  std::vector<Vec2> pts{centre};
  for (float s : steps) {
    const float th = (start + dir * s) * kDegToRad;
    const float cs = std::cos(th), sn = std::sin(th);
    // Stretches the unit direction until its larger part is 1, which puts the point on the
    // square's edge; at 45 degrees t is about 1.414 and the point is the corner itself.
    const float t = 1.0f / std::max(std::fabs(cs), std::fabs(sn));
    pts.push_back({centre.x + cs * t * area.width * 0.5f, centre.y + sn * t * area.height * 0.5f});
  }
  return pts;
}

void RoundedPath(cairo_t* cr, double x, double y, double w, double h, double r) {
  r = std::max(0.0, std::min(r, std::min(w, h) * 0.5));
  // Starts apart from any earlier path, so no line joins the ring's inner shape to its outer one.
  // The straight sides need no calls: cairo_arc draws a line from the last point to its own start.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -kPi / 2.0, 0.0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0.0, kPi / 2.0);
  cairo_arc(cr, x + r, y + h - r, r, kPi / 2.0, kPi);
  cairo_arc(cr, x + r, y + r, r, kPi, 3.0 * kPi / 2.0);
  cairo_close_path(cr);
}

// A white mask of the rounded rectangle (or of its outline ring when ring > 0), padded on every side. Cairo
// draws only coverage; every pixel stays white so filtering never pulls in a dark fringe. Painted when first
// drawn (with the frame's other new pictures, on every core, when a scene's first frame is laid out ahead).
std::vector<std::uint32_t> PaintShape(int w, int h, double radius, double ring) {
  const int tw = w + 2 * kPadPx, th = h + 2 * kPadPx;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, tw, th);
  cairo_t* cr = cairo_create(surface);
  RoundedPath(cr, kPadPx, kPadPx, w, h, radius);
  if (ring > 0.0) {
    // At half the shorter side the inner shape shrinks to nothing and the ring fills the whole
    // shape; a larger inset would give a negative size.
    const double inset = std::min(ring, std::min(w, h) * 0.5);
    RoundedPath(cr, kPadPx + inset, kPadPx + inset, w - 2 * inset, h - 2 * inset, std::max(0.0, radius - inset));
    // Both paths run the same way round, so the default winding rule would fill the middle too;
    // even-odd leaves it open.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  }
  cairo_fill(cr);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  // Cairo may pad its rows, so the source steps by stride while the result is packed at tw.
  const int stride = cairo_image_surface_get_stride(surface);
  std::vector<std::uint32_t> px(static_cast<std::size_t>(tw) * th);
  for (int y = 0; y < th; ++y) {
    for (int x = 0; x < tw; ++x) {
      px[static_cast<std::size_t>(y) * tw + x] =
          (static_cast<std::uint32_t>(data[static_cast<std::ptrdiff_t>(y) * stride + x]) << 24) | 0xFFFFFFu;
    }
  }
  cairo_surface_destroy(surface);
  return px;
}

std::shared_ptr<Texture> MakeShape(int w, int h, double radius, double ring) {
  // The size given here must match what PaintShape returns. The lambda copies its values because
  // painting can happen after this call has ended.
  return Texture::Painted(
      w + 2 * kPadPx, h + 2 * kPadPx, [w, h, radius, ring] { return PaintShape(w, h, radius, ring); },
      ring > 0.0 ? "rounded-outline" : "rounded-fill");
}

// A soft shadow: the rounded rectangle's distance field through a smooth falloff.
std::vector<std::uint32_t> PaintShadow(int w, int h, float radius, int soft) {
  // The extra margin lets the falloff reach zero before the picture ends, so the shadow shows no
  // cut edge.
  const int margin = soft + kPadPx;
  const int tw = w + 2 * margin, th = h + 2 * margin;
  const float hx = static_cast<float>(w) * 0.5f, hy = static_cast<float>(h) * 0.5f;
  const float r = std::min(radius, std::min(hx, hy));
  std::vector<std::uint32_t> px(static_cast<std::size_t>(tw) * th);
  for (int y = 0; y < th; ++y) {
    for (int x = 0; x < tw; ++x) {
      const float qx = std::fabs(static_cast<float>(x) + 0.5f - static_cast<float>(tw) * 0.5f) - (hx - r);
      const float qy = std::fabs(static_cast<float>(y) + 0.5f - static_cast<float>(th) * 0.5f) - (hy - r);
      const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
      // Signed distance to the rounded edge in pixels: negative inside, zero on the edge, positive
      // outside.
      const float d = std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
      float a;
      if (soft <= 0) {
        // A hard edge gets a one-pixel ramp, from full at d = -0.5 to nothing at d = 0.5; the
        // other branch would divide by zero here.
        a = Clamp01(0.5f - d);
      } else {
        // The fade runs from soft / 2 inside the edge to soft outside it. With soft 18 that is 9
        // pixels in to 18 out, and on the edge itself t is 2/3 and a about 0.74.
        const float t = Clamp01((static_cast<float>(soft) - d) / (1.5f * static_cast<float>(soft)));
        a = t * t * (3.0f - 2.0f * t);
      }
      px[static_cast<std::size_t>(y) * tw + x] =
          (static_cast<std::uint32_t>(std::lround(a * 255.0f)) << 24) | 0xFFFFFFu;
    }
  }
  return px;
}

std::shared_ptr<Texture> MakeShadow(int w, int h, float radius, int soft) {
  const int margin = soft + kPadPx;
  return Texture::Painted(
      w + 2 * margin, h + 2 * margin, [w, h, radius, soft] { return PaintShadow(w, h, radius, soft); },
      "rounded-shadow");
}

Rect Inflate(Rect r, float by) { return {r.x - by, r.y - by, r.width + 2.0f * by, r.height + 2.0f * by}; }

}  // namespace

void Image::Draw(const UiDrawContext& ctx) {
  const Color tint = DrawColor(ctx.alpha);
  if (tint.a <= 0.0f) return;
  Texture* texture = sprite && sprite->texture ? sprite->texture.get() : nullptr;
  Rect area = ctx.rect;
  if (texture && preserveAspect && area.width > 0.0f && area.height > 0.0f) {
    const float aspect = static_cast<float>(texture->width()) / static_cast<float>(texture->height());
    // A square sprite in a 200 by 100 area gives w = 100 and h = 100, moved in by 50 on the left.
    const float w = std::min(area.width, area.height * aspect);
    const float h = w / aspect;
    area = {area.x + (area.width - w) * 0.5f, area.y + (area.height - h) * 0.5f, w, h};
  }
  DrawFilled(ctx, texture ? *texture : *Renderer::WhiteTexture(), area, tint);
}

// The polygons are mapped against the full area, not the filled part, so a partial fill cuts the
// picture instead of squeezing it.
void Image::DrawFilled(const UiDrawContext& ctx, Texture& texture, Rect area, Color tint) const {
  const float f = Clamp01(fillAmount);
  if (f <= 0.0f || tint.a <= 0.0f) return;
  if (f >= 1.0f) {
    ctx.DrawQuad(texture, area, tint);
    return;
  }
  if (fillMethod == FillMethod::Radial360) {
    const auto fan = RadialFan(area, f, fillOrigin, fillClockwise);
    ctx.DrawPolygon(texture, area, fan, tint);
    return;
  }
  Rect part = area;
  if (fillMethod == FillMethod::Horizontal) {
    part.width = area.width * f;
    // With f = 0.25 and a 200 wide area at x = 0, origin 1 keeps the 50 units starting at x = 150.
    if (fillOrigin == 1) part.x = area.x + area.width - part.width;
  } else {
    part.height = area.height * f;
    if (fillOrigin == 1) part.y = area.y + area.height - part.height;
  }
  const Vec2 corners[4] = {{part.x, part.y},
                           {part.x + part.width, part.y},
                           {part.x + part.width, part.y + part.height},
                           {part.x, part.y + part.height}};
  ctx.DrawPolygon(texture, area, corners, tint);
}

void RoundedImage::Draw(const UiDrawContext& ctx) {
  const Color tint = DrawColor(ctx.alpha);
  // The tint includes the image's own alpha, so a fully transparent image also skips its shadow,
  // outline and sprite.
  if (tint.a <= 0.0f) return;
  const float s = ctx.canvasScale;
  // Drawn at the canvas's pixel size; scale tweens stretch the kept pictures instead of redrawing them.
  const int w = static_cast<int>(std::lround(ctx.rect.width * s));
  const int h = static_cast<int>(std::lround(ctx.rect.height * s));
  if (w <= 0 || h <= 0 || s <= 0.0f) return;
  // The radius and outline are rounded before they are compared, so tiny changes don't repaint.
  // The outline is held in quarter pixels: 3 pixels are stored as 12 and divided by 4 again for
  // painting. soft stays at -1, as fill and outline don't depend on it.
  ShapeKey key{w, h,
               static_cast<int>(std::lround(std::min(cornerRadius * s, 0.5f * static_cast<float>(std::min(w, h))))),
               static_cast<int>(std::lround(std::max(0.0f, outlineWidth) * s * 4.0f)), -1};
  if (!(key == key_) || !fill_) {
    fill_ = MakeShape(w, h, key.radius, 0.0);
    outline_ = key.outline > 0 ? MakeShape(w, h, key.radius, key.outline / 4.0) : nullptr;
    key_ = key;
    ++builds_;
  }
  // The padding is in pixels but the area is in reference units; dividing by s makes the mask's
  // body land exactly on the rectangle.
  const float padRef = static_cast<float>(kPadPx) / s;
  const Rect area = Inflate(ctx.rect, padRef);

  // The shadow picture is always drawn whole, so a partly filled image goes without one.
  if (shadowColor.a > 0.0f && fillAmount >= 1.0f) {
    ShapeKey sk = key;
    // The shadow doesn't depend on the outline, so clearing it here keeps an outline change from
    // repainting the shadow.
    sk.outline = 0;
    sk.soft = static_cast<int>(std::lround(std::max(0.0f, shadowSoftness) * s));
    if (!(sk == shadowKey_) || !shadow_) {
      shadow_ = MakeShadow(w, h, static_cast<float>(key.radius), sk.soft);
      shadowKey_ = sk;
    }
    Color sc = Modulate(shadowColor, ctx.alpha);
    sc.a *= color.a;
    Rect sa = Inflate(ctx.rect, static_cast<float>(sk.soft + kPadPx) / s);
    sa.x += shadowOffset.x;
    sa.y += shadowOffset.y;
    ctx.DrawQuad(*shadow_, sa, sc);
  }
  DrawFilled(ctx, *fill_, area, tint);
  if (outline_ && outlineColor.a > 0.0f) {
    // Like the fill's own alpha, fading the image fades its outline.
    Color oc = Modulate(outlineColor, ctx.alpha);
    oc.a *= color.a;
    DrawFilled(ctx, *outline_, area, oc);
  }
  if (sprite && sprite->texture) {
    // The picture sits on the panel, kept to its aspect.
    Texture& texture = *sprite->texture;
    Rect pic = ctx.rect;
    const float aspect = static_cast<float>(texture.width()) / static_cast<float>(texture.height());
    const float pw = std::min(pic.width, pic.height * aspect);
    const float ph = pw / aspect;
    pic = {pic.x + (pic.width - pw) * 0.5f, pic.y + (pic.height - ph) * 0.5f, pw, ph};
    ctx.DrawQuad(texture, pic, tint);
  }
}

}  // namespace eng
