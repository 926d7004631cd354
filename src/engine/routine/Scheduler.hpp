#pragma once
// Runs routines once per frame in the late phase, in the order they were started. Each routine belongs to an
// object: a bound routine ends for good as soon as its owner is found inactive or gone; an unbound one keeps
// going while the owner is inactive and ends with it. A scene unload ends every routine.

#include <concepts>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/core/Engine.hpp"
#include "engine/core/Object.hpp"
#include "engine/routine/Routine.hpp"

namespace eng {

using RoutineHandle = std::uint64_t;  // 0 = none

class Scheduler : public System {
 public:
  explicit Scheduler(Engine& engine);
  ~Scheduler() override;
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  // Runs the body at once up to its first wait. A bound routine on an inactive owner is not started (0).
  // The handle of a routine that finished in that first step reads as not running.
  RoutineHandle Start(Routine routine, GameObject* owner, bool bindToOwner = true);
  // For a lambda body: the lambda (and its captures) lives as long as the routine, not just the statement.
  template <typename F>
  requires(!std::same_as<std::decay_t<F>, Routine> && std::is_invocable_r_v<Routine, std::decay_t<F>&>) RoutineHandle
      Start(F&& body, GameObject* owner, bool bindToOwner = true) {
    return Start(Keep(std::decay_t<F>(std::forward<F>(body))), owner, bindToOwner);
  }

  // Safe from inside any routine, the stopped one included: it then runs on to its next wait and no further.
  void Stop(RoutineHandle handle);
  bool IsRunning(RoutineHandle handle) const;
  void StopAll(GameObject* owner);
  // Makes room for `count` routines running at once, so that starting them costs no heap call for their
  // bookkeeping (their coroutine frames are kept apart, by size, once they end).
  void Reserve(int count);

  void Frame(Engine& engine) override;
  void OnSceneUnloading(Scene& scene) override;

  static Scheduler& Get();

 private:
  struct Entry;

  template <typename F>
  static Routine Keep(F body) {
    co_await body();
  }

  Entry* Find(RoutineHandle handle) const;
  void Step(Entry& e);
  void End(Entry& e);
  void EndAll();
  void DropFinished();

  Engine* engine_;
  std::vector<std::unique_ptr<Entry>> entries_;  // by handle, which is also start order
  std::vector<std::unique_ptr<Entry>> spareEntries_;
  RoutineHandle nextHandle_ = 1;
};

// Adds the Scheduler, then DelayedCalls, to the late phase.
void InstallRoutines(Engine& engine);

}  // namespace eng
