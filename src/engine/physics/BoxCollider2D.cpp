/*
 * Keeps a Box2D polygon in step with the size, the offset and the object's scale. An edit only
 * raises a flag; SyncShape later takes it, or notices a new scale, and rewrites the polygon in
 * place.
 */
#include "engine/physics/BoxCollider2D.hpp"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

// SetAsBox wants half-extents: size 2 at scale -3 gives 3. The offset keeps the scale's sign, so a
// mirrored object mirrors its centre.
void Shape(b2PolygonShape& shape, Vec2 size, Vec2 offset, Vec2 scale, float minExtent) {
  const float hx = std::max(size.x * std::fabs(scale.x) * 0.5f, minExtent);
  const float hy = std::max(size.y * std::fabs(scale.y) * 0.5f, minExtent);
  shape.SetAsBox(hx, hy, b2Vec2(offset.x * scale.x, offset.y * scale.y), 0.0f);
}

}  // namespace

void BoxCollider2D::SetSize(Vec2 size) {
  size_ = size;
  MarkShapeChanged();
}

b2Fixture* BoxCollider2D::CreateFixture(b2Body& body, b2FixtureDef& def, Vec2 lossyScale) {
  b2PolygonShape shape;
  Shape(shape, size_, offset(), lossyScale, kMinExtent);
  builtScale_ = lossyScale;
  def.shape = &shape;
  return body.CreateFixture(&def);
}

bool BoxCollider2D::SyncShape(Vec2 lossyScale) {
  const bool edited = TakeShapeChanged();
  if (!edited && lossyScale == builtScale_) return false;
  builtScale_ = lossyScale;
  Shape(*static_cast<b2PolygonShape*>(fixture()->GetShape()), size_, offset(), lossyScale, kMinExtent);
  return true;
}

}  // namespace eng
