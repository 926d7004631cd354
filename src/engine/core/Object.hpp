#pragma once
// Scene objects and their components: names, tags, layers, active flags, a parent/child hierarchy and the
// lifecycle steps (creation, activation, start, per-frame, deactivation, destruction) plus the physics
// notifications. Objects belong to a Scene; components belong to their object.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Assert.hpp"
#include "engine/core/Math.hpp"

namespace eng {

class GameObject;
class Component;
class Scene;
class Collider2D;
class Rigidbody2D;
namespace detail {
class ContactTracker;
// One address per component type, to key the objects' look-up records by without asking for type names.
template <typename T>
struct ComponentKey {
  static constexpr char tag = 0;
};
}  // namespace detail

// Anything that can be destroyed while others still point at it. Weak<T> tells whether it is still there.
class Object {
 public:
  Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() = default;
  std::weak_ptr<const void> LifeToken() const { return life_; }

 private:
  std::shared_ptr<const int> life_ = std::make_shared<const int>(0);
};

// A pointer that reads as null once its target has been destroyed (scene unloads included).
template <typename T>
class Weak {
 public:
  Weak() = default;
  Weak(T* p) : p_(p) {  // NOLINT(google-explicit-constructor): reads like assigning a pointer
    if (p) life_ = p->LifeToken();
  }
  T* get() const { return (p_ && !life_.expired()) ? p_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  void reset() {
    p_ = nullptr;
    life_.reset();
  }
  bool operator==(const T* other) const { return get() == other; }

 private:
  T* p_ = nullptr;
  std::weak_ptr<const void> life_;
};

// What a contact notification tells the receiver. `collider` and `rigidbody` belong to the other party,
// `otherCollider` to the receiver; `relativeVelocity` is the other's velocity minus the receiver's at the
// moment the contact began (for stays, after the latest step; for ends, as the two parted).
struct Collision2D {
  Collider2D* collider = nullptr;
  Collider2D* otherCollider = nullptr;
  Rigidbody2D* rigidbody = nullptr;
  GameObject* gameObject = nullptr;
  Vec2 relativeVelocity;

  // Where the two touch, in world space: the mean of the contact's points as of this notification (for an
  // end, as Box2D last had them; halfway between the bodies when it had none). Worked out on the first
  // ask, as most handlers never want it.
  Vec2 point() const {
    if (pointOf_) {
      point_ = pointOf_(pointSource_);
      pointOf_ = nullptr;
    }
    return point_;
  }
  void SetPoint(Vec2 p) {
    point_ = p;
    pointOf_ = nullptr;
  }
  // The point is `pointOf(source)`, asked for at most once, while the notification is being delivered.
  void SetPointSource(Vec2 (*pointOf)(const void* source), const void* source) {
    pointOf_ = pointOf;
    pointSource_ = source;
  }

 private:
  mutable Vec2 point_;
  mutable Vec2 (*pointOf_)(const void*) = nullptr;
  const void* pointSource_ = nullptr;
};

// Position, rotation (degrees about z, counter-clockwise in world axes) and scale relative to the parent.
class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(&owner) {}

  Vec2 localPosition() const { return localPosition_; }
  void SetLocalPosition(Vec2 p) {
    localPosition_ = p;
    NoteEdit();
  }
  float localRotation() const { return localRotation_; }
  void SetLocalRotation(float degrees) {
    localRotation_ = degrees;
    NoteEdit();
  }
  Vec2 localScale() const { return localScale_; }
  void SetLocalScale(Vec2 s) {
    localScale_ = s;
    NoteEdit();
  }
  void SetLocalScale(float s) { SetLocalScale(Vec2{s, s}); }
  void Rotate(float degrees) {
    localRotation_ += degrees;
    NoteEdit();
  }

  // World-space values through the parent chain.
  Vec2 position() const;
  void SetPosition(Vec2 world);
  float rotation() const;
  void SetRotation(float worldDegrees);
  Vec2 lossyScale() const;
  Vec2 TransformPoint(Vec2 local) const;
  Vec2 InverseTransformPoint(Vec2 world) const;

  GameObject& gameObject() const { return *owner_; }
  Transform* parent() const;

  // Counts every change made on this thread that may move, turn or resize something in the world (any
  // transform's setters, reparenting, a collider's shape): equal counts mean nothing was placed anew in
  // between. Per thread: the physics threads' writing back of simulated poses is no move by code.
  static std::uint64_t editCount() { return edits_; }
  static void NoteEdit() { ++edits_; }

