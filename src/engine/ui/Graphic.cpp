/*
 * Turns own-space shapes and colours into screen-pixel calls on the renderer. DrawQuad reduces the
 * toScreen map to a centred rectangle, an angle and a flip, while DrawPolygon maps each point by
 * itself. Neither reads the context's alpha, so the tint passed in must already hold it, as
 * Modulate's result does.
 */
#include "engine/ui/Graphic.hpp"

#include <cmath>
#include <vector>

#include "engine/render/Renderer.hpp"
#include "engine/render/Texture.hpp"
#include "engine/ui/RectTransform.hpp"

namespace eng {

void UiDrawContext::DrawQuad(Texture& texture, Rect area, Color tint, const SDL_Rect* src, bool snapToPixels) const {
  if (area.width <= 0.0f || area.height <= 0.0f) return;
  // The rectangle is built around its mapped centre, so turning it about the middle keeps it in
  // place. Only the axis lengths, the x axis's angle and the mirroring are kept; a shear would be
  // lost.
  const Vec2 centre = toScreen.Apply({area.x + area.width * 0.5f, area.y + area.height * 0.5f});
  const Vec2 ex = toScreen.ApplyVector({1.0f, 0.0f});
  const Vec2 ey = toScreen.ApplyVector({0.0f, 1.0f});
  const float w = ex.Length() * area.width;
  const float h = ey.Length() * area.height;
  float angle = std::atan2(ex.y, ex.x) * kRadToDeg;
  // Rounding noise becomes exactly zero, because the pixel snap below tests for equality.
  if (std::fabs(angle) < 1e-3f) angle = 0.0f;
  // Own space has y up and screen space y down, so an unmirrored map has a negative determinant.
  const SDL_RendererFlip flip = (ex.x * ey.y - ex.y * ey.x) > 0.0f ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE;
  SDL_FRect dst{centre.x - w * 0.5f, centre.y - h * 0.5f, w, h};
  if (snapToPixels && angle == 0.0f && flip == SDL_FLIP_NONE) {
    // Text stays crisp when its pixels land on the output's pixels.
    dst.x = std::round(dst.x);
    dst.y = std::round(dst.y);
    dst.w = std::round(dst.w);
    dst.h = std::round(dst.h);
  }
  renderer.DrawTexture(texture, dst, tint, angle, src, flip);
}

void UiDrawContext::DrawPolygon(Texture& texture, Rect area, std::span<const Vec2> points, Color tint) const {
  if (points.size() < 3 || area.width <= 0.0f || area.height <= 0.0f) return;
  const SDL_Color c = ToSdl(tint);
  // Kept from one polygon to the next: drawing a frame needs no heap.
  static thread_local std::vector<SDL_Vertex> verts;
  static thread_local std::vector<int> indices;
  verts.clear();
  indices.clear();
  for (const Vec2& p : points) {
    const Vec2 s = toScreen.Apply(p);
    verts.push_back(SDL_Vertex{SDL_FPoint{s.x, s.y}, c,
                               SDL_FPoint{(p.x - area.x) / area.width, 1.0f - (p.y - area.y) / area.height}});
  }
  // Five points give the triangles 0-1-2, 0-2-3 and 0-3-4.
  for (int i = 1; i + 1 < static_cast<int>(points.size()); ++i) {
    indices.push_back(0);
    indices.push_back(i);
    indices.push_back(i + 1);
  }
  renderer.DrawTriangles(&texture, verts, indices);
}

Color Graphic::Modulate(Color base, float groupAlpha) const {
  Color c{base.r * transitionTint.r, base.g * transitionTint.g, base.b * transitionTint.b,
          base.a * transitionTint.a * Clamp01(groupAlpha)};
  // A material without the parameter leaves alpha alone. With tint alpha 0.5, group 0.5 and fade
  // 0.2, a base alpha of 1 ends at 0.2.
  if (material) c.a *= 1.0f - Clamp01(material->GetFloat(kFadeAmount, 0.0f));
  return c;
}

RectTransform* Graphic::rectTransform() const { return GetComponent<RectTransform>(); }

}  // namespace eng
