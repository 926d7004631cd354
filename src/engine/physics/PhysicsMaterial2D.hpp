#pragma once
// Surface values shared by the colliders that point at the same material. Edits reach every body that uses
// it at the next step, contacts already touching included.

#include <string>

namespace eng {

struct PhysicsMaterial2D {
  std::string name = "NewMaterial";
  float friction = 0.4f;
  float bounciness = 0.0f;  // Box2D restitution; a contact takes the larger of the two
};

}  // namespace eng
