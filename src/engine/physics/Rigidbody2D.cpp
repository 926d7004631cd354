/*
 * Keeps a component's physics settings and the Box2D body that carries them out. The settings live
 * in fields that last without a body: setters store the value and pass it on if a body exists, and
 * EnsureBody builds a body from the fields. Enabling makes the body if needed, gathers the
 * object's colliders onto it and only then lets it into the simulation. Destruction and a change
 * of world both take the colliders off first, drop the body, then attach the live colliders again.
 */
#include "engine/physics/Rigidbody2D.hpp"

#include <box2d/box2d.h>

#include <algorithm>
#include <vector>

#include "engine/core/Assert.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Scene.hpp"
#include "engine/physics/Collider2D.hpp"
#include "engine/physics/PhysicsWorld.hpp"

namespace eng {

namespace {

// A zero or negative mass is raised to this in SetMass, because Box2D would turn a dynamic body's
// mass of 0 into 1.
constexpr float kMinMass = 1.0e-4f;

b2BodyType ToBox2D(BodyType2D type) {
  switch (type) {
    case BodyType2D::Kinematic:
      return b2_kinematicBody;
    case BodyType2D::Static:
      return b2_staticBody;
    case BodyType2D::Dynamic:
      break;
  }
  return b2_dynamicBody;
}

void WarnNoPhysics() {
  static bool warned = false;
  if (warned) return;
  warned = true;
  Log::Warn("a Rigidbody2D was enabled but physics is not installed; it will not move");
}

}  // namespace

// The comparison with the running world matters because world_ may point to one that is already
// gone, and its bodies with it.
Rigidbody2D::~Rigidbody2D() {
  // Normally gone in OnDestroy; this covers a component that was never torn down by its scene.
  if (link_.body && world_ == PhysicsWorld::TryGet()) {
    world_->RemoveBody(link_);
    world_->world(link_.world).DestroyBody(link_.body);
  }
}

// Returns the existing link on repeated calls, and null once dying_ is set or when physics is not
// installed, so callers must check.
detail::BodyLink* Rigidbody2D::EnsureBody() {
  if (link_.body) return &link_;
  if (dying_) return nullptr;
  world_ = PhysicsWorld::TryGet();
  if (!world_) {
    WarnNoPhysics();
    return nullptr;
  }
  const Transform& t = transform();
  b2BodyDef def;
  def.type = ToBox2D(bodyType_);
  def.position.Set(t.position().x, t.position().y);
  def.angle = t.rotation() * kDegToRad;
  def.linearVelocity.Set(velocity_.x, velocity_.y);
  def.angularVelocity = angularVelocity_ * kDegToRad;
  def.linearDamping = linearDrag_;
  def.angularDamping = angularDrag_;
  def.allowSleep = sleepingAllowed_;
  def.fixedRotation = freezeRotation_;
  def.gravityScale = gravityScale_;
  def.enabled = false;  // enters the world in OnEnable
  // The body holds the address of a member of this component, so it must be destroyed before the
  // component goes.
  def.userData.pointer = reinterpret_cast<std::uintptr_t>(&link_);
  link_.world = worldIndex_;
  link_.body = world_->world(worldIndex_).CreateBody(&def);
  link_.owner = &gameObject();
  link_.rigidbody = this;
  link_.enabled = false;
  link_.isStatic = def.type == b2_staticBody;
  link_.syncedPosition = t.position();
  link_.syncedRotation = t.rotation();
  world_->AddBody(link_);
  // A new body has no fixtures, so this sets the mass with zero inertia; it has to run again once
  // shapes are on the body.
  ApplyMass();
  return &link_;
}

// At unit density a shape's mass equals its area. Areas 1 and 3 centred at x = 0 and x = 4 give a
// moment of 12 and a centre at 12 / 4 = 3; with mass_ = 2 the summed inertia is scaled by 2 / 4.
// Sensors add nothing, and a body without solid shapes gets zero inertia.
void Rigidbody2D::ApplyMass() {
  b2Body* body = link_.body;
  if (!body || body->GetType() != b2_dynamicBody) return;
  // Shapes at unit density give the centre and the inertia's distribution; the mass itself is ours.
  float area = 0.0f;
  b2Vec2 moment(0.0f, 0.0f);
  float inertia = 0.0f;
  for (const b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
    if (f->IsSensor()) continue;
    b2MassData unit;
    f->GetShape()->ComputeMass(&unit, 1.0f);
    area += unit.mass;
    moment += unit.mass * unit.center;
    inertia += unit.I;
  }
  b2MassData data;
  data.mass = mass_;
  if (area > 0.0f) {
    data.center = (1.0f / area) * moment;
    data.I = inertia * (mass_ / area);
  } else {
    data.center.SetZero();
    data.I = 0.0f;
  }
  body->SetMassData(&data);
}

void Rigidbody2D::UpdateEnabled() {
  b2Body* body = link_.body;
  if (!body) return;
  const bool on = live_ && simulated_;
  if (on == body->IsEnabled()) return;
  // The object may have moved while the body was out of the world, so the pose is set before
  // enabling puts its fixtures back into collision detection.
  if (on) PhysicsWorld::PlaceBody(link_);
  body->SetEnabled(on);
  link_.enabled = on;
}

void Rigidbody2D::AdoptColliders() {
  if (!link_.body) return;
  const auto& components = gameObject().components();
  for (std::size_t i = 0; i < components.size(); ++i) {
    auto* collider = dynamic_cast<Collider2D*>(components[i].get());
    // Colliders without a fixture are left alone, as are those already on this body.
    if (collider && collider->fixture_ && collider->link_ != &link_) collider->Rebuild();
  }
}

void Rigidbody2D::Awake() { EnsureBody(); }

void Rigidbody2D::OnEnable() {
  live_ = true;
  if (!EnsureBody()) return;
  AdoptColliders();
  UpdateEnabled();
}

void Rigidbody2D::OnDisable() {
  live_ = false;
  UpdateEnabled();
  // A pooled piece comes back at rest.
  if (link_.body) {
    link_.body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
    link_.body->SetAngularVelocity(0.0f);
  }
  // The fields are cleared too, since a body made later would start with them.
  velocity_ = {};
  angularVelocity_ = 0.0f;
}

void Rigidbody2D::OnDestroy() {
  live_ = false;
  // From here EnsureBody returns null, so a collider attaching below cannot bring this body back.
  dying_ = true;
  if (!link_.body) return;
  // Colliders that stay behind go onto static bodies of their own.
  std::vector<Collider2D*> orphans;
  const auto& components = gameObject().components();
  for (const auto& c : components) {
    auto* collider = dynamic_cast<Collider2D*>(c.get());
    if (collider && collider->link_ == &link_) {
      // Detaching comes before DestroyBody, which frees every fixture still on the body.
      collider->Detach();
      orphans.push_back(collider);
    }
  }
  world_->RemoveBody(link_);
  world_->world(link_.world).DestroyBody(link_.body);
  link_.body = nullptr;
  for (Collider2D* collider : orphans) {
    if (collider->live_) collider->Attach();
  }
}

void Rigidbody2D::SetWorldIndex(int index) {
  MD_ASSERT(index >= 0 && index < PhysicsWorld::kMaxWorlds, "a world index is below kMaxWorlds");
  if (index == worldIndex_) return;
  worldIndex_ = index;
  if (!link_.body) return;  // made there when first needed
  // A Box2D body belongs to its world for life: this one is made again in the other, with the same motion
  // and its colliders on it. Its touching pairs end as it leaves.
  velocity_ = velocity();
  angularVelocity_ = angularVelocity();
  const auto& components = gameObject().components();
  for (const auto& c : components) {
    auto* collider = dynamic_cast<Collider2D*>(c.get());
    if (collider && collider->link_ == &link_) collider->Detach();
  }
  world_->RemoveBody(link_);
  // link_.world still names the old world here, although worldIndex_ has changed; EnsureBody
  // updates it.
  world_->world(link_.world).DestroyBody(link_.body);
  link_.body = nullptr;
  EnsureBody();
  // The colliders that were on the old body are the live ones without a fixture now.
  for (const auto& c : components) {
    auto* collider = dynamic_cast<Collider2D*>(c.get());
    if (collider && collider->live_ && !collider->fixture_) collider->Attach();
  }
  // The new body starts disabled, so it joins the simulation only now, with its colliders on.
  UpdateEnabled();
}

void Rigidbody2D::SetSimulated(bool on) {
  simulated_ = on;
  UpdateEnabled();
}

void Rigidbody2D::SetMass(float mass) {
  mass_ = std::max(mass, kMinMass);
  ApplyMass();
}

// While a body exists Box2D's value counts; velocity_ holds what code last stored and goes stale
// as the body is simulated.
Vec2 Rigidbody2D::velocity() const {
  if (!link_.body) return velocity_;
  const b2Vec2& v = link_.body->GetLinearVelocity();
  return {v.x, v.y};
}

void Rigidbody2D::SetVelocity(Vec2 v) {
  velocity_ = v;
  if (link_.body) link_.body->SetLinearVelocity(b2Vec2(v.x, v.y));
}

float Rigidbody2D::angularVelocity() const {
  return link_.body ? link_.body->GetAngularVelocity() * kRadToDeg : angularVelocity_;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
  angularVelocity_ = degreesPerSecond;
  if (link_.body) link_.body->SetAngularVelocity(degreesPerSecond * kDegToRad);
}

// With mass 2, an impulse of 6 adds 3 to the velocity at once, while a force of 6 over a step of
// 0.02 s adds 0.06. Either one wakes a sleeping body.
void Rigidbody2D::AddForce(Vec2 force, ForceMode2D mode) {
  b2Body* body = link_.body;
  if (!body || !body->IsEnabled()) return;
  const b2Vec2 f(force.x, force.y);
  // Box2D integrates the accumulated force over the next step and clears it afterwards.
  if (mode == ForceMode2D::Force) {
    body->ApplyForceToCenter(f, true);
  } else {
    body->ApplyLinearImpulseToCenter(f, true);
  }
}

void Rigidbody2D::SetGravityScale(float scale) {
  gravityScale_ = scale;
  if (link_.body) link_.body->SetGravityScale(scale);
}

void Rigidbody2D::SetFreezeRotation(bool freeze) {
  freezeRotation_ = freeze;
  if (!link_.body) return;
  // When the flag really changes, Box2D also sets the spin to zero.
  link_.body->SetFixedRotation(freeze);
  ApplyMass();  // Box2D recomputed it from densities
}

void Rigidbody2D::SetBodyType(BodyType2D type) {
  bodyType_ = type;
  if (!link_.body) return;
  link_.body->SetType(ToBox2D(type));
  link_.isStatic = type == BodyType2D::Static;
  // A change of type makes Box2D recompute the mass from densities, so a body turned dynamic needs
  // mass_ put back; for other types this returns at once.
  ApplyMass();
}

void Rigidbody2D::SetLinearDrag(float drag) {
  linearDrag_ = drag;
  if (link_.body) link_.body->SetLinearDamping(drag);
}

void Rigidbody2D::SetAngularDrag(float drag) {
  angularDrag_ = drag;
  if (link_.body) link_.body->SetAngularDamping(drag);
}

void Rigidbody2D::SetSleepingAllowed(bool allowed) {
  sleepingAllowed_ = allowed;
  // Forbidding sleep also wakes a sleeping body.
  if (link_.body) link_.body->SetSleepingAllowed(allowed);
}

Vec2 Rigidbody2D::position() const {
  if (!link_.body) return transform().position();
  const b2Vec2& p = link_.body->GetPosition();
  return {p.x, p.y};
}

float Rigidbody2D::rotation() const { return link_.body ? link_.body->GetAngle() * kRadToDeg : transform().rotation(); }

// A body out of the simulation counts as not awake, whatever Box2D's own flag says.
bool Rigidbody2D::IsAwake() const { return link_.body && link_.body->IsEnabled() && link_.body->IsAwake(); }

void Rigidbody2D::WakeUp() {
  if (link_.body) link_.body->SetAwake(true);
}

}  // namespace eng
