#pragma once
// A circle; world radius = radius x |lossyScale.x|, updated every step while the object grows or shrinks.

#include "engine/physics/Collider2D.hpp"

namespace eng {

class CircleCollider2D : public Collider2D {
 public:
  float radius() const { return radius_; }
  void SetRadius(float radius);
  // The radius Box2D uses now.
  float worldRadius() const;

 protected:
  b2Fixture* CreateFixture(b2Body& body, b2FixtureDef& def, Vec2 lossyScale) override;
  bool SyncShape(Vec2 lossyScale) override;

 private:
  float radius_ = 0.5f;
  Vec2 builtScale_{-1.0f, -1.0f};
};

}  // namespace eng
