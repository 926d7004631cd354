#pragma once
// An axis-aligned box in the object's frame; world size = size x |lossyScale|.

#include "engine/physics/Collider2D.hpp"

namespace eng {

class BoxCollider2D : public Collider2D {
 public:
  Vec2 size() const { return size_; }
  void SetSize(Vec2 size);

 protected:
  b2Fixture* CreateFixture(b2Body& body, b2FixtureDef& def, Vec2 lossyScale) override;
  bool SyncShape(Vec2 lossyScale) override;

 private:
  Vec2 size_{1.0f, 1.0f};
  Vec2 builtScale_{-1.0f, -1.0f};
};

}  // namespace eng
