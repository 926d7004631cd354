/*
 * Maps between world units and screen pixels through a fractional viewport, and picks cameras from
 * a list of those alive. Constructors append to the list and destructors remove from it, so it
 * stays in creation order. Pixel values are worked out from the current screen size on each call.
 */
#include "engine/render/Camera.hpp"

#include <algorithm>
#include <cmath>

#include "engine/render/Renderer.hpp"

namespace eng {

namespace {
std::vector<Camera*>& Cameras() {
  static std::vector<Camera*> list;
  return list;
}
}  // namespace

Camera::Camera() { Cameras().push_back(this); }

Camera::~Camera() {
  auto& list = Cameras();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

Rect Camera::pixelRect() const {
  const float w = static_cast<float>(Screen::width());
  const float h = static_cast<float>(Screen::height());
  // Flips y from bottom-up to top-down: on an 800 pixel high screen, y 0 with height 0.25 starts
  // at pixel 600.
  return Rect{rect_.x * w, (1.0f - rect_.y - rect_.height) * h, rect_.width * w, rect_.height * h};
}

// Rounds the edges, not the size, so that neighbouring viewports meet without gap or overlap: two
// halves of a 101 pixel width become 51 and 50.
SDL_Rect Camera::pixelRectRounded() const {
  const Rect r = pixelRect();
  const int x0 = static_cast<int>(std::lround(r.x));
  const int y0 = static_cast<int>(std::lround(r.y));
  const int x1 = static_cast<int>(std::lround(r.x + r.width));
  const int y1 = static_cast<int>(std::lround(r.y + r.height));
  return SDL_Rect{x0, y0, x1 - x0, y1 - y0};
}

float Camera::pixelsPerUnit() const {
  // The floor keeps a zero or negative size from dividing by zero or mirroring the view.
  const float half = orthographicSize > 1e-6f ? orthographicSize : 1e-6f;
  return pixelRect().height / (2.0f * half);
}

Vec2 Camera::ScreenToWorldPoint(Vec2 screenPx) const {
  const Rect r = pixelRect();
  const float ppu = pixelsPerUnit();
  // A viewport of no height has no scale to divide by.
  if (ppu <= 0.0f) return transform().position();
  const Vec2 centre{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
  return transform().position() + (screenPx - centre) / ppu;
}

Vec2 Camera::WorldToScreenPoint(Vec2 world) const {
  const Rect r = pixelRect();
  const Vec2 centre{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
  return centre + (world - transform().position()) * pixelsPerUnit();
}

Camera* Camera::main() {
  Camera* first = nullptr;
  for (Camera* c : Cameras()) {
    if (!c->isActiveAndEnabled()) continue;
    if (c->gameObject().CompareTag("MainCamera")) return c;
    if (!first) first = c;
  }
  return first;
}

std::vector<Camera*> Camera::AllActive() {
  std::vector<Camera*> out;
  AllActive(out);
  return out;
}

void Camera::AllActive(std::vector<Camera*>& out) {
  out.clear();
  for (Camera* c : Cameras()) {
    if (!c->isActiveAndEnabled()) continue;
    // Insertion keeps creation order among equal depths, with no buffer to allocate.
    auto at = std::upper_bound(out.begin(), out.end(), c, [](Camera* a, Camera* b) { return a->depth < b->depth; });
    out.insert(at, c);
  }
}

}  // namespace eng
