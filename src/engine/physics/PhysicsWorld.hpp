#pragma once
// The Box2D worlds as an engine system. Each frame it runs as many fixed steps as game time allows; around
// each step it pushes code-made moves and resizes into Box2D, writes simulated poses back to the objects,
// and then delivers the contact and trigger notifications found in the step (see ContactTracker).
//
// Bodies that can never touch (the two boards of a duel) may live in worlds of their own: a body or a lone
// collider names its world by index (0 unless told). With two or more worlds holding bodies, the worlds are
// synced on the main thread and step side by side on threads kept for it; a world stepped on another thread
// hands its bodies' poses back to the main thread, which writes them to the objects; then the notifications
// are delivered on the main thread, world 0's first, then world 1's, each in its own stable order, so that a run
// is the same whatever the number of threads. MERGEDUEL_PHYSICS_THREADS=N caps the threads (1: every world
// on the main thread, in index order).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "engine/core/Engine.hpp"
#include "engine/core/Math.hpp"
#include "engine/physics/BodyLink.hpp"

class b2World;

namespace eng {

class Collider2D;
class Rigidbody2D;

class StepThreads;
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
  static constexpr int kMaxWorlds = 4;

  PhysicsWorld();
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // The running engine's world; throws std::logic_error when physics is not installed.
  static PhysicsWorld& Get();
  static PhysicsWorld* TryGet();

  void Frame(Engine& engine) override;
  void OnSceneUnloading(Scene& scene) override;

  // Every world's.
  void SetGravity(Vec2 gravity);
  Vec2 gravity() const;
  // The Box2D world of that index, made on first need.
  b2World& world(int index = 0);
  int worldCount() const { return static_cast<int>(spaces_.size()); }

  // Threads that step the worlds, the main thread's included (at most one a world that holds bodies).
  int threads() const { return threads_; }
  void SetThreads(int threads);

  // First collider along the ray on a layer in the mask (bit 1u << gameObject.layer()), in whichever world
  // it lies (the nearer wins; an equal distance goes to the lower world). Sees moves made by code since the
  // last step.
  RaycastHit2D Raycast(Vec2 origin, Vec2 direction, float distance, std::uint32_t layerMask = ~0u);
  bool queriesHitTriggers() const { return queriesHitTriggers_; }
  void SetQueriesHitTriggers(bool hit) { queriesHitTriggers_ = hit; }

  // Pushes moves made by code and scale changes into Box2D now (done before every step anyway).
  void SyncTransforms();
  // Pairs touching after the last step, triggers included, in every world.
  std::size_t touchingPairCount() const;
  // Fixed steps run since the world was made, and those of them that stepped worlds on several threads
  // (two or more worlds holding bodies, more than one thread allowed).
  std::uint64_t stepCount() const { return stepCount_; }
  std::uint64_t threadedSteps() const { return threadedSteps_; }

 private:
  friend class Rigidbody2D;
  friend class Collider2D;

  // One Box2D world with what the engine keeps beside it.
  struct Space;
  // A body's pose as Box2D left it, radians.
  struct Pose {
    Vec2 position;
    float angle = 0.0f;
  };

  void Step(Engine& engine);
  // Box2D's step of one synced world; then, on the main thread, its write-back, and on a step thread, its
  // poses read for TakePoses.
  static void StepSpace(void* self, std::size_t index);
  static void Sync(Space& space);
  // A body whose pose goes back to its object after a step.
  static bool WritesBack(const detail::BodyLink& link);
  static void WriteBack(Space& space);
  static void ReadPoses(Space& space);
  // Writes back the poses a step thread read, if any are waiting.
  static void TakePoses(Space& space);
  static void PlaceObject(detail::BodyLink& link, Vec2 position, float angle);
  Space& SpaceAt(int index);
  void AddBody(detail::BodyLink& link);
  void RemoveBody(detail::BodyLink& link);
  void AddCollider(Collider2D& collider);
  void RemoveCollider(Collider2D& collider);
  void ColliderDying(Collider2D& collider);
  // Hands a changed material to the collider's fixture and its touching contacts.
  static void SyncMaterial(Collider2D& collider);
  // Puts an enabled body at its object's pose at once.
  static void PlaceBody(detail::BodyLink& link);

  std::vector<std::unique_ptr<Space>> spaces_;
  std::unique_ptr<StepThreads> stepThreads_;
  std::thread::id mainThread_;        // the thread running the step under way
  Space* stepping_[kMaxWorlds] = {};  // the worlds of the step under way: those that hold bodies
  Vec2 gravity_{0.0f, 9.81f};
  int threads_ = 1;
  double accumulator_ = 0.0;
  std::uint64_t stepCount_ = 0;
  std::uint64_t threadedSteps_ = 0;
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