 private:
  inline static thread_local std::uint64_t edits_ = 0;
  GameObject* owner_;
  Vec2 localPosition_;
  float localRotation_ = 0.0f;
  Vec2 localScale_{1.0f, 1.0f};
};

class Component : public Object {
 public:
  Component() = default;
  ~Component() override = default;

  GameObject& gameObject() const { return *go_; }
  Transform& transform() const;
  Scene& scene() const;
  bool enabled() const { return enabled_; }
  // Enabling runs the activation step (OnEnable) when the object is active, disabling the deactivation step.
  void SetEnabled(bool enabled);
  bool isActiveAndEnabled() const;

  template <typename T>
  T* GetComponent() const;

  // Lifecycle steps, called by the engine.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  // The base step does nothing and says so: a component that keeps it leaves the scene's per-frame list.
  virtual void Update() { keepsNoUpdate_ = true; }
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

  // Physics notifications: they reach every component of an active object, enabled or not. An Exit also
  // reaches an object that has just been switched off: it took part in the contact and hears it end.
  // The base steps do nothing and say so, like Update: delivery then passes that component by for that
  // kind of notification.
  virtual void OnCollisionEnter2D(const Collision2D&) { keepsNoContact_ |= kNoCollisionEnter; }
  virtual void OnCollisionStay2D(const Collision2D&) { keepsNoContact_ |= kNoCollisionStay; }
  virtual void OnCollisionExit2D(const Collision2D&) { keepsNoContact_ |= kNoCollisionExit; }
  virtual void OnTriggerEnter2D(Collider2D&) { keepsNoContact_ |= kNoTriggerEnter; }
  virtual void OnTriggerStay2D(Collider2D&) { keepsNoContact_ |= kNoTriggerStay; }
  virtual void OnTriggerExit2D(Collider2D&) { keepsNoContact_ |= kNoTriggerExit; }

  // Which notification steps are known to have nothing to do (the kNo... bits): the base's empty ones, and
  // those the component said it ignores for now.
  std::uint8_t keepsNoContact() const { return keepsNoContact_; }
  static constexpr std::uint8_t kNoCollisionEnter = 1;
  static constexpr std::uint8_t kNoCollisionStay = 2;
  static constexpr std::uint8_t kNoCollisionExit = 4;
  static constexpr std::uint8_t kNoTriggerEnter = 8;
  static constexpr std::uint8_t kNoTriggerStay = 16;
  static constexpr std::uint8_t kNoTriggerExit = 32;
  // Its stays (collision and trigger) have nothing to do unless the other object's contact key is its own
  // object's, and that key is not 0 (see GameObject::SetContactKey).
  static constexpr std::uint8_t kNoStayUnlessSameKey = 64;

 protected:
  // The notification steps (kNo... bits) that have nothing to do for now, for a component whose steps
  // return at once in some settings: delivery then passes it by for those kinds. The steps must still do
  // nothing if called. 0 hears everything again (the base's empty steps are then learnt afresh).
  void IgnoreContacts(std::uint8_t kinds);

 private:
  friend class GameObject;
  friend class Scene;
  GameObject* go_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool onEnableCalled_ = false;
  bool started_ = false;
  bool destroyRequested_ = false;
  bool waitingForStart_ = false;  // in the scene's list of components due a start step
  bool keepsNoUpdate_ = false;
  std::uint8_t keepsNoContact_ = 0;
  std::uint64_t order_ = 0;  // attach order within the scene
};

class GameObject final : public Object {
 public:
  GameObject(Scene& scene, std::string name, std::uint64_t id);
  ~GameObject() override;

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  int layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }

  bool activeSelf() const { return activeSelf_; }
  // This object and all its parents are active (kept up to date by SetActive and SetParent).
#if MERGEDUEL_ASSERTS
  bool activeInHierarchy() const;  // checks the kept flag against the parent chain
#else
  bool activeInHierarchy() const { return activeInHierarchy_; }
#endif
  void SetActive(bool active);

  // What components that hear stays only on the same key (Component::kNoStayUnlessSameKey) match two
  // objects by: such a component hears a Stay only from an object with the same key, and none while its
  // own object's key is 0 (the default). The key must be equal whenever such a stay has work to do.
  std::uint32_t contactKey() const { return contactKey_; }
  void SetContactKey(std::uint32_t key) { contactKey_ = key; }

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  GameObject* parent() const { return parent_; }
  // Keeps the local values (like a freshly parented object in a scene file).
  void SetParent(GameObject* parent);
  const std::vector<GameObject*>& children() const { return children_; }
  // Walks this object and all descendants, inactive ones included, depth first in child order.
  template <typename F>
  void ForEachInHierarchy(F&& f);

