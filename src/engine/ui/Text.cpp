#include "engine/ui/Text.hpp"

#include <cmath>

#include "engine/render/Renderer.hpp"
#include "engine/render/Texture.hpp"
#include "engine/ui/Font.hpp"

namespace eng {

namespace {

text::HAlign HorizontalOf(TextAnchor a) {
  switch (a) {
    case TextAnchor::UpperLeft:
    case TextAnchor::MiddleLeft:
    case TextAnchor::LowerLeft:
      return text::HAlign::Left;
    case TextAnchor::UpperRight:
    case TextAnchor::MiddleRight:
    case TextAnchor::LowerRight:
      return text::HAlign::Right;
    default:
      return text::HAlign::Center;
  }
}

// What a label that shrinks to fit has to fit into, in pixels.
struct FitRoom {
  bool on = false;
  int width = 0;
  int height = 0;
  int minPx = 0;
  bool outline = false;
};

// Draws the text at the style's size, or at the largest size that fits `room`; false when nothing is visible.
// Runs on any thread (each has its own fonts).
bool LayOut(std::string_view text, text::TextStyle style, const FitRoom& room, text::TextImage& out) {
  if (room.on) {
    const int basePx = style.pixelSize;
    const int baseOutlinePx = style.outlinePx;
    // The outline reaches past the letters on both sides, so it takes its share of the room too.
    auto outlineAt = [&](int px) { return room.outline ? std::max(1, baseOutlinePx * px / basePx) : 0; };
    auto fits = [&](int px) {
      text::TextStyle t = style;
      t.pixelSize = px;
      const auto m = text::Measure(text, t);
      const int reach = 2 * outlineAt(px);
      return m && m->first + reach <= room.width && m->second + reach <= room.height;
    };
    if (!fits(style.pixelSize)) {
      int lo = room.minPx, hi = style.pixelSize - 1;
      while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        if (fits(mid)) {
          lo = mid;
        } else {
          hi = mid - 1;
        }
      }
      style.pixelSize = std::max(1, lo);
      style.outlinePx = outlineAt(style.pixelSize);
    }
  }
  return text::Render(text, style, out);
}

int VerticalOf(TextAnchor a) {  // 0 upper, 1 middle, 2 lower
  switch (a) {
    case TextAnchor::UpperLeft:
    case TextAnchor::UpperCenter:
    case TextAnchor::UpperRight:
      return 0;
    case TextAnchor::LowerLeft:
    case TextAnchor::LowerCenter:
    case TextAnchor::LowerRight:
      return 2;
    default:
      return 1;
  }
}

}  // namespace

