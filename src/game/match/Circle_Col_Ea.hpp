#pragma once
// The merge of "2 Merge" and "3 Merge": a piece collects touching equal pieces; once the group holds
// `mergeEa` pieces the deepest survives and rises one level, the others leave the board.

#include <vector>

#include "engine/core/Object.hpp"

namespace mergeduel {

class Circle;

class Circle_Col_Ea : public eng::Component {
 public:
  Circle_Col_Ea();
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
  std::vector<Circle*> group_;  // the group being merged
  bool merging_ = false;
};

}  // namespace mergeduel
