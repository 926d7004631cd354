#pragma once
// Base of the per-scene managers: each scene holds its own, found through Instance(). The cached reference
// goes stale when its scene unloads (the manager is destroyed with it), and the next access searches again.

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
      instance = scene ? scene->FindObjectOfType<T>() : nullptr;
    }
    return instance.get();
  }

 private:
  static inline eng::Weak<T> instance;
};

}  // namespace mergeduel
