#pragma once
// Base of the per-scene managers: each scene holds its own, found through Instance(). The cached reference
// goes stale when its scene unloads (the manager is destroyed with it), and the next access searches again.

#include <cstdint>

#include "engine/core/Engine.hpp"
#include "engine/core/Object.hpp"

namespace mergeduel {

template <typename T>
class SingletonManager : public eng::Component {
 public:
  // The current scene's manager of type T, or null. Never creates one.
  static T* Instance() {
    if (!instance.get()) {
      const eng::Engine* engine = eng::Engine::TryGet();
      eng::Scene* scene = engine ? engine->scene() : nullptr;
      // A scene without any (the lobby has no match controller) is not searched again every frame, only
      // once something new is attached. Its first object tells the scene: a new scene has new objects.
      eng::GameObject* first = scene && !scene->objects().empty() ? scene->objects().front().get() : nullptr;
      if (scene && (!first || missingIn.get() != first || missingUntil != scene->componentsAttached())) {
        instance = scene->FindObjectOfType<T>();
        const bool none = !instance.get() && !scene->FindObjectOfType<T>(true);
        missingIn = none ? first : nullptr;
        missingUntil = scene->componentsAttached();
      }
    }
    return instance.get();
  }

 private:
  static inline eng::Weak<T> instance;
  static inline eng::Weak<eng::GameObject> missingIn;
  static inline std::uint64_t missingUntil = 0;
};

}  // namespace mergeduel
