#pragma once
// A shape on a Box2D body: the Rigidbody2D's body when the object has one, else a static body of its own.
// The shape follows the object's scale every step in place, so touching contacts survive a resize.

#include <cstdint>
#include <memory>

#include "engine/core/Object.hpp"
#include "engine/physics/BodyLink.hpp"
#include "engine/physics/PhysicsMaterial2D.hpp"

class b2Body;
class b2Fixture;
struct b2FixtureDef;

namespace eng {

class PhysicsWorld;
class Rigidbody2D;
namespace detail {
class ContactTracker;
}

class Collider2D : public Component {
 public:
  Collider2D();
  ~Collider2D() override;

  // A trigger reports overlaps (OnTrigger*) and never pushes.
  bool isTrigger() const { return isTrigger_; }
  void SetIsTrigger(bool trigger);
  // Overrides the rigidbody's material; null falls back to it, then to the defaults.
  const std::shared_ptr<PhysicsMaterial2D>& sharedMaterial() const { return material_; }
  void SetSharedMaterial(std::shared_ptr<PhysicsMaterial2D> material) { material_ = std::move(material); }
  // Centre in the object's local units.
  Vec2 offset() const { return offset_; }
  void SetOffset(Vec2 offset);

  // The physics world of a collider without a Rigidbody2D on its object (see PhysicsWorld); one on a
  // rigidbody's body is in the rigidbody's world.
  int worldIndex() const { return worldIndex_; }
  void SetWorldIndex(int index);

  Rigidbody2D* attachedRigidbody() const;
  b2Fixture* fixture() const { return fixture_; }
  // Touching now (as of the last step), triggers included.
  bool IsTouching(const Collider2D& other) const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 protected:
  // Builds the fixture for the current world scale.
  virtual b2Fixture* CreateFixture(b2Body& body, b2FixtureDef& def, Vec2 lossyScale) = 0;
  // Brings the existing fixture's shape in line with the scale and the shape values; true when it changed.
  virtual bool SyncShape(Vec2 lossyScale) = 0;
  // A shape value changed: the next step resizes the fixture.
  void MarkShapeChanged() {
    shapeChanged_ = true;
    Transform::NoteEdit();
  }
  bool TakeShapeChanged() {
    const bool changed = shapeChanged_;
    shapeChanged_ = false;
    return changed;
  }
  // Smallest half-extent handed to Box2D: a piece that starts at scale zero still has a valid shape.
  static constexpr float kMinExtent = 0.001f;

 private:
  friend class PhysicsWorld;
  friend class Rigidbody2D;
  friend class detail::ContactTracker;

  const PhysicsMaterial2D& EffectiveMaterial() const;
  void Attach();
  void Detach();
  void Rebuild();  // drop and make the fixture again (trigger flag changed, body changed)

  std::uint64_t serial_;  // creation order, for a stable delivery order
  // The fixture's material values as last handed to Box2D, compared every step without reading the fixture.
  float syncedFriction_ = 0.0f;
  float syncedBounciness_ = 0.0f;
  std::shared_ptr<PhysicsMaterial2D> material_;
  Vec2 offset_;
  bool isTrigger_ = false;
  bool shapeChanged_ = false;
  bool live_ = false;  // between OnEnable and OnDisable
  int worldIndex_ = 0;

  PhysicsWorld* world_ = nullptr;
  b2Fixture* fixture_ = nullptr;
  detail::BodyLink* link_ = nullptr;  // the body the fixture is on
  Rigidbody2D* rigidbody_ = nullptr;  // when that body is a rigidbody's
  detail::BodyLink ownBody_;          // static body when there is no rigidbody
  std::size_t slot_ = detail::BodyLink::kNoSlot;
};

}  // namespace eng
