#include "engine/core/Scene.hpp"

#include <algorithm>

#include "engine/core/Engine.hpp"

namespace eng {

Scene::Scene(std::string name, Engine& engine) : name_(std::move(name)), engine_(&engine) {}

Scene::~Scene() { DestroyAllNow(); }

Scene::DeferGuard::~DeferGuard() {
  if (!scene_) return;
  if (--scene_->deferDepth_ == 0) scene_->ReconcileDeferred();
}

GameObject* Scene::CreateObject(std::string name, GameObject* parent) {
  objects_.push_back(std::make_unique<GameObject>(*this, std::move(name), nextId_++));
  GameObject* g = objects_.back().get();
  if (parent) {
    g->parent_ = parent;
    parent->children_.push_back(g);
    g->RefreshActive();
  }
  // Made in play, it is in line from the start (its components are as they are attached): a later
  // switch-off counts as one. Made while calls are held, it is brought in line when the scope closes.
  if (!deferring()) g->wasActive_ = g->activeInHierarchy();
  return g;
}

void Scene::ReconcileComponent(Component& c, bool objectActive) {
  if (c.destroyRequested_ && objectActive) return;
  if (objectActive) {
    if (!c.awoken_) {
      c.awoken_ = true;
      c.Awake();
    }
    // Awake may have switched the object off.
    if (c.enabled_ && !c.onEnableCalled_ && c.go_->activeInHierarchy()) {
      c.onEnableCalled_ = true;
      if (!c.started_ && !c.waitingForStart_) {
        c.waitingForStart_ = true;
        const std::size_t at = Enlist(waitingForStart_, c);
        if (runningStarts_ && at <= startCursor_) ++startCursor_;  // it goes before the one being started
      }
      c.OnEnable();
    }
  }
  if (c.onEnableCalled_ && (!c.enabled_ || !c.go_->activeInHierarchy())) {
    c.onEnableCalled_ = false;
    c.OnDisable();
  }
}

template <typename Fill>
void Scene::ReconcileWalk(Fill fill) {
  // Collect first: a lifecycle call may reparent or create objects, and reconcile them in turn, so every
  // depth of that has a kept list of its own.
  if (reconcileDepth_ == reconcileLists_.size()) reconcileLists_.emplace_back();
  std::vector<Weak<GameObject>>& walk = reconcileLists_[reconcileDepth_];
  walk.clear();
  fill(walk);
  ++reconcileDepth_;
  struct Leave {
    std::size_t& depth;
    std::vector<Weak<GameObject>>& walk;
    ~Leave() {
      walk.clear();  // lets go of the life tokens
      --depth;
    }
  } leave{reconcileDepth_, walk};
  for (std::size_t w = 0; w < walk.size(); ++w) {
    if (GameObject* g = walk[w].get()) ReconcileObject(*g);
  }
}

void Scene::ReconcileObject(GameObject& g) {
  NoteActivity(g);
  // Index loop: a component may add components to its own object.
  for (std::size_t i = 0; i < g.components_.size(); ++i) ReconcileComponent(*g.components_[i], g.activeInHierarchy());
}

void Scene::Reconcile(GameObject& root) {
  ReconcileWalk([&](std::vector<Weak<GameObject>>& walk) {
    root.ForEachInHierarchy([&](GameObject& g) { walk.emplace_back(&g); });
  });
}

void Scene::NoteDeferred(GameObject& g) {
  if (g.id_ < deferredFromId_) deferredTouched_.emplace_back(&g);
}

void Scene::ReconcileDeferred() {
  const std::uint64_t from = deferredFromId_;
  // The older objects first: their ids are all below the new ones'.
  ReconcileWalk([&](std::vector<Weak<GameObject>>& walk) {
    for (const Weak<GameObject>& touched : deferredTouched_) {
      GameObject* root = touched.get();
      if (!root) continue;
      root->ForEachInHierarchy([&](GameObject& g) {
        if (g.id_ < from) walk.emplace_back(&g);
      });
    }
    deferredTouched_.clear();
    std::sort(walk.begin(), walk.end(),
              [](const Weak<GameObject>& a, const Weak<GameObject>& b) { return a.get()->id_ < b.get()->id_; });
    walk.erase(std::unique(walk.begin(), walk.end(),
                           [](const Weak<GameObject>& a, const Weak<GameObject>& b) { return a.get() == b.get(); }),
               walk.end());
  });
  // Then the new ones, those the lifecycle calls make included: objects are only ever appended here.
  const auto first =
      std::lower_bound(objects_.begin(), objects_.end(), from,
                       [](const std::unique_ptr<GameObject>& g, std::uint64_t id) { return g->id_ < id; });
  for (auto i = static_cast<std::size_t>(first - objects_.begin()); i < objects_.size(); ++i) {
    ReconcileObject(*objects_[i]);
  }
}

void Scene::NoteActivity(GameObject& g) {
  const bool active = g.activeInHierarchy();
  if (g.wasActive_ && !active) ++g.deactivations_;
  g.wasActive_ = active;
}

std::size_t Scene::Enlist(std::vector<Component*>& list, Component& c) {
  auto before = [](const Component* a, const Component* b) {
    return a->go_->id_ != b->go_->id_ ? a->go_->id_ < b->go_->id_ : a->order_ < b->order_;
  };
  const auto at = std::upper_bound(list.begin(), list.end(), &c, before);
  const auto index = static_cast<std::size_t>(at - list.begin());
  list.insert(at, &c);
  return index;
}

void Scene::KeepListRoom() {
  const auto made = static_cast<std::size_t>(nextComponentOrder_ - 1);
  for (std::vector<Component*>* list : {&waitingForStart_, &updating_}) {
    if (list->capacity() < made) list->reserve(std::max(made, 2 * list->capacity()));
  }
}

void Scene::RunStarts() {
  // One pass in order; a component that becomes due during it is started in it if it comes later in the
  // order, else in the next pass.
  runningStarts_ = true;
  for (startCursor_ = 0; startCursor_ < waitingForStart_.size();) {
    Component& c = *waitingForStart_[startCursor_];
    const GameObject& g = *c.go_;
    if (g.destroyRequested_ || !g.activeInHierarchy() || c.started_ || !c.enabled_ || c.destroyRequested_ ||
        !c.onEnableCalled_) {
      ++startCursor_;  // not due yet: it stays
      continue;
    }
    waitingForStart_.erase(waitingForStart_.begin() + static_cast<std::ptrdiff_t>(startCursor_));
    c.waitingForStart_ = false;
    c.started_ = true;
    Enlist(updating_, c);
    c.Start();
  }
  runningStarts_ = false;
}

void Scene::RunUpdates() {
  const std::size_t count = updating_.size();
  bool dropped = false;
  for (std::size_t i = 0; i < count; ++i) {
    Component& c = *updating_[i];
    const GameObject& g = *c.go_;
    if (g.destroyRequested_ || !g.activeInHierarchy() || !c.enabled_ || c.destroyRequested_) continue;
    c.Update();
    dropped = dropped || c.keepsNoUpdate_;
  }
  if (dropped) std::erase_if(updating_, [](const Component* c) { return c->keepsNoUpdate_; });
}

void Scene::Destroy(GameObject* object) {
  if (!object || object->destroyRequested_) return;
  object->ForEachInHierarchy([](GameObject& g) { g.destroyRequested_ = true; });
  destroyPending_ = true;
}

void Scene::Destroy(Component* component) {
  if (!component || component->destroyRequested_) return;
  component->destroyRequested_ = true;
  component->go_->ForgetFound();
  destroyPending_ = true;
}

void Scene::DestroyNow(GameObject& object) {
  // Deactivation step first, then the destruction step, children included.
  object.ForEachInHierarchy([](GameObject& g) {
    g.destroyRequested_ = true;
    g.torn_ = true;
  });
  const bool wasActive = object.activeSelf_;
  object.activeSelf_ = false;
  object.RefreshActive();
  if (wasActive) Reconcile(object);
  object.ForEachInHierarchy([](GameObject& g) {
    for (auto& c : g.components_) {
      if (c->awoken_) c->OnDestroy();
    }
  });
}

void Scene::FlushDestroyed() {
  if (!destroyPending_) return;
  destroyPending_ = false;
  // Components first.
  for (std::size_t i = 0; i < objects_.size(); ++i) {
    GameObject* g = objects_[i].get();
    if (g->destroyRequested_) continue;
    for (std::size_t j = 0; j < g->components_.size(); ++j) {
      Component& c = *g->components_[j];
      if (!c.destroyRequested_) continue;
      if (c.onEnableCalled_) {
        c.onEnableCalled_ = false;
        c.OnDisable();
      }
      if (c.awoken_) c.OnDestroy();
    }
    auto& comps = g->components_;
    if (std::none_of(comps.begin(), comps.end(), [](auto& c) { return c->destroyRequested_; })) continue;
    Unlist([g](const Component* c) { return c->go_ == g && c->destroyRequested_; });
    comps.erase(std::remove_if(comps.begin(), comps.end(), [](auto& c) { return c->destroyRequested_; }), comps.end());
    g->contactMasks_ = {};  // learnt again
    g->ForgetFound();
  }
  // Then whole objects, roots of destroyed subtrees first.
  for (std::size_t i = 0; i < objects_.size(); ++i) {
    GameObject* g = objects_[i].get();
    if (g->destroyRequested_ && (!g->parent_ || !g->parent_->destroyRequested_)) DestroyNow(*g);
  }
  for (auto& o : objects_) {
    GameObject* g = o.get();
    if (!g->destroyRequested_) {
      auto& ch = g->children_;
      ch.erase(std::remove_if(ch.begin(), ch.end(), [](GameObject* c) { return c->destroyRequested_; }), ch.end());
    }
  }
  Unlist([](const Component* c) { return c->go_->torn_; });
  std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return o->torn_; });
  // Objects that the destruction steps above asked to destroy go at the next flush.
  for (auto& o : objects_) {
    if (o->destroyRequested_) destroyPending_ = true;
  }
}

void Scene::DestroyAllNow() {
  tearingDown_ = true;
  waitingForStart_.clear();
  updating_.clear();
  for (std::size_t i = 0; i < objects_.size(); ++i) {
    GameObject* g = objects_[i].get();
    if (!g->parent_) DestroyNow(*g);
  }
  waitingForStart_.clear();
  updating_.clear();
  // Release in reverse so children go before parents that might be referenced by them.
  while (!objects_.empty()) objects_.pop_back();
}

GameObject* Scene::Find(std::string_view name, bool includeInactive) const {
  for (const auto& o : objects_) {
    if (o->destroyRequested_ || (!includeInactive && !o->activeInHierarchy())) continue;
    if (o->name() == name) return o.get();
  }
  return nullptr;
}

GameObject* Scene::FindWithTag(std::string_view tag) const {
  for (const auto& o : objects_) {
    if (!o->destroyRequested_ && o->activeInHierarchy() && o->CompareTag(tag)) return o.get();
  }
  return nullptr;
}

}  // namespace eng
