#include "engine/core/Scene.hpp"

#include <algorithm>

#include "engine/core/Engine.hpp"

namespace eng {

Scene::Scene(std::string name, Engine& engine) : name_(std::move(name)), engine_(&engine) {}

Scene::~Scene() { DestroyAllNow(); }

Scene::DeferGuard::~DeferGuard() {
  if (!scene_) return;
  if (--scene_->deferDepth_ == 0) scene_->ReconcileAll();
}

GameObject* Scene::CreateObject(std::string name, GameObject* parent) {
  objects_.push_back(std::make_unique<GameObject>(*this, std::move(name), nextId_++));
  GameObject* g = objects_.back().get();
  if (parent) {
    g->parent_ = parent;
    parent->children_.push_back(g);
  }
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
      c.OnEnable();
    }
  }
  if (c.onEnableCalled_ && (!c.enabled_ || !c.go_->activeInHierarchy())) {
    c.onEnableCalled_ = false;
    c.OnDisable();
  }
}

void Scene::Reconcile(GameObject& root) {
  // Collect first: a lifecycle call may reparent or create objects.
  std::vector<Weak<GameObject>> walk;
  root.ForEachInHierarchy([&](GameObject& g) { walk.emplace_back(&g); });
  for (auto& w : walk) {
    GameObject* g = w.get();
    if (!g) continue;
    NoteActivity(*g);
    // Index loop: a component may add components to its own object.
    for (std::size_t i = 0; i < g->components_.size(); ++i) {
      ReconcileComponent(*g->components_[i], g->activeInHierarchy());
    }
  }
}

void Scene::ReconcileAll() {
  for (std::size_t i = 0; i < objects_.size(); ++i) {
    GameObject* g = objects_[i].get();
    NoteActivity(*g);
    for (std::size_t j = 0; j < g->components_.size(); ++j) {
      ReconcileComponent(*g->components_[j], g->activeInHierarchy());
    }
  }
}

void Scene::NoteActivity(GameObject& g) {
  const bool active = g.activeInHierarchy();
  if (g.wasActive_ && !active) ++g.deactivations_;
  g.wasActive_ = active;
}

void Scene::RunStarts() {
  for (std::size_t i = 0; i < objects_.size(); ++i) {
    GameObject* g = objects_[i].get();
    if (g->destroyRequested_ || !g->activeInHierarchy()) continue;
    for (std::size_t j = 0; j < g->components_.size(); ++j) {
      Component& c = *g->components_[j];
      if (c.started_ || !c.enabled_ || c.destroyRequested_ || !c.onEnableCalled_) continue;
      c.started_ = true;
      c.Start();
      if (!g->activeInHierarchy()) break;
    }
  }
}

void Scene::RunUpdates() {
  const std::size_t count = objects_.size();  // objects made during this pass wait for the next frame
  for (std::size_t i = 0; i < count; ++i) {
    GameObject* g = objects_[i].get();
    if (g->destroyRequested_ || !g->activeInHierarchy()) continue;
    for (std::size_t j = 0; j < g->components_.size(); ++j) {
      Component& c = *g->components_[j];
      if (!c.started_ || !c.enabled_ || c.destroyRequested_) continue;
      c.Update();
      if (!g->activeInHierarchy()) break;
    }
  }
}

void Scene::Destroy(GameObject* object) {
  if (!object || object->destroyRequested_) return;
  object->ForEachInHierarchy([](GameObject& g) { g.destroyRequested_ = true; });
  destroyPending_ = true;
}

void Scene::Destroy(Component* component) {
  if (!component || component->destroyRequested_) return;
  component->destroyRequested_ = true;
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
    comps.erase(std::remove_if(comps.begin(), comps.end(), [](auto& c) { return c->destroyRequested_; }),
                comps.end());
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
  std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return o->torn_; });
  // Objects that the destruction steps above asked to destroy go at the next flush.
  for (auto& o : objects_) {
    if (o->destroyRequested_) destroyPending_ = true;
  }
}

void Scene::DestroyAllNow() {
  tearingDown_ = true;
  for (std::size_t i = 0; i < objects_.size(); ++i) {
    GameObject* g = objects_[i].get();
    if (!g->parent_) DestroyNow(*g);
  }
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
