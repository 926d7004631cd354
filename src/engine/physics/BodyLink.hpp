#pragma once
// What the world keeps per Box2D body: who owns it and the pose it last exchanged with the object's
// Transform, so that a move made by code can be told apart from the body's own motion.

#include <cstddef>
#include <limits>

#include "engine/core/Math.hpp"

class b2Body;

namespace eng {

class GameObject;
class Rigidbody2D;

namespace detail {

struct BodyLink {
  static constexpr std::size_t kNoSlot = std::numeric_limits<std::size_t>::max();

  b2Body* body = nullptr;
  GameObject* owner = nullptr;
  Rigidbody2D* rigidbody = nullptr;  // null for the static body of a lone collider
  Vec2 syncedPosition;
  float syncedRotation = 0.0f;
  bool shapeDirty = false;  // a collider changed size: resync the broadphase and the mass
  // The body's own flags as last set here, read every step without touching the body.
  bool enabled = false;
  bool isStatic = false;
  int world = 0;               // the index of the world the body was made in
  std::size_t slot = kNoSlot;  // in that world's list
};

}  // namespace detail
}  // namespace eng
