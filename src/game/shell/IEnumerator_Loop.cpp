/*
 * Runs a stored action again and again as a scheduler routine, calling it before the first timed
 * wait. Setup leaves the action and period in members that Loop reads afresh on each cycle, and
 * LoopHandle ties the component to its current routine. A handle of 0 means there is nothing to
 * stop.
 */
#include "game/shell/IEnumerator_Loop.hpp"

#include <exception>

#include "engine/core/Log.hpp"
#include "engine/core/Random.hpp"

namespace mergeduel {

void IEnumerator_Loop::Setup(std::function<void()> action, float time, bool nondestructive) {
  _action = std::move(action);
  _time = time;
  auto& scheduler = eng::Scheduler::Get();
  if (LoopHandle != 0) scheduler.Stop(LoopHandle);
  // Bound routines end for good the first time the object is found switched off or gone.
  LoopHandle = scheduler.Start(Loop(), &gameObject(), !nondestructive);
}

bool IEnumerator_Loop::running() const {
  const auto* scheduler = eng::Engine::Get().GetSystem<eng::Scheduler>();
  return scheduler && LoopHandle != 0 && scheduler->IsRunning(LoopHandle);
}

void IEnumerator_Loop::OnDestroy() {
  if (LoopHandle == 0) return;
  if (auto* scheduler = eng::Engine::Get().GetSystem<eng::Scheduler>()) scheduler->Stop(LoopHandle);
  LoopHandle = 0;
}

eng::Routine IEnumerator_Loop::Loop() {
  for (;;) {
    if (eng::Random::Range(0, 2) == 0) co_await eng::WaitFrame{};
    if (eng::Random::Range(0, 2) == 0) co_await eng::WaitFrame{};
    // A nondestructive loop is not bound to the object, so it only skips the action while the
    // object is inactive and picks it up again on a later cycle.
    if (gameObject().activeInHierarchy() && _action) {
      // An exception leaving the coroutine body would end the loop; caught here, it costs one
      // call.
      try {
        _action();
      } catch (const std::exception& e) {
        eng::Log::Error("{}", e.what());
        eng::Log::Error("IEnumerator_Loop Error");
      } catch (...) {
        eng::Log::Error("unknown failure");
        eng::Log::Error("IEnumerator_Loop Error");
      }
    }
    co_await eng::WaitSeconds{_time};
    if (eng::Random::Range(0, 2) == 0) co_await eng::WaitFrame{};
    if (eng::Random::Range(0, 2) == 0) co_await eng::WaitFrame{};
  }
}

}  // namespace mergeduel
