#pragma once
// Interface images: a sprite stretched over the rectangle (or a plain colour without one), optionally cut
// by a fill amount; and rounded rectangles drawn anti-aliased with Cairo, with an outline and a soft shadow.

#include <memory>

#include "engine/render/Sprite.hpp"
#include "engine/ui/Graphic.hpp"

namespace eng {

enum class FillMethod { Horizontal, Vertical, Radial360 };

class Image : public Graphic {
 public:
  std::shared_ptr<Sprite> sprite;
  float fillAmount = 1.0f;  // 0..1; below 1 only part of the image is drawn
  FillMethod fillMethod = FillMethod::Horizontal;
  // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial360: 0 bottom, 1 right, 2 top, 3 left.
  int fillOrigin = 0;
  bool fillClockwise = true;
  bool preserveAspect = false;  // fit the sprite inside the rectangle instead of stretching it

  void Draw(const UiDrawContext& ctx) override;

 protected:
  // Draws `texture` over `area` with this image's fill applied.
  void DrawFilled(const UiDrawContext& ctx, Texture& texture, Rect area, Color tint) const;
};

// A sprite, when set, is drawn over the rounded fill, kept to its aspect.
class RoundedImage : public Image {
 public:
  float cornerRadius = 32.0f;  // reference units; clamped to half the shorter side
  Color outlineColor = Color::Clear();
  float outlineWidth = 0.0f;  // reference units, drawn inside the edge
  Color shadowColor = Color::Clear();
  Vec2 shadowOffset{0.0f, -10.0f};  // reference units, y up
  float shadowSoftness = 18.0f;     // reference units

  void Draw(const UiDrawContext& ctx) override;
  // How many times its pictures were drawn again (they are kept until the size or shape changes).
  int shapeBuilds() const { return builds_; }

 private:
  struct ShapeKey {
    int w = 0, h = 0, radius = 0, outline = 0, soft = -1;
    bool operator==(const ShapeKey&) const = default;
  };
  ShapeKey key_;
  ShapeKey shadowKey_;
  std::shared_ptr<Texture> fill_, outline_, shadow_;
  int builds_ = 0;
};

}  // namespace eng
