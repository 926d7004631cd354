#pragma once
// The checks and the group upkeep that every merge component shares, in one place.
//
// A group is a component's `collidingCircles`: its own piece first, then touching equal partners in the
// order they joined, each piece once.

#include <cstddef>
#include <vector>

#include "engine/core/Object.hpp"

namespace mergeduel {

class Circle;

namespace merge {

using Group = std::vector<Circle*>;
// Room a group keeps from the start: its own piece and the equal pieces that can touch it at once.
inline constexpr std::size_t kGroupRoom = 8;

// A match controller exists and the match is neither paused nor over.
bool MatchRunning();
// The piece is below its side's top level: it may still merge.
bool BelowTop(const Circle& own);
// The own piece may still merge and the other object is a piece.
bool PartnerCheck(const Circle& own, const eng::GameObject& other);
// Same full level, both free to merge.
bool EqualityCheck(const Circle& own, const Circle& other);
// The survivor rule: `a` lies deeper than `b` (greater y), or level with it and further left.
bool Deeper(const Circle& a, const Circle& b);
// Orders the group deepest first by that rule; ties keep their order. In place, with no heap call.
void SortDeepestFirst(Group& group);
// Returns the object to the piece pool when a component finds no piece on it.
bool OwnPieceMissing(eng::Component& component, const Circle* circle);

// The group holds just the own piece (or nothing, without one).
void Reset(Group& group, Circle* own);
bool Contains(const Group& group, const Circle* c);
// Appends `c` if it is not in the group yet, then drops every partner whose `Lv` differs from the own piece's.
void Add(Group& group, const Circle* own, Circle* c);
void DropOtherLevels(Group& group, const Circle* own);
// A contact with `other` ended: if it is a piece, it leaves the group.
void Forget(Group& group, const eng::GameObject& other);
// Partners that have left the board leave the group. A piece taken away earlier in the same physics step
// is still listed until its contact's end is heard after the step, and must not count towards a merge.
void DropOffBoard(Group& group, const Circle* own);
// Debug builds: every piece a merge is about to handle is still on the board.
void AssertOnBoard(const Group& group);

}  // namespace merge

}  // namespace mergeduel