void Text::Draw(const UiDrawContext& ctx) {
  const Color tint = DrawColor(ctx.alpha);
  const float s = ctx.canvasScale;
  if (text.empty() || tint.a <= 0.0f || s <= 0.0f) return;

  // Strings are compared in place and copied only when they changed: this runs every frame for every label.
  Key key;
  key.bold = bold;
  key.px = std::max(1, static_cast<int>(std::lround(fontSize * s)));
  key.outlinePx = outlineWidth > 0.0f ? std::max(1, static_cast<int>(std::lround(outlineWidth * s))) : 0;
  key.wrapPx = wrap ? std::max(1, static_cast<int>(std::floor(ctx.rect.width * s))) : 0;
  key.fitHeightPx = bestFit ? static_cast<int>(std::floor(ctx.rect.height * s)) : 0;
  key.minPx = bestFit ? std::max(1, static_cast<int>(std::lround(minFontSize * s))) : 0;
  key.lineSpacing = lineSpacing;
  key.align = static_cast<int>(HorizontalOf(alignment));

  const bool same = hasPicture_ && key == key_ && keyText_ == text && keyFont_ == font;
  if (!same) {
    text::TextStyle style;
    style.family = font;
    style.bold = bold;
    style.pixelSize = key.px;
    style.outlinePx = key.outlinePx;
    style.wrapWidthPx = key.wrapPx;
    style.lineSpacing = lineSpacing;
    style.align = HorizontalOf(alignment);
    FitRoom room;
    if (bestFit) {
      // The largest size that fits the rectangle.
      room = FitRoom{true, static_cast<int>(std::floor(ctx.rect.width * s)), key.fitHeightPx, key.minPx,
                     outlineWidth > 0.0f};
    }
    if (ctx.renderer.deferring()) {
      // Laid out on another core with the frame's other new labels; drawn when the frame is walked again.
      auto ahead = std::make_shared<Ahead>();
      ahead->key = key;
      ahead->text = text;
      ahead->font = font;
      ahead_ = ahead;
      ctx.renderer.Defer([ahead, style, room] { ahead->visible = LayOut(ahead->text, style, room, ahead->image); });
      return;
    }
    key_ = key;
    keyText_ = text;
    keyFont_ = font;
    hasPicture_ = true;
    ++renders_;
    // Drawn into a kept image; a picture of the same size as the last, held by nobody else, is repainted
    // in place (a clock), so that a label that changes every frame makes no new texture.
    thread_local text::TextImage drawn;
    const bool laidAhead = ahead_ && ahead_->key == key && ahead_->text == text && ahead_->font == font;
    text::TextImage& image = laidAhead ? ahead_->image : drawn;
    const bool visible = laidAhead ? ahead_->visible : LayOut(text, style, room, image);
    if (visible) {
      const auto reuse = [&](std::shared_ptr<Texture>& kept, const std::vector<std::uint32_t>& pixels,
                             const char* name) {
        if (pixels.empty()) {
          kept.reset();
        } else if (kept && kept.use_count() == 1 && kept->width() == image.width && kept->height() == image.height) {
          kept->Repaint(pixels);
        } else {
          kept = std::make_shared<Texture>(image.width, image.height, pixels, name);
        }
      };
      reuse(fill_, image.fill, "text");
      reuse(outline_, image.outline, "text-outline");
      padPx_ = image.pad;
      picturePx_ = {static_cast<float>(image.width), static_cast<float>(image.height)};
    } else {
      fill_.reset();
      outline_.reset();
      picturePx_ = {};
    }
    ahead_.reset();
    renderedSize_ = picturePx_ / s;
  }
  if (!fill_) return;

  // Place the picture in the rectangle (own space, y up); the outline's reach hangs over the edges.
  const Vec2 size = picturePx_ / s;
  const float pad = static_cast<float>(padPx_) / s;
  const Rect& r = ctx.rect;
  float x = r.x + (r.width - size.x) * 0.5f;
  if (HorizontalOf(alignment) == text::HAlign::Left) x = r.x - pad;
  if (HorizontalOf(alignment) == text::HAlign::Right) x = r.x + r.width - size.x + pad;
  float y = r.y + (r.height - size.y) * 0.5f;
  if (VerticalOf(alignment) == 0) y = r.y + r.height + pad - size.y;
  if (VerticalOf(alignment) == 2) y = r.y - pad;
  const Rect area{x, y, size.x, size.y};

  if (shadowOffset.x != 0.0f || shadowOffset.y != 0.0f) {
    Color sc = Modulate(shadowColor, ctx.alpha);
    sc.a *= color.a;
    const Rect shifted{area.x + shadowOffset.x, area.y + shadowOffset.y, area.width, area.height};
    ctx.DrawQuad(outline_ ? *outline_ : *fill_, shifted, sc, nullptr, true);
  }
  if (outline_ && outlineColor.a > 0.0f) {
    Color oc = Modulate(outlineColor, ctx.alpha);
    oc.a *= color.a;
    ctx.DrawQuad(*outline_, area, oc, nullptr, true);
  }
  ctx.DrawQuad(*fill_, area, tint, nullptr, true);
}

}  // namespace eng
