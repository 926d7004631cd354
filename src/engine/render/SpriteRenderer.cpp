#include "engine/render/SpriteRenderer.hpp"

#include <cmath>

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

std::uint64_t SpriteRenderer::contentKey() const {
  KeyHasher h;
  h.Add(sprite.get());
  h.Add(sprite && sprite->texture ? sprite->texture->id() : 0);
  h.Add(sprite ? sprite->pixelsPerUnit : 0.0f);
  h.Add(color.r).Add(color.g).Add(color.b).Add(color.a);
  h.Add(static_cast<std::uint64_t>(flipX) | static_cast<std::uint64_t>(flipY) << 1);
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
  // World rotation is counter-clockwise in world axes; with +y down that is clockwise on screen, as SDL turns.
  renderer.DrawPicture(cache_, *sprite->texture, dst, color, transform().rotation(),
                       static_cast<SDL_RendererFlip>(flip));
}

}  // namespace eng
