#pragma once
// The merge of "2 Merge" and "3 Merge": a piece collects touching equal pieces; once the group holds
// `mergeEa` pieces the deepest survives and rises one level, the others leave the board.

#include <vector>

#include "engine/core/Object.hpp"

class Circle;

// Shared checks of the merge components.
namespace merge {
// A match controller exists and the match is neither paused nor over.
bool MatchRunning();
// The own piece is below its side's top level and the other object is a piece.
bool PartnerCheck(const Circle& own, const eng::GameObject& other);
// Same full level, both free to merge.
bool EqualityCheck(const Circle& own, const Circle& other);
// The own piece lies deeper (greater y), or level with it and further left.
bool OwnWins(const Circle& own, const Circle& other);
// Returns the object to the piece pool when a component finds no piece on it.
bool OwnPieceMissing(eng::Component& component, const Circle* circle);
}  // namespace merge

class Circle_Col_Ea : public eng::Component {
 public:
  void OnEnable() override;
  void OnCollisionEnter2D(const eng::Collision2D& collision) override;
  void OnCollisionStay2D(const eng::Collision2D& collision) override;
  void OnCollisionExit2D(const eng::Collision2D& collision) override;

  void MergeCk(eng::GameObject& other);
  void AddCircle(Circle* c);
  void collidingCirclesCheck();
  void MergeCircles();

  std::vector<Circle*> collidingCircles;
  int mergeEa = 2;

 private:
  Circle* circle = nullptr;
  int mergeLv = 0;
};
