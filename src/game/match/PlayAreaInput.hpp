#pragma once
// The hands on the boards: each frame, what the devices on this screen did becomes the SideInput of the
// side they belong to, and only that input reaches the match. The player's side takes the pointer (press on
// the play area picks up the waiting piece, dragging aims it, release drops it) and the keys and gamepads
// (see Controls.hpp); with two people on one screen the keyboard splits in halves and the right half plays
// the other board.

#include <array>
#include <functional>
#include <optional>

#include "engine/core/Object.hpp"
#include "game/match/SideInput.hpp"
#include "game/shell/Controls.hpp"

namespace mergeduel {

class LogicManager;

class PlayAreaInput : public eng::Component {
 public:
  void Update() override;

  // The one of the scene's match controller, or null.
  static PlayAreaInput* Instance();

  float keySpeed = 4.5f;  // world units per second while an arrow is held

  // A press at `screenPx` lands on the player's play area: inside the picture, on the container or just
  // above its drop line.
  static bool OnPlayArea(const LogicManager& lm, eng::Vec2 screenPx, bool isPlayer = true);

  // In a duel over the network this screen's hands play one board, whichever it is, with every device (the
  // pointer, all the keys, the gamepads); the other board's input comes through `exchange`.
  std::optional<bool> onlySide;
  // The board this screen's back key and lost focus pause for: the one played here.
  bool ownSide() const { return onlySide.value_or(true); }

  // What the interface asks for side `isPlayer` (an item button, the shop, the leave dialog) between two
  // frames: it goes out with the side's next input.
  SideInput& Pending(bool isPlayer);

  // The frame's inputs, [player's side, other side] (none for a side nobody plays here), pass through this
  // before the match takes them, if set: where a duel played over the network puts the other side's input.
  std::function<void(std::array<std::optional<SideInput>, 2>&)> exchange;

  // Takes a side's input: the piece (the match controller), then what else it asks.
  static void Apply(LogicManager& lm, bool isPlayer, const SideInput& input);

 private:
  SideInput ReadPointerSide(LogicManager& lm, controls::Hand hand, bool isPlayer);
  SideInput ReadKeySide(LogicManager& lm);

  bool pointerDrag_ = false;
  float keyAim_ = 0.0f;  // the other side's aim, from its board's centre line
  std::array<SideInput, 2> pending_{};
};

}  // namespace mergeduel
