/*
 * Ties a collider's enabled life to a Box2D fixture. Attach picks the rigidbody's body or makes a
 * static one, builds the fixture through the subclass and registers it with the world; Detach
 * undoes this, and Rebuild runs one after the other. A non-null fixture_ means attached: a
 * repeated Attach or Detach does nothing, and a setter called while detached just stores its value
 * for the next Attach.
 */
#include "engine/physics/Collider2D.hpp"

#include <box2d/box2d.h>

#include "engine/core/Assert.hpp"
#include "engine/core/Log.hpp"
#include "engine/physics/PhysicsWorld.hpp"
#include "engine/physics/Rigidbody2D.hpp"

namespace eng {

namespace {

std::uint64_t g_nextSerial = 1;
const PhysicsMaterial2D kDefaultMaterial;

void WarnNoPhysics() {
  static bool warned = false;
  if (warned) return;
  warned = true;
  Log::Warn("a Collider2D was enabled but physics is not installed; it will not collide");
}

}  // namespace

Collider2D::Collider2D() : serial_(g_nextSerial++) {}

Collider2D::~Collider2D() {
  // Detach follows world_, so it runs only while the world attached to is still the current one.
  if (fixture_ && world_ == PhysicsWorld::TryGet()) Detach();
}

void Collider2D::SetIsTrigger(bool trigger) {
  if (isTrigger_ == trigger) return;
  isTrigger_ = trigger;
  Rebuild();  // touching pairs end and begin again as the other kind
}

void Collider2D::SetWorldIndex(int index) {
  MD_ASSERT(index >= 0 && index < PhysicsWorld::kMaxWorlds, "a world index is below kMaxWorlds");
  if (index == worldIndex_) return;
  worldIndex_ = index;
  // link_ is null while detached and points elsewhere on a rigidbody's body; then only the index
  // is stored.
  if (link_ == &ownBody_) Rebuild();  // a static body of its own is made again in the other world
}

void Collider2D::SetOffset(Vec2 offset) {
  offset_ = offset;
  MarkShapeChanged();
}

Rigidbody2D* Collider2D::attachedRigidbody() const {
  // While attached, this is the choice Attach made, null for a static body of its own.
  if (fixture_) return rigidbody_;
  return gameObject().GetComponent<Rigidbody2D>();
}

bool Collider2D::IsTouching(const Collider2D& other) const {
  if (!fixture_ || !other.fixture_) return false;
  // The list holds the contacts of the whole body, with the pair in either order. A contact can
  // exist before the shapes meet, hence the IsTouching test.
  for (b2ContactEdge* edge = fixture_->GetBody()->GetContactList(); edge; edge = edge->next) {
    const b2Contact* c = edge->contact;
    const bool ours = (c->GetFixtureA() == fixture_ && c->GetFixtureB() == other.fixture_) ||
                      (c->GetFixtureB() == fixture_ && c->GetFixtureA() == other.fixture_);
    if (ours && c->IsTouching()) return true;
  }
  return false;
}

const PhysicsMaterial2D& Collider2D::EffectiveMaterial() const {
  if (material_) return *material_;
  if (rigidbody_ && rigidbody_->sharedMaterial()) return *rigidbody_->sharedMaterial();
  return kDefaultMaterial;
}

void Collider2D::OnEnable() {
  live_ = true;
  Attach();
}

void Collider2D::OnDisable() {
  live_ = false;
  Detach();
}

void Collider2D::OnDestroy() {
  live_ = false;
  PhysicsWorld* world = world_ ? world_ : PhysicsWorld::TryGet();
  Detach();
  // The other party hears this collider leave before it is gone for good.
  if (world) world->ColliderDying(*this);
}

void Collider2D::Attach() {
  if (fixture_) return;
  world_ = PhysicsWorld::TryGet();
  if (!world_) {
    WarnNoPhysics();
    return;
  }
  Rigidbody2D* rb = gameObject().GetComponent<Rigidbody2D>();
  // A null link, even with a rigidbody present, leads to the static body below.
  detail::BodyLink* link = rb ? rb->EnsureBody() : nullptr;
  if (link) {
    rigidbody_ = rb;
  } else {
    rigidbody_ = nullptr;
    const Transform& t = transform();
    b2BodyDef def;
    def.type = b2_staticBody;
    def.position.Set(t.position().x, t.position().y);
    def.angle = t.rotation() * kDegToRad;
    // Box2D keeps this address, so the collider must not move while attached.
    def.userData.pointer = reinterpret_cast<std::uintptr_t>(&ownBody_);
    ownBody_.world = worldIndex_;
    ownBody_.body = world_->world(worldIndex_).CreateBody(&def);
    ownBody_.owner = &gameObject();
    ownBody_.rigidbody = nullptr;
    ownBody_.enabled = true;
    ownBody_.isStatic = true;
    ownBody_.syncedPosition = t.position();
    ownBody_.syncedRotation = t.rotation();
    world_->AddBody(ownBody_);
    link = &ownBody_;
  }
  link_ = link;

  // Reads rigidbody_, so it has to come after the body is chosen.
  const PhysicsMaterial2D& material = EffectiveMaterial();
  b2FixtureDef def;
  def.isSensor = isTrigger_;
  def.density = 0.0f;  // mass is set by the rigidbody, never from area
  def.friction = material.friction;
  def.restitution = material.bounciness;
  syncedFriction_ = material.friction;
  syncedBounciness_ = material.bounciness;
  def.userData.pointer = reinterpret_cast<std::uintptr_t>(this);
  // Drops a pending edit: the fixture built next already uses the current values.
  TakeShapeChanged();
  fixture_ = CreateFixture(*link->body, def, transform().lossyScale());
  world_->AddCollider(*this);
  if (rigidbody_) rigidbody_->ApplyMass();
}

void Collider2D::Detach() {
  if (!fixture_) return;
  world_->RemoveCollider(*this);
  // Box2D ends this fixture's touching contacts here; the world hears it and tells the other party.
  link_->body->DestroyFixture(fixture_);
  fixture_ = nullptr;
  if (link_ == &ownBody_) {
    world_->RemoveBody(ownBody_);
    // The body's own record of its world is used, not worldIndex_: when SetWorldIndex goes from 0
    // to 1, worldIndex_ is already 1 here while the body still lives in world 0.
    world_->world(ownBody_.world).DestroyBody(ownBody_.body);
    ownBody_.body = nullptr;
  } else if (rigidbody_) {
    rigidbody_->ApplyMass();
  }
  link_ = nullptr;
  rigidbody_ = nullptr;
}

// Attach runs afresh, so the rigidbody, world and material are looked up again too.
void Collider2D::Rebuild() {
  if (!fixture_) return;
  Detach();
  Attach();
}

}  // namespace eng
