#pragma once
// A simulated body. Its colliders on the same object share its Box2D body. Mass is always explicit; the
// rotational inertia follows the colliders' shapes so that round pieces roll.

#include <memory>

#include "engine/core/Object.hpp"
#include "engine/physics/BodyLink.hpp"
#include "engine/physics/PhysicsMaterial2D.hpp"

class b2Body;

namespace eng {

class PhysicsWorld;
class Collider2D;

enum class ForceMode2D { Force, Impulse };
enum class BodyType2D { Dynamic, Kinematic, Static };

class Rigidbody2D : public Component {
 public:
  Rigidbody2D() = default;
  ~Rigidbody2D() override;

  // Not simulated: the body leaves the world (no contacts, no motion) but keeps its velocity.
  bool simulated() const { return simulated_; }
  void SetSimulated(bool on);

  float mass() const { return mass_; }
  void SetMass(float mass);

  Vec2 velocity() const;
  void SetVelocity(Vec2 v);
  float angularVelocity() const;  // degrees per second, counter-clockwise in world axes
  void SetAngularVelocity(float degreesPerSecond);

  // Force: acts as a force over the next step only (dv = F / m * dt). Impulse: changes the velocity now.
  // Ignored while the body is not simulated.
  void AddForce(Vec2 force, ForceMode2D mode = ForceMode2D::Force);

  float gravityScale() const { return gravityScale_; }
  void SetGravityScale(float scale);
  bool freezeRotation() const { return freezeRotation_; }
  void SetFreezeRotation(bool freeze);
  BodyType2D bodyType() const { return bodyType_; }
  void SetBodyType(BodyType2D type);
  // Used by this body's colliders that have no material of their own.
  const std::shared_ptr<PhysicsMaterial2D>& sharedMaterial() const { return material_; }
  void SetSharedMaterial(std::shared_ptr<PhysicsMaterial2D> material) { material_ = std::move(material); }
  float linearDrag() const { return linearDrag_; }
  void SetLinearDrag(float drag);
  float angularDrag() const { return angularDrag_; }
  void SetAngularDrag(float drag);
  bool sleepingAllowed() const { return sleepingAllowed_; }
  void SetSleepingAllowed(bool allowed);

  // The body's pose as the world last stepped it (the Transform once this frame's physics ran).
  Vec2 position() const;
  float rotation() const;  // degrees
  bool IsAwake() const;
  void WakeUp();

  // The physics world the body is simulated in (see PhysicsWorld): bodies of different worlds never touch.
  // Another index moves the body there now, pose, motion and colliders with it; its touching pairs end.
  int worldIndex() const { return worldIndex_; }
  void SetWorldIndex(int index);

  b2Body* body() const { return link_.body; }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class PhysicsWorld;
  friend class Collider2D;

  // Creates the Box2D body on first need (a collider may ask before this component's own creation step).
  detail::BodyLink* EnsureBody();
  void ApplyMass();
  void UpdateEnabled();
  // Colliders of this object that sit on a static body of their own move onto this body.
  void AdoptColliders();

  detail::BodyLink link_;
  PhysicsWorld* world_ = nullptr;
  bool live_ = false;   // between OnEnable and OnDisable
  bool dying_ = false;  // its colliders must not attach to it any more
  bool simulated_ = true;
  int worldIndex_ = 0;
  float mass_ = 1.0f;
  Vec2 velocity_;
  float angularVelocity_ = 0.0f;  // degrees per second, used until the body exists
  float gravityScale_ = 1.0f;
  bool freezeRotation_ = false;
  BodyType2D bodyType_ = BodyType2D::Dynamic;
  std::shared_ptr<PhysicsMaterial2D> material_;
  float linearDrag_ = 0.0f;
  float angularDrag_ = 0.05f;
  bool sleepingAllowed_ = true;
};

}  // namespace eng
