#include "engine/physics/PhysicsWorld.hpp"

#include <box2d/box2d.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string_view>
#include <thread>

#include "engine/core/Assert.hpp"
#include "engine/core/Log.hpp"
#include "engine/physics/Collider2D.hpp"
#include "engine/physics/Rigidbody2D.hpp"
#include "engine/physics/StepThreads.hpp"
#include "engine/physics/internal/ContactTracker.hpp"

namespace eng {

namespace {

// Frame times are sums of floats; this keeps 3 frames of 1/75 s at exactly 2 steps of 0.02 s.
constexpr double kStepSlack = 1e-6;
// Box2D needs a finite segment; nothing in a scene is this far away.
constexpr float kLongestRay = 1.0e4f;

class FixedStepScope {
 public:
  explicit FixedStepScope(TimeState& time) : time_(time), previous_(time.inFixedStep) { time_.inFixedStep = true; }
  ~FixedStepScope() { time_.inFixedStep = previous_; }
  FixedStepScope(const FixedStepScope&) = delete;
  FixedStepScope& operator=(const FixedStepScope&) = delete;

 private:
  TimeState& time_;
  bool previous_;
};

// As many threads as cores unless MERGEDUEL_PHYSICS_THREADS says otherwise (a whole number from 1).
int ThreadsWanted() {
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  const char* asked = std::getenv("MERGEDUEL_PHYSICS_THREADS");
  if (!asked || !*asked) return cores;
  const std::string_view text(asked);
  int n = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (error != std::errc() || end != text.data() + text.size() || n < 1) {
    Log::Warn("MERGEDUEL_PHYSICS_THREADS is not a whole number from 1; the worlds step on every core");
    return cores;
  }
  return n;
}

}  // namespace

struct PhysicsWorld::Space {
  explicit Space(Vec2 gravity)
      : world(std::make_unique<b2World>(b2Vec2(gravity.x, gravity.y))),
        contacts(std::make_unique<detail::ContactTracker>()) {
    world->SetContactListener(contacts.get());
    bodies.reserve(256);
    colliders.reserve(256);
    moving.reserve(256);
    poses.reserve(256);
  }
  ~Space() { world->SetContactListener(nullptr); }
  Space(const Space&) = delete;
  Space& operator=(const Space&) = delete;

