#include "engine/render/SpriteRenderer.hpp"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

#include "engine/render/Camera.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/render/internal/KeyHasher.hpp"

namespace eng {

Vec2 SpriteRenderer::WorldSize() const {
  if (!sprite || !sprite->texture || sprite->pixelsPerUnit <= 0.0f) return {};
  const Vec2 s = transform().lossyScale();
  return {static_cast<float>(sprite->texture->width()) / sprite->pixelsPerUnit * std::fabs(s.x),
          static_cast<float>(sprite->texture->height()) / sprite->pixelsPerUnit * std::fabs(s.y)};
}

namespace {

// Screen pixels from a float, kept within int range for a rectangle that reaches far off the screen.
int Pixel(float v) { return static_cast<int>(std::lround(std::clamp(v, -1.0e7f, 1.0e7f))); }

}  // namespace

std::uint64_t SpriteRenderer::contentKey() const {
  KeyHasher h;
  h.Add(sprite.get());
  h.Add(sprite && sprite->texture ? sprite->texture->id() : 0);
  h.Add(sprite ? sprite->pixelsPerUnit : 0.0f);
  h.Add(color.r).Add(color.g).Add(color.b).Add(color.a);
  h.Add(static_cast<std::uint64_t>(flipX) | static_cast<std::uint64_t>(flipY) << 1);
  if (clipWorld) h.Add(clipWorld->x).Add(clipWorld->y).Add(clipWorld->width).Add(clipWorld->height);
  return h.value();
}

void SpriteRenderer::DrawWorld(Renderer& renderer, const Camera& camera) {
  if (!sprite || !sprite->texture || color.a <= 0.0f) return;
  const Vec2 size = WorldSize() * camera.pixelsPerUnit();
  if (size.x <= 0.0f || size.y <= 0.0f) return;
  const Vec2 centre = camera.WorldToScreenPoint(transform().position());
  const Vec2 scale = transform().lossyScale();
  int flip = SDL_FLIP_NONE;
  if (flipX != (scale.x < 0.0f)) flip |= SDL_FLIP_HORIZONTAL;
  if (flipY != (scale.y < 0.0f)) flip |= SDL_FLIP_VERTICAL;
  const SDL_FRect dst{centre.x - size.x * 0.5f, centre.y - size.y * 0.5f, size.x, size.y};
  const float angle = transform().rotation();
  const SDL_Rect* outer = renderer.clip();
  const SDL_Rect kept = outer ? *outer : SDL_Rect{};
  bool clipped = false;
  if (clipWorld) {
    const Vec2 a = camera.WorldToScreenPoint({clipWorld->x, clipWorld->y});
    const Vec2 b = camera.WorldToScreenPoint({clipWorld->x + clipWorld->width, clipWorld->y + clipWorld->height});
    const int x0 = Pixel(std::min(a.x, b.x)), y0 = Pixel(std::min(a.y, b.y));
    SDL_Rect area{x0, y0, Pixel(std::max(a.x, b.x)) - x0, Pixel(std::max(a.y, b.y)) - y0};
    if (outer && !SDL_IntersectRect(&area, &kept, &area)) return;
    // Where the visible pixels land, turned as drawn. Clipping only when they reach more than a pixel past
    // the rectangle keeps every other picture (one resting against its edge) exactly as it is drawn without
    // a clip: SDL scales a clipped picture's visible part alone, a fraction of a pixel off.
    const Texture& t = *sprite->texture;
    const SDL_Rect o = t.OpaqueBounds();
    if (o.w <= 0 || o.h <= 0) return;
    const float kx = size.x / static_cast<float>(t.width()), ky = size.y / static_cast<float>(t.height());
    float lx0 = (static_cast<float>(o.x) - 0.5f * static_cast<float>(t.width())) * kx;
    float lx1 = lx0 + static_cast<float>(o.w) * kx;
    float ly0 = (static_cast<float>(o.y) - 0.5f * static_cast<float>(t.height())) * ky;
    float ly1 = ly0 + static_cast<float>(o.h) * ky;
    if (flip & SDL_FLIP_HORIZONTAL) std::tie(lx0, lx1) = std::pair{-lx1, -lx0};
    if (flip & SDL_FLIP_VERTICAL) std::tie(ly0, ly1) = std::pair{-ly1, -ly0};
    const float rad = angle * (3.14159265358979f / 180.0f);
    const float co = std::cos(rad), si = std::sin(rad);
    float bx0 = 1e9f, bx1 = -1e9f, by0 = 1e9f, by1 = -1e9f;
    for (const float lx : {lx0, lx1}) {
      for (const float ly : {ly0, ly1}) {
        const float x = centre.x + lx * co - ly * si;  // clockwise on screen, as SDL turns
        const float y = centre.y + lx * si + ly * co;
        bx0 = std::min(bx0, x);
        bx1 = std::max(bx1, x);
        by0 = std::min(by0, y);
        by1 = std::max(by1, y);
      }
    }
    constexpr float kSlack = 1.0f;
    clipped = bx0 + kSlack < static_cast<float>(area.x) || by0 + kSlack < static_cast<float>(area.y) ||
              bx1 - kSlack > static_cast<float>(area.x + area.w) || by1 - kSlack > static_cast<float>(area.y + area.h);
    if (clipped) renderer.SetClip(&area);
  }
  // World rotation is counter-clockwise in world axes; with +y down that is clockwise on screen, as SDL turns.
  renderer.DrawPicture(cache_, *sprite->texture, dst, color, angle, static_cast<SDL_RendererFlip>(flip));
  if (clipped) renderer.SetClip(outer ? &kept : nullptr);
}

}  // namespace eng
