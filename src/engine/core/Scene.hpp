#pragma once
// A scene owns its objects in creation order. Lifecycle calls follow the object's state: activating runs the
// creation step (once) and the activation step of each component, deactivating runs the deactivation step.
// While a scene is being built (or inside a Defer() scope) those calls wait until the scope closes, so that a
// builder can wire fields before any component sees them.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.hpp"

namespace eng {

class Engine;

class Scene {
 public:
  Scene(std::string name, Engine& engine);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return name_; }
  Engine& engine() const { return *engine_; }

  GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
  // Destruction happens at the end of the frame (or when the scope of a Defer closes during a load).
  void Destroy(GameObject* object);
  void Destroy(Component* component);

  // Holds lifecycle calls until the returned guard goes out of scope (nests).
  class DeferGuard {
   public:
    explicit DeferGuard(Scene& s) : scene_(&s) {
      if (scene_->deferDepth_++ == 0) scene_->deferredFromId_ = scene_->nextId_;
    }
    DeferGuard(DeferGuard&& o) noexcept : scene_(o.scene_) { o.scene_ = nullptr; }
    DeferGuard(const DeferGuard&) = delete;
    DeferGuard& operator=(const DeferGuard&) = delete;
    DeferGuard& operator=(DeferGuard&&) = delete;
    ~DeferGuard();

   private:
    Scene* scene_;
  };
  [[nodiscard]] DeferGuard Defer() { return DeferGuard(*this); }
  bool deferring() const { return deferDepth_ > 0; }

  // Objects in creation order, inactive ones included.
  const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
  GameObject* Find(std::string_view name, bool includeInactive = false) const;
  GameObject* FindWithTag(std::string_view tag) const;
  template <typename T>
  T* FindObjectOfType(bool includeInactive = false) const;
  // Components attached so far: a type no object has stays missing until this moves.
  std::uint64_t componentsAttached() const { return nextComponentOrder_ - 1; }
  template <typename T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;

  // Engine steps.
  void Reconcile(GameObject& root);  // bring lifecycle calls in line with active/enabled flags
  void RunStarts();                  // start step of every component that is due one
  void RunUpdates();                 // per-frame step of every started, active, enabled component
  void FlushDestroyed();

  // Components the per-frame step visits: started ones, less those whose step turned out to be the base's
  // empty one. Both steps keep the order of objects' creation, then of components' attachment, and walk
  // only their own list.
  std::size_t updatingCount() const { return updating_.size(); }
  std::size_t waitingForStartCount() const { return waitingForStart_.size(); }

 private:
  friend class Component;
  friend class GameObject;
  void ReconcileComponent(Component& c, bool objectActive);
  // Brings in line what a closing Defer scope held: the older objects switched, reparented or given
  // components meanwhile (with their subtrees), then every object made since the scope opened, in creation
  // order, as a walk over the whole scene would, without visiting the objects nothing happened to.
  void ReconcileDeferred();
  // An older object changed while calls are held: it is brought in line when the scope closes.
  void NoteDeferred(GameObject& g);
  // Walks the objects `fill` lists, in its order, with a kept list for each depth of nested walks.
  template <typename Fill>
  void ReconcileWalk(Fill fill);
  // One object's activity note and its components' lifecycle calls.
  void ReconcileObject(GameObject& g);
  static void NoteActivity(GameObject& g);
  void DestroyNow(GameObject& object);
  void DestroyAllNow();
  // Puts `c` in `list` at its place by (object creation, attachment) order; returns the index.
  static std::size_t Enlist(std::vector<Component*>& list, Component& c);
  // Keeps room in both lists for every component made so far, so that an object made before play and first
  // switched on in it (a pool's spare) joins them without a heap call. Called as a component is attached.
  void KeepListRoom();
  // Takes the components that match out of both lists (before they are freed).
  template <typename Pred>
  void Unlist(Pred pred) {
    std::erase_if(waitingForStart_, pred);
    std::erase_if(updating_, pred);
  }

  std::string name_;
  Engine* engine_;
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::uint64_t nextId_ = 1;
  std::uint64_t nextComponentOrder_ = 1;
  std::vector<Component*> waitingForStart_;
  std::vector<Component*> updating_;
  std::size_t startCursor_ = 0;  // where RunStarts is in waitingForStart_
  bool runningStarts_ = false;
  int deferDepth_ = 0;
  std::uint64_t deferredFromId_ = 0;  // objects made since the outermost Defer scope opened have ids from here
  std::vector<Weak<GameObject>> deferredTouched_;
  bool destroyPending_ = false;
  bool tearingDown_ = false;
  // Reconcile's lists of the objects it visits, one for each depth of nested calls; a deque, so that a
  // deeper call adding its list leaves the shallower ones where they are.
  std::deque<std::vector<Weak<GameObject>>> reconcileLists_;
  std::size_t reconcileDepth_ = 0;
};

template <typename T>
T* Scene::FindObjectOfType(bool includeInactive) const {
  for (const auto& o : objects_) {
    if (o->destroyRequested() || (!includeInactive && !o->activeInHierarchy())) continue;
    if (T* t = o->GetComponent<T>()) return t;
  }
  return nullptr;
}

template <typename T>
std::vector<T*> Scene::FindObjectsOfType(bool includeInactive) const {
  std::vector<T*> out;
  for (const auto& o : objects_) {
    if (o->destroyRequested() || (!includeInactive && !o->activeInHierarchy())) continue;
    for (T* t : o->GetComponents<T>()) out.push_back(t);
  }
  return out;
}

}  // namespace eng