  std::unique_ptr<b2World> world;
  std::unique_ptr<detail::ContactTracker> contacts;
  std::vector<detail::BodyLink*> bodies;
  std::vector<Collider2D*> colliders;
  // The bodies whose poses go back to their objects after a step, in `bodies` order, listed by the sync.
  std::vector<b2Body*> moving;
  // Their poses as a step thread read them, for the main thread to write back: the objects' transforms
  // stay with the main thread, which reads and moves them every frame, and the poses cross between the
  // cores packed together.
  std::vector<Pose> poses;
  bool posesWaiting = false;
  float stepLength = 0.0f;
};

void PhysicsWorld::SyncMaterial(Collider2D& collider) {
  const PhysicsMaterial2D& material = collider.EffectiveMaterial();
  if (collider.syncedFriction_ == material.friction && collider.syncedBounciness_ == material.bounciness) return;
  MD_ASSERT(collider.fixture_->GetFriction() == collider.syncedFriction_ &&
                collider.fixture_->GetRestitution() == collider.syncedBounciness_,
            "a fixture holds the material values it was last given");
  collider.syncedFriction_ = material.friction;
  collider.syncedBounciness_ = material.bounciness;
  b2Fixture& fixture = *collider.fixture_;
  fixture.SetFriction(material.friction);
  fixture.SetRestitution(material.bounciness);
  // Contacts mix the values when they are made; touching ones must hear of the change too.
  for (b2ContactEdge* edge = fixture.GetBody()->GetContactList(); edge; edge = edge->next) {
    b2Contact* contact = edge->contact;
    if (contact->GetFixtureA() != &fixture && contact->GetFixtureB() != &fixture) continue;
    contact->ResetFriction();
    contact->ResetRestitution();
  }
}

PhysicsWorld::PhysicsWorld() : stepThreads_(std::make_unique<StepThreads>()), threads_(ThreadsWanted()) {
  spaces_.reserve(kMaxWorlds);
  SpaceAt(0);
}

// Components remove their bodies before the engine drops its systems; the worlds take what is left. The
// threads stop first.
PhysicsWorld::~PhysicsWorld() { stepThreads_.reset(); }

PhysicsWorld::Space& PhysicsWorld::SpaceAt(int index) {
  MD_ASSERT(index >= 0 && index < kMaxWorlds, "a world index is below kMaxWorlds");
  index = std::clamp(index, 0, kMaxWorlds - 1);
  while (static_cast<int>(spaces_.size()) <= index) spaces_.push_back(std::make_unique<Space>(gravity_));
  return *spaces_[static_cast<std::size_t>(index)];
}

b2World& PhysicsWorld::world(int index) { return *SpaceAt(index).world; }

void PhysicsWorld::SetThreads(int threads) { threads_ = std::max(threads, 1); }

PhysicsWorld& PhysicsWorld::Get() {
  PhysicsWorld* w = TryGet();
  if (!w) throw std::logic_error("physics is not installed in the running engine");
  return *w;
}

PhysicsWorld* PhysicsWorld::TryGet() {
  Engine* engine = Engine::TryGet();
  return engine ? engine->GetSystem<PhysicsWorld>() : nullptr;
}

void PhysicsWorld::SetGravity(Vec2 gravity) {
  gravity_ = gravity;
  for (const auto& space : spaces_) space->world->SetGravity(b2Vec2(gravity.x, gravity.y));
}

Vec2 PhysicsWorld::gravity() const { return gravity_; }

void PhysicsWorld::Frame(Engine& engine) {
  TimeState& time = engine.time();
  {
    // Ends caused since the last delivery (a piece despawned in a per-frame step) are heard first.
    FixedStepScope scope(time);
    for (const auto& space : spaces_) space->contacts->DeliverPendingExits();
  }
  const double fixed = time.fixedDeltaTime;
  if (fixed <= 0.0) return;
  accumulator_ += time.deltaTime;
  int steps = 0;
  while (accumulator_ + kStepSlack >= fixed) {
    if (steps == kMaxStepsPerFrame) {
      // Too far behind: drop the backlog rather than spiral.
      accumulator_ = std::fmod(accumulator_, fixed);
      break;
    }
    accumulator_ -= fixed;
    Step(engine);
    ++steps;
  }
}

void PhysicsWorld::Step(Engine& engine) {
  TimeState& time = engine.time();
  // Worlds with nothing in them have nothing to step or to tell.
  std::size_t count = 0;
  for (const auto& space : spaces_) {
    if (space->bodies.empty()) continue;
    space->stepLength = time.fixedDeltaTime;
    stepping_[count++] = space.get();
  }
  if (threads_ > 1 && count > 1) ++threadedSteps_;
  // Every world is synced on this thread, which keeps the objects' data: those that may go to another thread
  // first, so that they start sooner, the first world as its step begins. A world stepped on another thread
  // leaves its poses to be written back here. Each world steps alone, so the run is the same either way.
  for (std::size_t i = 1; i < count; ++i) Sync(*stepping_[i]);
  mainThread_ = std::this_thread::get_id();
  stepThreads_->Run(count, static_cast<std::size_t>(threads_), &PhysicsWorld::StepSpace, this);
  for (std::size_t i = 0; i < count; ++i) TakePoses(*stepping_[i]);
  ++stepCount_;
  // The poses just written back are the bodies' own: nothing is left to push.
  syncedEdits_ = Transform::editCount();
  FixedStepScope scope(time);
  for (std::size_t i = 0; i < count; ++i) stepping_[i]->contacts->DeliverStep();
}

// May run on a step thread: then it touches its own world, that world's tracker and its list of poses only.
// (Box2D's own call counters, b2_gjkCalls and b2_toiCalls, are globals every world bumps; nothing reads them.)
void PhysicsWorld::StepSpace(void* self, std::size_t index) {
  const PhysicsWorld& physics = *static_cast<PhysicsWorld*>(self);
  Space& space = *physics.stepping_[index];
  if (index == 0) Sync(space);  // the others were synced before they were handed out
  space.contacts->StepStarting();
  space.world->Step(space.stepLength, kVelocityIterations, kPositionIterations);
  space.contacts->StepFinished();
  if (std::this_thread::get_id() == physics.mainThread_) {
    WriteBack(space);
  } else {
    ReadPoses(space);
  }
}

void PhysicsWorld::SyncTransforms() {
  for (const auto& space : spaces_) Sync(*space);
  syncedEdits_ = Transform::editCount();
}

void PhysicsWorld::Sync(Space& space) {
  space.moving.clear();
  for (Collider2D* collider : space.colliders) {
    SyncMaterial(*collider);
    if (collider->SyncShape(collider->transform().lossyScale())) collider->link_->shapeDirty = true;
  }
  for (detail::BodyLink* link : space.bodies) {
    b2Body* body = link->body;
    const bool resized = link->shapeDirty;
    if (resized) {
      link->shapeDirty = false;
      if (link->rigidbody) link->rigidbody->ApplyMass();
    }
    // A body out of the world is placed when it comes back.
    MD_ASSERT(link->enabled == body->IsEnabled(), "a body link mirrors its body's enabled flag");
    if (!link->enabled) continue;
    if (WritesBack(*link)) space.moving.push_back(body);
    const Transform& t = link->owner->transform();
    const Vec2 position = t.position();
    const float rotation = t.rotation();
    if (position != link->syncedPosition || rotation != link->syncedRotation) {
      body->SetTransform(b2Vec2(position.x, position.y), rotation * kDegToRad);
      link->syncedPosition = position;
      link->syncedRotation = rotation;
    } else if (resized) {
      // Same pose: refreshes the fixtures' broadphase boxes; touching contacts are kept.
      body->SetTransform(body->GetPosition(), body->GetAngle());
    } else {
      continue;
    }
    if (!link->isStatic) body->SetAwake(true);
  }
  space.poses.reserve(space.moving.size());  // a step thread never allocates
}

bool PhysicsWorld::WritesBack(const detail::BodyLink& link) { return link.rigidbody && link.enabled && !link.isStatic; }

void PhysicsWorld::WriteBack(Space& space) {
  for (detail::BodyLink* link : space.bodies) {
    if (!WritesBack(*link)) continue;
    const b2Body* body = link->body;
    MD_ASSERT(body->IsEnabled() && body->GetType() != b2_staticBody, "only enabled, moving bodies are written back");
    const b2Vec2& p = body->GetPosition();
    PlaceObject(*link, {p.x, p.y}, body->GetAngle());
  }
}

void PhysicsWorld::ReadPoses(Space& space) {
  space.poses.clear();
  for (const b2Body* body : space.moving) {
    MD_ASSERT(body->IsEnabled() && body->GetType() != b2_staticBody, "only enabled, moving bodies are written back");
    const b2Vec2& p = body->GetPosition();
    space.poses.push_back(Pose{{p.x, p.y}, body->GetAngle()});
  }
  space.posesWaiting = true;
}

void PhysicsWorld::TakePoses(Space& space) {
  if (!space.posesWaiting) return;
  space.posesWaiting = false;
  MD_ASSERT(space.poses.size() == space.moving.size(), "a step thread read every moving body's pose");
  std::size_t k = 0;
  for (detail::BodyLink* link : space.bodies) {
    if (!WritesBack(*link)) continue;
    MD_ASSERT(k < space.poses.size() && space.moving[k] == link->body, "the poses come in the bodies' order");
    const Pose& pose = space.poses[k++];
    PlaceObject(*link, pose.position, pose.angle);
  }
}

void PhysicsWorld::PlaceObject(detail::BodyLink& link, Vec2 p, float angle) {
  const float degrees = angle * kRadToDeg;
  // A body at the very pose it was last given (asleep, say) would write its object's own values back: its
  // object is left alone, so that only moving bodies' objects are written. Only for a root object, whose
  // pose is its local one without rounding through a parent.
  if (p.x == link.syncedPosition.x && p.y == link.syncedPosition.y && degrees == link.syncedRotation &&
      !link.owner->parent()) {
    return;
  }
  Transform& t = link.owner->transform();
  t.SetPosition(p);
  t.SetRotation(degrees);
  // Read back what the Transform holds, so that only a later move by code differs from it.
  link.syncedPosition = t.position();
  link.syncedRotation = t.rotation();
}

void PhysicsWorld::PlaceBody(detail::BodyLink& link) {
  const Transform& t = link.owner->transform();
  link.syncedPosition = t.position();
  link.syncedRotation = t.rotation();
  link.body->SetTransform(b2Vec2(link.syncedPosition.x, link.syncedPosition.y), link.syncedRotation * kDegToRad);
}

void PhysicsWorld::ColliderDying(Collider2D& collider) {
  FixedStepScope scope(Engine::Get().time());
  // Its ends may wait in a world it has left.
  for (const auto& space : spaces_) space->contacts->DeliverExitsOf(collider);
}

void PhysicsWorld::OnSceneUnloading(Scene&) {
  for (const auto& space : spaces_) space->contacts->Forget();
  // The next scene steps from a whole step, whatever ran before it: two programs that reach one network
  // match through different menus must step it alike.
  accumulator_ = 0.0;
}

std::size_t PhysicsWorld::touchingPairCount() const {
  std::size_t pairs = 0;
  for (const auto& space : spaces_) pairs += space->contacts->touchingCount();
  return pairs;
}

void PhysicsWorld::AddBody(detail::BodyLink& link) {
  std::vector<detail::BodyLink*>& bodies = SpaceAt(link.world).bodies;
  link.slot = bodies.size();
  bodies.push_back(&link);
}

void PhysicsWorld::RemoveBody(detail::BodyLink& link) {
  if (link.slot == detail::BodyLink::kNoSlot) return;
  std::vector<detail::BodyLink*>& bodies = SpaceAt(link.world).bodies;
  detail::BodyLink* last = bodies.back();
  bodies[link.slot] = last;
  last->slot = link.slot;
  bodies.pop_back();
  link.slot = detail::BodyLink::kNoSlot;
}

void PhysicsWorld::AddCollider(Collider2D& collider) {
  std::vector<Collider2D*>& colliders = SpaceAt(collider.link_->world).colliders;
  collider.slot_ = colliders.size();
  colliders.push_back(&collider);
}

void PhysicsWorld::RemoveCollider(Collider2D& collider) {
  if (collider.slot_ == detail::BodyLink::kNoSlot) return;
  std::vector<Collider2D*>& colliders = SpaceAt(collider.link_->world).colliders;
  Collider2D* last = colliders.back();
  colliders[collider.slot_] = last;
  last->slot_ = collider.slot_;
  colliders.pop_back();
  collider.slot_ = detail::BodyLink::kNoSlot;
}

RaycastHit2D PhysicsWorld::Raycast(Vec2 origin, Vec2 direction, float distance, std::uint32_t layerMask) {
  RaycastHit2D hit;
  const float length = direction.Length();
  if (!(length > 0.0f) || !(distance > 0.0f)) return hit;
  if (!(distance < kLongestRay)) distance = kLongestRay;
  // Poses and shapes are what a ray sees (materials wait for the step): a computer's aim casts dozens of
  // rays in a row with nothing moved in between, and only the first needs the sync.
  if (Transform::editCount() != syncedEdits_) SyncTransforms();

  struct Closest final : b2RayCastCallback {
    std::uint32_t mask = 0;
    bool hitTriggers = true;
    RaycastHit2D* out = nullptr;
    float best = 2.0f;
    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override {
      auto* collider = reinterpret_cast<Collider2D*>(fixture->GetUserData().pointer);
      if (!collider) return -1.0f;
      const int layer = collider->gameObject().layer();
      const std::uint32_t bit = (layer >= 0 && layer < 32) ? (1u << layer) : 0u;
      if (!(mask & bit) || (fixture->IsSensor() && !hitTriggers)) return -1.0f;  // pass through
      if (fraction < best) {
        best = fraction;
        out->collider = collider;
        out->point = {point.x, point.y};
        out->normal = {normal.x, normal.y};
      }
      return fraction;  // only closer fixtures from here on
    }
  } callback;
  callback.mask = layerMask;
  callback.hitTriggers = queriesHitTriggers_;
  callback.out = &hit;

  // Fractions of the one segment compare across worlds: a world goes on from the best so far.
  const Vec2 end = origin + direction * (distance / length);
  for (const auto& space : spaces_) space->world->RayCast(&callback, b2Vec2(origin.x, origin.y), b2Vec2(end.x, end.y));
  if (hit.collider) hit.distance = callback.best * distance;
  return hit;
}

void InstallPhysics(Engine& engine) { engine.AddSystem<PhysicsWorld>(Phase::Physics); }

namespace Physics2D {
void SetGravity(Vec2 gravity) { PhysicsWorld::Get().SetGravity(gravity); }
Vec2 gravity() { return PhysicsWorld::Get().gravity(); }
RaycastHit2D Raycast(Vec2 origin, Vec2 direction, float distance, std::uint32_t layerMask) {
  return PhysicsWorld::Get().Raycast(origin, direction, distance, layerMask);
}
}  // namespace Physics2D

}  // namespace eng
