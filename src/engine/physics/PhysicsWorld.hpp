#pragma once
// The Box2D world as an engine system. Each frame it runs as many fixed steps as game time allows; around
// each step it pushes code-made moves and resizes into Box2D, writes simulated poses back to the objects,
// and then delivers the contact and trigger notifications found in the step (see ContactTracker).

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Engine.hpp"
#include "engine/core/Math.hpp"
#include "engine/physics/BodyLink.hpp"

class b2World;

namespace eng {

class Collider2D;
class Rigidbody2D;

namespace detail {
class ContactTracker;
}

struct RaycastHit2D {
  Collider2D* collider = nullptr;
  Vec2 point;
  Vec2 normal;
  float distance = 0.0f;
  explicit operator bool() const { return collider != nullptr; }
};

class PhysicsWorld : public System {
 public:
  static constexpr int kMaxStepsPerFrame = 8;
  static constexpr int kVelocityIterations = 8;
  static constexpr int kPositionIterations = 3;

  PhysicsWorld();
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // The running engine's world; throws std::logic_error when physics is not installed.
  static PhysicsWorld& Get();
  static PhysicsWorld* TryGet();

  void Frame(Engine& engine) override;
  void OnSceneUnloading(Scene& scene) override;

  void SetGravity(Vec2 gravity);
  Vec2 gravity() const;
  b2World& world() { return *world_; }

  // First collider along the ray on a layer in the mask (bit 1u << gameObject.layer()). Sees moves made by
  // code since the last step.
  RaycastHit2D Raycast(Vec2 origin, Vec2 direction, float distance, std::uint32_t layerMask = ~0u);
  bool queriesHitTriggers() const { return queriesHitTriggers_; }
  void SetQueriesHitTriggers(bool hit) { queriesHitTriggers_ = hit; }

  // Pushes moves made by code and scale changes into Box2D now (done before every step anyway).
  void SyncTransforms();
  // Pairs touching after the last step, triggers included.
  std::size_t touchingPairCount() const;
  // Fixed steps run since the world was made.
  std::uint64_t stepCount() const { return stepCount_; }

 private:
  friend class Rigidbody2D;
  friend class Collider2D;

  void Step(Engine& engine);
  void WriteBack();
  void AddBody(detail::BodyLink& link);
  void RemoveBody(detail::BodyLink& link);
  void AddCollider(Collider2D& collider);
  void RemoveCollider(Collider2D& collider);
  void ColliderDying(Collider2D& collider);
  // Hands a changed material to the collider's fixture and its touching contacts.
  static void SyncMaterial(Collider2D& collider);
  // Puts an enabled body at its object's pose at once.
  static void PlaceBody(detail::BodyLink& link);

  std::unique_ptr<b2World> world_;
  std::unique_ptr<detail::ContactTracker> contacts_;
  std::vector<detail::BodyLink*> bodies_;
  std::vector<Collider2D*> colliders_;
  double accumulator_ = 0.0;
  std::uint64_t stepCount_ = 0;
  std::uint64_t syncedEdits_ = ~std::uint64_t{0};  // Transform::editCount() at the end of the last sync
  bool queriesHitTriggers_ = true;
};

void InstallPhysics(Engine& engine);

// Short forms for game code, forwarding to the running world.
namespace Physics2D {
void SetGravity(Vec2 gravity);
Vec2 gravity();
RaycastHit2D Raycast(Vec2 origin, Vec2 direction, float distance, std::uint32_t layerMask = ~0u);
}  // namespace Physics2D

}  // namespace eng
