#pragma once
// A plain pairwise merge with no mode check: the deeper of two touching equal pieces absorbs the other.
// No mode selects it; a piece template that carries it merges pairs in every mode.

#include "engine/core/Object.hpp"

namespace mergeduel {

class Circle;

class Circle_Col_Basic : public eng::Component {
 public:
  void OnEnable() override;
  void OnCollisionStay2D(const eng::Collision2D& collision) override;

 private:
  Circle* circle = nullptr;
};

}  // namespace mergeduel
