#pragma once
// A debug key for trying the duel: F9 rains attack pieces on the player's board.

#include "engine/core/Object.hpp"

class PlhakKey : public eng::Component {
 public:
  void Update() override;
};
