#pragma once
// What a side's input asks beyond its piece: a battle item, its shop (open, take an entry, close) and the
// leave dialog (open, stay, leave). Taken from the input alone, so that every program fed the same inputs
// opens the same panels on the same frames.

#include "game/match/SideInput.hpp"

namespace mergeduel {

void ApplySideCommands(bool isPlayer, const SideInput& input);

// Whether two people play this match: the interface's presses then become their side's input instead of
// acting at once.
bool TwoPeoplePlay();
// Where a press of the interface for side `isPlayer` goes when two people play (it leaves with the side's
// next input); null otherwise, and the press acts at once.
SideInput* PendingInput(bool isPlayer);
// The board this screen plays when two people play: the left one on a shared screen, the one of this
// machine in a duel over the network.
bool OwnSide();
// Whether this screen plays one board of a duel over the network, the other board being another machine's.
bool NetworkPlay();

}  // namespace mergeduel
