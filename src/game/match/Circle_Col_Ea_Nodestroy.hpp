#pragma once
// The "???" merge: three equal pieces merge, but the two that do not survive stay on the board and each
// loses one of its three interactions. Two exhausted equal pieces that touch both vanish.

#include <vector>

#include "engine/core/Object.hpp"

namespace mergeduel {

class Circle;

class Circle_Col_Ea_Nodestroy : public eng::Component {
 public:
  Circle_Col_Ea_Nodestroy();
  void OnEnable() override;
  void OnCollisionEnter2D(const eng::Collision2D& collision) override;
  void OnCollisionStay2D(const eng::Collision2D& collision) override;
  void OnCollisionExit2D(const eng::Collision2D& collision) override;

  void AddCircle(Circle* c);
  void collidingCirclesCheck();
  void MergeCircles();
  void MergeCirclesDestroy();

  std::vector<Circle*> collidingCircles;
  int mergeEa = 0;

 private:
  std::vector<Circle*> group_;  // the group being taken off the board
  bool removing_ = false;

  Circle* circle = nullptr;
  int mergeLv = 0;
  float debounceTime = 0.5f;
  float lastMergeTime = 0.0f;
};

}  // namespace mergeduel
