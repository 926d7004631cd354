#pragma once
// Reference units: the interface is laid out on 1080 x 2280 units, scaled to fit the main camera's pixel
// viewport (the smaller of the two ratios) and centred in it.

#include <string_view>

#include "engine/core/Math.hpp"
#include "engine/ui/Affine.hpp"

namespace eng {

class GameObject;
class Scene;

namespace ui {

inline constexpr float kReferenceWidth = 1080.0f;
inline constexpr float kReferenceHeight = 2280.0f;

// The main camera's viewport in screen pixels (origin top left), or the whole output without a camera.
Rect ViewportPixels();
// Screen pixels per reference unit.
float CanvasScale();
// Reference units with the origin at the top left (as input files use) to screen pixels, and back.
Vec2 ReferenceToScreen(Vec2 refTopLeft);
Vec2 ScreenToReference(Vec2 screenPx);
// Canvas units (origin bottom left, y up) to screen pixels.
Affine CanvasToScreen();
// The first active object with that name that is part of the interface (has a RectTransform), else the
// first active object with that name; null if none.
GameObject* FindActiveByName(Scene& scene, std::string_view name);

}  // namespace ui
}  // namespace eng
