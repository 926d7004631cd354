#pragma once

namespace mergeduel {
// The game's controls in one place: which keys and gamepad buttons aim and drop the piece and which go back.
// The pointer has its own path (press, drag, release), and panel focus its own (engine/ui/FocusNavigator).

namespace controls {

// Held: arrows or A/D, the d-pad, or the left stick pushed past its dead zone.
bool AimLeft();
bool AimRight();
// Pressed or released this frame: Space or Enter, or the pad's A button.
bool DropPressed();
bool DropReleased();
// Pressed this frame: Escape or Android's back key, or the pad's B or Start button.
bool BackPressed();

}  // namespace controls

}  // namespace mergeduel
