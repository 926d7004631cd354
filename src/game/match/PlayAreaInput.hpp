#pragma once
// The player's hands on the board: press on the play area picks up the waiting piece, dragging aims it,
// release drops it. Keys and gamepads do the same (see Controls.hpp): arrows, A/D, the d-pad or the left stick
// pick it up and move it; Space, Enter or the pad's A drops it on release.

#include "engine/core/Object.hpp"

namespace mergeduel {

class LogicManager;

class PlayAreaInput : public eng::Component {
 public:
  void Update() override;

  float keySpeed = 4.5f;  // world units per second while an arrow is held

  // A press at `screenPx` lands on the player's play area: inside the picture, on the container or just
  // above its drop line.
  static bool OnPlayArea(const LogicManager& lm, eng::Vec2 screenPx);

 private:
  bool pointerDrag_ = false;
};

}  // namespace mergeduel
