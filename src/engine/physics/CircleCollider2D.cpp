/*
 * Keeps a Box2D circle in step with the radius, the offset and the object's scale. An edit only
 * raises a flag; SyncShape later takes it, or notices a new scale, and rewrites the circle.
 */
#include "engine/physics/CircleCollider2D.hpp"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Object.hpp"

namespace eng {

namespace {

void Shape(b2CircleShape& shape, float radius, Vec2 offset, Vec2 scale, float minRadius) {
  shape.m_radius = std::max(radius * std::fabs(scale.x), minRadius);
  shape.m_p.Set(offset.x * scale.x, offset.y * scale.y);
}

}  // namespace

void CircleCollider2D::SetRadius(float radius) {
  radius_ = radius;
  MarkShapeChanged();
}

float CircleCollider2D::worldRadius() const {
  if (fixture()) return static_cast<const b2CircleShape*>(fixture()->GetShape())->m_radius;
  return std::max(radius_ * std::fabs(transform().lossyScale().x), kMinExtent);
}

b2Fixture* CircleCollider2D::CreateFixture(b2Body& body, b2FixtureDef& def, Vec2 lossyScale) {
  b2CircleShape shape;
  Shape(shape, radius_, offset(), lossyScale, kMinExtent);
  builtScale_ = lossyScale;
  def.shape = &shape;
  return body.CreateFixture(&def);
}

bool CircleCollider2D::SyncShape(Vec2 lossyScale) {
  const bool edited = TakeShapeChanged();
  if (!edited && lossyScale == builtScale_) return false;
  builtScale_ = lossyScale;
  // In place: the fixture, its proxy and its contacts stay.
  auto& shape = *static_cast<b2CircleShape*>(fixture()->GetShape());
  const float radius = shape.m_radius;
  const b2Vec2 centre = shape.m_p;
  Shape(shape, radius_, offset(), lossyScale, kMinExtent);
  // A new scale can leave the circle as it was, such as a change in y alone with a zero offset, so
  // the old values decide.
  return shape.m_radius != radius || !(shape.m_p == centre);
}

}  // namespace eng
