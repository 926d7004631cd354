#pragma once
// A sprite in the world, centred on its object, sized texture pixels / pixelsPerUnit x lossyScale, rotated
// with the object and tinted by `color`.

#include <memory>
#include <optional>

#include "engine/render/Drawable.hpp"
#include "engine/render/PictureCache.hpp"
#include "engine/render/Sprite.hpp"

namespace eng {

class SpriteRenderer : public WorldDrawable {
 public:
  std::shared_ptr<Sprite> sprite;
  Color color = Color::White();
  bool flipX = false;
  bool flipY = false;
  // When set, nothing of the picture shows outside this world rectangle (x and y its corner of least x and
  // y), give or take a pixel: a piece whose crown reaches past its body stays inside the container that
  // holds it. A picture whose visible pixels lie inside anyway is drawn unclipped, exactly as without one.
  std::optional<Rect> clipWorld;

  // World size of the drawn sprite (zero without a sprite).
  Vec2 WorldSize() const;
  void DrawWorld(Renderer& renderer, const Camera& camera) override;
  std::uint64_t contentKey() const override;
  // Keeps the picture at the size and angle it was last drawn at.
  const PictureCache& pictureCache() const { return cache_; }

 private:
  PictureCache cache_;
};

}  // namespace eng
