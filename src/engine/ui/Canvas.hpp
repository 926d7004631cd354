#pragma once
// A canvas draws the interface objects below it in hierarchy order (parents before children, children in
// order), over every camera. Canvases draw by sortingOrder, then in the order they were made; a canvas
// below another canvas is a layer of its own with its own sortingOrder.

#include <SDL.h>

#include <functional>
#include <vector>

#include "engine/render/Drawable.hpp"
#include "engine/ui/RectTransform.hpp"

namespace eng {

class Graphic;

// Fades and locks a whole subtree.
class CanvasGroup : public Component {
 public:
  float alpha = 1.0f;
  bool interactable = true;
  bool blocksRaycasts = true;
};

// Clips the subtree to this rectangle (its screen bounds).
class RectMask2D : public Component {};

// What a walk over a canvas knows at each graphic.
struct UiNode {
  Graphic* graphic = nullptr;
  UiPlacement placement;  // without the button press squeeze when walking for hit tests
  float alpha = 1.0f;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool clipped = false;  // inside a RectMask2D
  SDL_Rect clip{};       // screen pixels, when clipped
};

class Canvas : public ScreenLayer {
 public:
  int sortingOrder = 0;

  int layerOrder() const override { return sortingOrder; }
  void DrawScreen(Renderer& renderer) override;

  // No canvas above it: it covers the reference area.
  bool isRootCanvas() const;
  // Visits every active graphic of this canvas's layer in drawing order. Drawing walks apply the press
  // squeeze and the masks' clips on the renderer; hit-test walks do neither.
  void Walk(bool forDrawing, const std::function<void(const UiNode&)>& visit, Renderer* renderer = nullptr);

  // Active canvases in drawing order.
  static std::vector<Canvas*> ActiveInDrawOrder();
  // The same into `out` (emptied first), which keeps its room for the next call.
  static void ActiveInDrawOrder(std::vector<Canvas*>& out);
  // The nearest canvas at or above `object`.
  static Canvas* Of(const GameObject& object);
};

}  // namespace eng
