#pragma once
// The short burst shown where a piece levels up or leaves the board.

#include "engine/core/Object.hpp"

namespace eng {
class ParticleSystem;
}

namespace mergeduel {

class IceP : public eng::Component {
 public:
  void OnEnable() override;
  void despawn();

  eng::ParticleSystem* particleSystem = nullptr;
};

}  // namespace mergeduel
