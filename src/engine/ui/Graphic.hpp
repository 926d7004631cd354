#pragma once
// Something a canvas draws: images and text. Colours multiply with the button transition tint, the
// canvas groups above and the material's fade.

#include <SDL.h>

#include <memory>
#include <span>

#include "engine/core/Object.hpp"
#include "engine/ui/Affine.hpp"
#include "engine/ui/Material.hpp"

namespace eng {

class Renderer;
class Texture;
class RectTransform;

// What a graphic needs to draw itself.
struct UiDrawContext {
  Renderer& renderer;
  Affine toScreen;           // its own space (pivot-relative, y up) to screen pixels
  Rect rect;                 // its rectangle in its own space
  float alpha = 1.0f;        // from the canvas groups above
  float canvasScale = 1.0f;  // screen pixels per reference unit

  // Draws `texture` so that it covers `area` (own space); src in texture pixels (null: all).
  void DrawQuad(Texture& texture, Rect area, Color tint, const SDL_Rect* src = nullptr,
                bool snapToPixels = false) const;
  // A convex polygon in own space, filled from `texture` mapped onto `area` (fan from the first point).
  void DrawPolygon(Texture& texture, Rect area, std::span<const Vec2> points, Color tint) const;
};

class Graphic : public Component {
 public:
  Color color = Color::White();
  bool raycastTarget = true;
  std::shared_ptr<Material> material;

  virtual void Draw(const UiDrawContext& ctx) = 0;
  // The colour it is drawn with: colour x transition tint x group alpha x (1 - _FadeAmount).
  Color DrawColor(float groupAlpha) const { return Modulate(color, groupAlpha); }
  // Any colour of this graphic (an outline, say) under the same tint, groups and fade.
  Color Modulate(Color base, float groupAlpha) const;
  RectTransform* rectTransform() const;

  // Set by a Button's colour transition.
  Color transitionTint = Color::White();
};

}  // namespace eng
