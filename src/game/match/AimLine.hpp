#pragma once
// The dotted line under the waiting piece that shows where it will fall.

#include "engine/core/Object.hpp"

namespace eng {
class SpriteRenderer;
}

namespace mergeduel {

class AimLine : public eng::Component {
 public:
  void Update() override;

  eng::SpriteRenderer* line = nullptr;  // runs from the waiting piece down to its board's floor
  bool isPlayer = true;                 // whose waiting piece: the player's board, or a second person's
};

}  // namespace mergeduel
