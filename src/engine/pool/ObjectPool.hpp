#pragma once
// Object Pool: instances of named items are built once by a factory and then only switched on and off, so
// pointers to them stay valid for the life of the scene. An instance is in the pool while it is inactive.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.hpp"
#include "engine/core/Object.hpp"

namespace eng {

class ObjectPool : public Component {
 public:
  // Builds one instance in the scene. It runs with lifecycle calls held, and the pool switches the result
  // off before they are let go, so its components first wake up when it is spawned.
  using Factory = std::function<GameObject*(Scene&)>;

  // Registering a name again replaces its factory and keeps its instances.
  void Register(const std::string& item, Factory factory, int prewarm = 0);
  bool IsRegistered(std::string_view item) const;
  // Builds instances until the item has at least `count`, all of them left in the pool.
  void Prewarm(std::string_view item, int count);

  // Takes the first pooled instance in creation order, or builds one, and activates it where it stands.
  GameObject* Spawn(std::string_view item);
  // The same, placed in world space before activation so its activation step sees where it is.
  GameObject* Spawn(std::string_view item, Vec2 worldPosition, float rotationDegrees = 0.0f);
  // Deactivates an instance. False, and nothing happens, when it is already pooled or not one of ours.
  bool Despawn(GameObject* instance);
  bool Owns(const GameObject* instance) const;

  // Spawned instances of `item` (all items when empty), in creation order.
  std::vector<GameObject*> ActiveInstances(std::string_view item = {}) const;
  // Calls `visit(GameObject&)` for each of them in the same order, without building a list: `visit` must
  // not spawn, despawn or register.
  template <typename Visit>
  void ForEachActive(std::string_view item, Visit&& visit) const {
    const int i = item.empty() ? -1 : IndexOf(item);
    if (!item.empty() && i < 0) return;
    for (const Instance& in : instances_) {
      if (Matches(in, i) && in.object->activeSelf()) visit(*in.object.get());
    }
  }
  // The first instance of `item` in creation order, pooled or not; null when there is none.
  GameObject* AnyInstance(std::string_view item) const;
  // Instances of `item` (all items when empty), pooled or not.
  int CountAll(std::string_view item = {}) const;

 private:
  struct Item {
    std::string name;
    Factory factory;
  };
  struct Instance {
    Weak<GameObject> object;
    std::size_t item;
  };
  int IndexOf(std::string_view item) const;
  GameObject* Take(std::string_view item);
  GameObject* Build(std::size_t item);
  bool Matches(const Instance& in, int item) const;

  std::vector<Item> items_;
  std::vector<Instance> instances_;  // creation order
};

}  // namespace eng
