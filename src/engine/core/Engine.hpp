#pragma once
// The engine: one frame loop on one thread. Each frame runs, in order, the input systems, the physics
// systems, the start and per-frame steps of the scene's components, the late systems (routines, delayed
// calls, tweens), the end-of-frame destruction, a requested scene load, and the render systems.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/Scene.hpp"
#include "engine/core/Time.hpp"

namespace eng {

class Engine;

enum class Phase { Input, Physics, Late, Render };

// A platform service driven by the frame loop. Systems are created with the engine and outlive scenes.
class System {
 public:
  virtual ~System() = default;
  virtual void Frame(Engine&) {}
  virtual void OnSceneUnloading(Scene&) {}
  virtual void OnSceneLoaded(Scene&) {}
};

struct EngineOptions {
  bool headless = true;
  std::optional<std::uint64_t> seed;  // random when empty
};

class Engine {
 public:
  using SceneBuilder = std::function<void(Scene&)>;
  using SceneListener = std::function<void(const std::string&)>;

  explicit Engine(EngineOptions options = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine that is running; there is one at a time.
  static Engine& Get();
  static Engine* TryGet();

  bool headless() const { return options_.headless; }
  std::uint64_t seed() const { return seed_; }
  TimeState& time() { return time_; }
  const TimeState& time() const { return time_; }

  // Scenes are built by name from registered builders.
  void RegisterScene(std::string name, SceneBuilder builder);
  bool HasScene(std::string_view name) const;
  std::vector<std::string> SceneNames() const;
  // Loads between frames: the current scene finishes its frame first.
  void LoadScene(std::string_view name);
  // Loads at once (start-up, tests). Not to be called from inside a frame.
  void LoadSceneNow(std::string_view name);
  Scene* scene() const { return scene_.get(); }
  bool loadPending() const { return pendingLoad_.has_value(); }
  int AddSceneListener(SceneListener listener);
  void RemoveSceneListener(int id);

  // One whole frame of `dt` seconds of real time.
  void Frame(float dt);

  template <typename T, typename... Args>
  T& AddSystem(Phase phase, Args&&... args);
  template <typename T>
  T* GetSystem() const;

 private:
  void DoLoad(const std::string& name);

  EngineOptions options_;
  std::uint64_t seed_ = 0;
  TimeState time_;
  std::map<std::string, SceneBuilder, std::less<>> builders_;
  std::unique_ptr<Scene> scene_;
  std::optional<std::string> pendingLoad_;
  struct Entry {
    Phase phase;
    std::type_index type;
    std::unique_ptr<System> system;
  };
  std::vector<Entry> systems_;
  std::map<int, SceneListener> sceneListeners_;
  int nextListener_ = 1;
  Engine* previous_ = nullptr;
};

template <typename T, typename... Args>
T& Engine::AddSystem(Phase phase, Args&&... args) {
  auto sys = std::make_unique<T>(std::forward<Args>(args)...);
  T& ref = *sys;
  systems_.push_back(Entry{phase, std::type_index(typeid(T)), std::move(sys)});
  return ref;
}

template <typename T>
T* Engine::GetSystem() const {
  for (const auto& e : systems_) {
    if (e.type == std::type_index(typeid(T))) return static_cast<T*>(e.system.get());
  }
  return nullptr;
}

}  // namespace eng
