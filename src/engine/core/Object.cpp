/*
 * Works out world poses from local values by climbing the parent chain on every call, and carries
 * changes of activity, parent and components to the scene. Those changes take effect on the
 * object's own fields first. The scene then reconciles them at once, or, while it is deferring,
 * only notes the object.
 */
#include "engine/core/Object.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/Assert.hpp"
#include "engine/core/Scene.hpp"

namespace eng {

namespace {
// Counter-clockwise for positive degrees: (1, 0) turned by 90 becomes (0, 1), within rounding.
Vec2 RotateVec(Vec2 v, float degrees) {
  const float r = degrees * kDegToRad;
  const float c = std::cos(r);
  const float s = std::sin(r);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}
}  // namespace

// ---- Transform ----

Transform* Transform::parent() const {
  GameObject* p = owner_->parent();
  return p ? &p->transform() : nullptr;
}

// The order is scale, rotate, move, then the same again in each parent. With scale 2, rotation 90
// and position (5, 0), local (1, 0) becomes (2, 0), then (0, 2), then (5, 2).
Vec2 Transform::TransformPoint(Vec2 local) const {
  const Vec2 scaled{local.x * localScale_.x, local.y * localScale_.y};
  const Vec2 inParent = localPosition_ + RotateVec(scaled, localRotation_);
  const Transform* p = parent();
  return p ? p->TransformPoint(inParent) : inParent;
}

// Undoes TransformPoint in reverse, so the outermost parent is undone first. An axis scaled to
// zero has no inverse and yields 0 rather than a division by zero.
Vec2 Transform::InverseTransformPoint(Vec2 world) const {
  const Transform* p = parent();
  const Vec2 inParent = p ? p->InverseTransformPoint(world) : world;
  const Vec2 unrotated = RotateVec(inParent - localPosition_, -localRotation_);
  return {localScale_.x != 0.0f ? unrotated.x / localScale_.x : 0.0f,
          localScale_.y != 0.0f ? unrotated.y / localScale_.y : 0.0f};
}

// The local position is already in the parent's space, so this object's own rotation and scale
// play no part.
Vec2 Transform::position() const {
  const Transform* p = parent();
  return p ? p->TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(Vec2 world) {
  const Transform* p = parent();
  localPosition_ = p ? p->InverseTransformPoint(world) : world;
  NoteEdit();
}

// Angles add up without wrapping: 270 under a parent at 180 reads as 450.
float Transform::rotation() const {
  const Transform* p = parent();
  return p ? p->rotation() + localRotation_ : localRotation_;
}

void Transform::SetRotation(float worldDegrees) {
  const Transform* p = parent();
  localRotation_ = p ? worldDegrees - p->rotation() : worldDegrees;
  NoteEdit();
}

// Multiplies axis by axis and leaves rotation out, so it is only approximate when a rotated child
// sits under a parent with unequal scales.
Vec2 Transform::lossyScale() const {
  const Transform* p = parent();
  if (!p) return localScale_;
  const Vec2 ps = p->lossyScale();
  return {ps.x * localScale_.x, ps.y * localScale_.y};
}

// ---- Component ----

Transform& Component::transform() const { return go_->transform(); }
Scene& Component::scene() const { return go_->scene(); }

// The flag changes even while the scene defers, so isActiveAndEnabled answers with the new value
// straight away.
void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  Scene& s = go_->scene();
  if (!s.deferring()) {
    s.ReconcileComponent(*this, go_->activeInHierarchy());
  } else {
    s.NoteDeferred(*go_);
  }
}

// Replaces the whole mask, dropping bits learnt earlier, and mirrors it into the object's slot for
// this component. Before Attach, as in a constructor, there is no object yet and only the
// component's own mask is set.
void Component::IgnoreContacts(std::uint8_t kinds) {
  keepsNoContact_ = kinds;
  if (!go_) return;
  const auto& components = go_->components_;
  const std::size_t kept = std::min(components.size(), GameObject::kContactMasksKept);
  for (std::size_t k = 0; k < kept; ++k) {
    if (components[k].get() == this) go_->contactMasks_[k] = kinds;
  }
}

bool Component::isActiveAndEnabled() const { return enabled_ && go_->activeInHierarchy(); }

// ---- GameObject ----

GameObject::GameObject(Scene& scene, std::string name, std::uint64_t id)
    : scene_(&scene), name_(std::move(name)), id_(id), transform_(*this) {}

GameObject::~GameObject() = default;

#if MERGEDUEL_ASSERTS
bool GameObject::activeInHierarchy() const {
  bool walked = true;
  for (const GameObject* g = this; g; g = g->parent_) walked = walked && g->activeSelf_;
  MD_ASSERT(walked == activeInHierarchy_, "activeInHierarchy went stale");
  return activeInHierarchy_;
}
#endif

// Relies on the parent's kept flag being current, so changes must run from the top down.
void GameObject::RefreshActive() {
  const bool active = activeSelf_ && (!parent_ || parent_->activeInHierarchy_);
  if (active == activeInHierarchy_) return;  // then the children's are right too
  activeInHierarchy_ = active;
  for (GameObject* child : children_) child->RefreshActive();
}

// The flags of the whole subtree are refreshed before the scene is told, so that it reconciles
// against the new state.
void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  RefreshActive();
  if (!scene_->deferring()) {
    scene_->Reconcile(*this);
  } else {
    scene_->NoteDeferred(*this);
  }
}

void GameObject::SetParent(GameObject* parent) {
  if (parent == parent_ || parent == this) return;
  if (parent_) {
    auto& sib = parent_->children_;
    // Keeps the order of the remaining siblings; under its new parent the object goes last.
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  }
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  Transform::NoteEdit();  // the world pose follows the new parent
  RefreshActive();
  if (!scene_->deferring()) {
    scene_->Reconcile(*this);
  } else {
    scene_->NoteDeferred(*this);
  }
}

Component* GameObject::Attach(std::unique_ptr<Component> c) {
  c->go_ = this;
  // Owner and order are set before the scene hears of the component, since reconciling may need
  // both.
  c->order_ = scene_->nextComponentOrder_++;
  scene_->KeepListRoom();
  Component* raw = c.get();
  components_.push_back(std::move(c));
  // A new component starts with an empty mask in its slot: the tenth uses index 9, and later ones
  // have none.
  if (components_.size() <= kContactMasksKept) contactMasks_[components_.size() - 1] = 0;
  // A remembered null for this type would otherwise hide the new component from GetComponent.
  ForgetFound();
  if (!scene_->deferring()) {
    scene_->ReconcileComponent(*raw, activeInHierarchy());
  } else {
    scene_->NoteDeferred(*this);
  }
  return raw;
}

}  // namespace eng