  Scene& scene() const { return *scene_; }
  std::uint64_t id() const { return id_; }
  // How many times the object went from active to inactive in the hierarchy; lets a watcher notice an
  // off-and-on within one frame.
  std::uint64_t deactivationCount() const { return deactivations_; }
  bool destroyRequested() const { return destroyRequested_; }

  template <typename T, typename... Args>
  T* AddComponent(Args&&... args);
  template <typename T>
  T* GetComponent() const;
  template <typename T>
  std::vector<T*> GetComponents() const;
  // Calls `visit(T&)` for each of them in the same order, without building a list.
  template <typename T, typename Visit>
  void ForEachComponent(Visit&& visit) const;
  template <typename T>
  T* GetComponentInChildren(bool includeInactive = false);
  template <typename T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false);
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  friend class Scene;
  friend class Component;
  Component* Attach(std::unique_ptr<Component> c);
  // Recomputes activeInHierarchy from the parent's and passes a change on to the children.
  void RefreshActive();

  // The components' list changed, or one of them is on its way out: what GetComponent found is stale.
  void ForgetFound() { found_ = {}; }
  // What GetComponent<T> found last for a few types: the key of T and the result (null included), as void*
  // so that T need not be a component type.
  struct Found {
    const void* key = nullptr;
    void* result = nullptr;
  };
  static constexpr std::size_t kFoundKept = 4;

  // What contact delivery reads for every touching pair comes first, close together.
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroyRequested_ = false;
  bool torn_ = false;                   // its deactivation and destruction steps have run
  bool wasActive_ = false;              // active in the hierarchy at the last reconcile
  mutable std::uint8_t nextFound_ = 0;  // the record of found_ to overwrite next
  // Each of the first components' notification steps known to be the base's empty ones, as the contact
  // tracker learnt them, so that delivery need not visit a component to pass it by. Components past these
  // are always visited.
  friend class detail::ContactTracker;
  static constexpr std::size_t kContactMasksKept = 10;
  std::array<std::uint8_t, kContactMasksKept> contactMasks_{};
  std::uint32_t contactKey_ = 0;
  std::vector<std::unique_ptr<Component>> components_;
  mutable std::array<Found, kFoundKept> found_{};
  Scene* scene_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  std::uint64_t deactivations_ = 0;
  std::uint64_t id_;
  Transform transform_;
  GameObject* parent_ = nullptr;
  std::vector<GameObject*> children_;
};

// ---- templates ----

template <typename T>
T* Component::GetComponent() const {
  return go_->GetComponent<T>();
}

template <typename T, typename... Args>
T* GameObject::AddComponent(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>);
  return static_cast<T*>(Attach(std::make_unique<T>(std::forward<Args>(args)...)));
}

template <typename T>
T* GameObject::GetComponent() const {
  // Handlers ask for the same few types of the same objects every step; a type test walks type names.
  const void* key = &detail::ComponentKey<T>::tag;
  for (const Found& f : found_) {
    if (f.key == key) return static_cast<T*>(f.result);
  }
  T* found = nullptr;
  for (const auto& c : components_) {
    if (c->destroyRequested_) continue;
    if (auto* t = dynamic_cast<T*>(c.get())) {
      found = t;
      break;
    }
  }
  found_[nextFound_] = Found{key, found};
  nextFound_ = static_cast<std::uint8_t>((nextFound_ + 1) % kFoundKept);
  return found;
}

template <typename T>
std::vector<T*> GameObject::GetComponents() const {
  std::vector<T*> out;
  ForEachComponent<T>([&](T& t) { out.push_back(&t); });
  return out;
}

template <typename T, typename Visit>
void GameObject::ForEachComponent(Visit&& visit) const {
  for (const auto& c : components_) {
    if (c->destroyRequested_) continue;
    if (auto* t = dynamic_cast<T*>(c.get())) visit(*t);
  }
}

template <typename F>
void GameObject::ForEachInHierarchy(F&& f) {
  f(*this);
  // Index loop: a callback may add children.
  for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->ForEachInHierarchy(f);
}

template <typename T>
T* GameObject::GetComponentInChildren(bool includeInactive) {
  T* found = nullptr;
  ForEachInHierarchy([&](GameObject& g) {
    if (found || (!includeInactive && !g.activeInHierarchy())) return;
    found = g.GetComponent<T>();
  });
  return found;
}

template <typename T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) {
  std::vector<T*> out;
  ForEachInHierarchy([&](GameObject& g) {
    if (!includeInactive && !g.activeInHierarchy()) return;
    for (T* t : g.GetComponents<T>()) out.push_back(t);
  });
  return out;
}

}  // namespace eng
