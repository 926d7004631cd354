/*
 * Fits the fixed reference area into the viewport and converts points between the two, and also
 * looks up scene objects by name. Every conversion computes the scale and origin afresh, so a
 * changed viewport counts from the next call.
 */
#include "engine/ui/UiSpace.hpp"

#include <algorithm>

#include "engine/core/Scene.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/ui/RectTransform.hpp"

namespace eng::ui {

Rect ViewportPixels() {
  // Without a renderer the scale comes out as 1 and the origin as zero.
  if (Renderer::TryGet() == nullptr) return {0.0f, 0.0f, kReferenceWidth, kReferenceHeight};
  if (const Camera* main = Camera::main()) return main->pixelRect();
  return {0.0f, 0.0f, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}

namespace {
struct Fit {
  float scale;
  Vec2 origin;  // screen position of the reference area's top-left corner
};
Fit ComputeFit() {
  const Rect vp = ViewportPixels();
  const float s = std::max(0.0f, std::min(vp.width / kReferenceWidth, vp.height / kReferenceHeight));
  // A 540 x 1200 viewport gives scale 0.5 and leaves 60 pixels of height, so the origin is (0,
  // 30).
  return {s, {vp.x + (vp.width - kReferenceWidth * s) * 0.5f, vp.y + (vp.height - kReferenceHeight * s) * 0.5f}};
}
}  // namespace

float CanvasScale() { return ComputeFit().scale; }

Vec2 ReferenceToScreen(Vec2 ref) {
  const Fit f = ComputeFit();
  return f.origin + ref * f.scale;
}

Vec2 ScreenToReference(Vec2 screenPx) {
  const Fit f = ComputeFit();
  if (f.scale <= 0.0f) return {};
  return (screenPx - f.origin) / f.scale;
}

Affine CanvasToScreen() {
  const Fit f = ComputeFit();
  // The negative y scale flips the axis: canvas y 0 lands on the area's bottom edge.
  return Affine{f.scale, 0.0f, 0.0f, -f.scale, f.origin.x, f.origin.y + kReferenceHeight * f.scale};
}

GameObject* FindActiveByName(Scene& scene, std::string_view name) {
  GameObject* plain = nullptr;
  for (const auto& o : scene.objects()) {
    if (o->destroyRequested() || o->name() != name || !o->activeInHierarchy()) continue;
    if (o->GetComponent<RectTransform>()) return o.get();
    // Remembered while the search goes on, since a later match with a RectTransform wins.
    if (!plain) plain = o.get();
  }
  return plain;
}

}  // namespace eng::ui
