#pragma once
// What the renderer draws: world drawables (sprites, particles) through each camera, then screen layers
// (canvases) over everything. Both kinds sign in when made and out when destroyed; the renderer asks each
// whether it is active at draw time, so pooled inactive objects cost nothing but a check.

#include <cstdint>
#include <vector>

#include "engine/core/Object.hpp"

namespace eng {

class Renderer;
class Camera;

class WorldDrawable : public Component {
 public:
  WorldDrawable();
  ~WorldDrawable() override;

  int sortingOrder = 0;
  // Set by a scene's builder for what never changes while the scene lives (a backdrop, a container): the
  // renderer draws the leading run of such drawables once into a picture of the camera's view and copies
  // that picture each frame, until the window size, the camera or one of them changes.
  bool staticLayer = false;

  // Draws in screen pixels through `camera`.
  virtual void DrawWorld(Renderer& renderer, const Camera& camera) = 0;
  // Everything besides the object's transform that changes what DrawWorld draws, folded into one number.
  virtual std::uint64_t contentKey() const { return 0; }
  std::uint64_t serial() const { return serial_; }

  static const std::vector<WorldDrawable*>& All();

 private:
  std::uint64_t serial_;
};

class ScreenLayer : public Component {
 public:
  ScreenLayer();
  ~ScreenLayer() override;

  virtual int layerOrder() const = 0;
  virtual void DrawScreen(Renderer& renderer) = 0;
  std::uint64_t serial() const { return serial_; }

  static const std::vector<ScreenLayer*>& All();

 private:
  std::uint64_t serial_;
};

}  // namespace eng
