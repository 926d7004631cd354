#pragma once
// An orthographic camera. Its viewport is a rectangle in fractions of the screen measured from the bottom
// left (x, y, width, height); the world's +y is down on screen, like SDL's pixels.

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Object.hpp"

namespace eng {

class Camera : public Component {
 public:
  Camera();
  ~Camera() override;

  float orthographicSize = 5.0f;  // half the view height in world units
  Color backgroundColor = Color::Hex(0x314d79);
  float depth = 0.0f;               // cameras draw from low to high
  std::uint32_t cullingMask = ~0u;  // layer bits (1u << gameObject.layer()) it draws
  // Called before the camera draws; may call Renderer::Get().ClearScreen(...).
  std::function<void(Camera&)> onPreCull;

  Rect rect() const { return rect_; }
  void SetRect(Rect r) { rect_ = r; }
  // Viewport in screen pixels, origin top left like SDL (x, y is its top-left corner).
  Rect pixelRect() const;
  SDL_Rect pixelRectRounded() const;
  // World units to screen pixels.
  float pixelsPerUnit() const;

  Vec2 ScreenToWorldPoint(Vec2 screenPx) const;
  Vec2 WorldToScreenPoint(Vec2 world) const;

  // First active camera tagged "MainCamera", else the first active camera; null if none.
  static Camera* main();
  // Active cameras in drawing order (depth, then creation).
  static std::vector<Camera*> AllActive();
  // The same into `out` (its old contents go), so a caller can reuse one list.
  static void AllActive(std::vector<Camera*>& out);

 private:
  Rect rect_{0.0f, 0.0f, 1.0f, 1.0f};
};

}  // namespace eng
