#pragma once
// An interface rectangle, with Unity's conventions: anchors (fractions of the parent's rectangle), a pivot
// (fraction of its own), anchoredPosition (pivot relative to the anchors' reference point) and sizeDelta
// (size beyond the anchors' span), all in reference units with y up. The object's Transform gives scale and
// rotation (degrees, counter-clockwise on screen) about the pivot; its localPosition is not used — move an
// interface object through anchoredPosition.

#include "engine/core/Object.hpp"
#include "engine/ui/Affine.hpp"

namespace eng {

class Canvas;

// Where a rectangle lies: its rectangle in its own space (relative to its pivot) and the map from that
// space to canvas units (origin at the canvas's bottom left, y up).
struct UiPlacement {
  Affine toCanvas;
  Rect rect;
};

class RectTransform : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition;
  Vec2 sizeDelta{100.0f, 100.0f};

  void SetAnchors(Vec2 min, Vec2 max) {
    anchorMin = min;
    anchorMax = max;
  }
  // Fills the parent, inset by the given margins (left, bottom) and (right, top).
  void Stretch(Vec2 insetMin = {}, Vec2 insetMax = {});
  // Unity's offsets: the lower-left and upper-right corners relative to their anchors.
  Vec2 offsetMin() const { return anchoredPosition - Vec2{sizeDelta.x * pivot.x, sizeDelta.y * pivot.y}; }
  Vec2 offsetMax() const {
    return anchoredPosition + Vec2{sizeDelta.x * (1.0f - pivot.x), sizeDelta.y * (1.0f - pivot.y)};
  }
  void SetOffsets(Vec2 min, Vec2 max);

  // Its rectangle relative to its pivot, in its own units (Unity's rect).
  Rect rect() const { return Placement().rect; }
  Vec2 size() const {
    const Rect r = rect();
    return {r.width, r.height};
  }
  // Bounds in canvas units (origin bottom left, y up), scale and rotation included.
  Rect ReferenceRect() const;
  // The centre in screen pixels.
  Vec2 ScreenCenter() const;
  Affine LocalToScreen() const;
  Vec2 ScreenToLocal(Vec2 screenPx) const;
  bool ContainsScreenPoint(Vec2 screenPx) const;

  UiPlacement Placement() const;
  // This rectangle placed inside a parent placed at `parent`; `withFeedback` adds the press squeeze.
  UiPlacement PlaceIn(const UiPlacement& parent, bool withFeedback) const;

  // Visual only (a button's press squeeze): scales drawing about the pivot, not hit tests.
  float feedbackScale = 1.0f;
};

// Placement of any object under a canvas: objects without a RectTransform take their parent's rectangle.
UiPlacement PlacementOf(const GameObject& object, bool withFeedback = false);
// The canvas's own rectangle: a root canvas covers the reference area.
UiPlacement RootCanvasPlacement();

}  // namespace eng
