#pragma once

namespace mergeduel {
// The game's controls in one place: which keys and gamepad buttons aim and drop the piece and which go back.
// The pointer has its own path (press, drag, release), and panel focus its own (engine/ui/FocusNavigator).

namespace controls {

// Whose keys: everyone's (one person plays), or one half of the keyboard when two people share it. The
// left hand has A/D, Space, 1 to 4 and the first gamepad; the right hand the arrows, Enter, 7 to 0 and the
// second gamepad.
enum class Hand { Both, Left, Right };

// Held: arrows or A/D, the d-pad, or the left stick pushed past its dead zone.
bool AimLeft(Hand hand = Hand::Both);
bool AimRight(Hand hand = Hand::Both);
// Pressed or released this frame: Space or Enter, or the pad's A button.
bool DropPressed(Hand hand = Hand::Both);
bool DropReleased(Hand hand = Hand::Both);
// The place (0 to 3) among the item buttons of the item whose key was pressed this frame, or -1: 1 to 4 for
// the left hand (and everyone), 7, 8, 9 and 0 for the right; with two people also the hand's pad's X, Y
// and shoulder buttons.
int ItemPressed(Hand hand = Hand::Both);
// Pressed this frame: Escape or Android's back key, or the pad's B or Start button.
bool BackPressed();

}  // namespace controls

}  // namespace mergeduel
