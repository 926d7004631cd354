/*
 * Builds instances through registered factories and reuses them by switching them off and on
 * again. Spawn goes through Take, which looks for an inactive instance and falls back to Build;
 * Build runs the factory and appends the result, and Despawn only deactivates. Nothing is erased
 * from either list, so the item index stored in an Instance stays right and list order is creation
 * order. Entries whose object is gone or about to be destroyed stay too, and Matches passes over
 * them.
 */
#include "engine/pool/ObjectPool.hpp"

#include <algorithm>

#include "engine/core/Log.hpp"
#include "engine/core/Scene.hpp"

namespace eng {

int ObjectPool::IndexOf(std::string_view item) const {
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].name == item) return static_cast<int>(i);
  }
  return -1;
}

// A negative `item` matches instances of every item. IndexOf also gives -1 for an unknown name, so
// callers must turn that case away first or they would match everything.
bool ObjectPool::Matches(const Instance& in, int item) const {
  const GameObject* g = in.object.get();
  return g && !g->destroyRequested() && (item < 0 || in.item == static_cast<std::size_t>(item));
}

void ObjectPool::Register(const std::string& item, Factory factory, int prewarm) {
  const int i = IndexOf(item);
  if (i >= 0) {
    items_[static_cast<std::size_t>(i)].factory = std::move(factory);
  } else {
    items_.push_back(Item{item, std::move(factory)});
  }
  if (prewarm > 0) Prewarm(item, prewarm);
}

bool ObjectPool::IsRegistered(std::string_view item) const { return IndexOf(item) >= 0; }

// `count` is a total to reach, with spawned instances included: asked for 5 with 3 there, it
// builds 2.
void ObjectPool::Prewarm(std::string_view item, int count) {
  const int i = IndexOf(item);
  if (i < 0) {
    Log::Error("pool: no item \"{}\" to prewarm", item);
    return;
  }
  const int have = CountAll(item);
  if (have >= count) return;
  instances_.reserve(instances_.size() + static_cast<std::size_t>(count - have));
  for (int n = have; n < count; ++n) {
    if (!Build(static_cast<std::size_t>(i))) return;
  }
}

GameObject* ObjectPool::Build(std::size_t item) {
  Scene& s = scene();
  const Factory factory = items_[item].factory;  // a copy: the factory may register items itself
  GameObject* g = nullptr;
  {
    auto guard = s.Defer();
    if (factory) g = factory(s);
    if (g) g->SetActive(false);
  }
  if (!g) {
    Log::Error("pool: the factory of \"{}\" made nothing", items_[item].name);
    return nullptr;
  }
  instances_.push_back(Instance{Weak<GameObject>(g), item});
  return g;
}

// Returns the object still inactive, so the caller can place it before activation. Nothing marks
// it as taken: a second Take before SetActive(true) would return the same one.
GameObject* ObjectPool::Take(std::string_view item) {
  const int i = IndexOf(item);
  if (i < 0) {
    Log::Error("pool: no item \"{}\"", item);
    return nullptr;
  }
  for (const Instance& in : instances_) {
    if (Matches(in, i) && !in.object->activeSelf()) return in.object.get();
  }
  // Runs after the loop has ended, because Build appends to instances_ and may move its storage.
  return Build(static_cast<std::size_t>(i));
}

GameObject* ObjectPool::Spawn(std::string_view item) {
  GameObject* g = Take(item);
  if (g) g->SetActive(true);
  return g;
}

GameObject* ObjectPool::Spawn(std::string_view item, Vec2 worldPosition, float rotationDegrees) {
  GameObject* g = Take(item);
  if (!g) return nullptr;
  g->transform().SetPosition(worldPosition);
  g->transform().SetRotation(rotationDegrees);
  g->SetActive(true);
  return g;
}

bool ObjectPool::Owns(const GameObject* instance) const {
  // Needed because an entry whose object is gone yields null and would compare equal.
  if (!instance) return false;
  return std::any_of(instances_.begin(), instances_.end(),
                     [&](const Instance& in) { return in.object.get() == instance; });
}

bool ObjectPool::Despawn(GameObject* instance) {
  // activeSelf drops before the deactivation steps run, so a Despawn from inside them finds it pooled.
  if (!Owns(instance) || !instance->activeSelf()) return false;
  instance->SetActive(false);
  return true;
}

std::vector<GameObject*> ObjectPool::ActiveInstances(std::string_view item) const {
  std::vector<GameObject*> out;
  ForEachActive(item, [&](GameObject& g) { out.push_back(&g); });
  return out;
}

GameObject* ObjectPool::AnyInstance(std::string_view item) const {
  const int i = IndexOf(item);
  if (i < 0) return nullptr;
  for (const Instance& in : instances_) {
    if (Matches(in, i)) return in.object.get();
  }
  return nullptr;
}

int ObjectPool::CountAll(std::string_view item) const {
  const int i = item.empty() ? -1 : IndexOf(item);
  if (!item.empty() && i < 0) return 0;
  return static_cast<int>(
      std::count_if(instances_.begin(), instances_.end(), [&](const Instance& in) { return Matches(in, i); }));
}

}  // namespace eng
