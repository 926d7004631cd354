#pragma once
// Repeats an action with a fixed period for as long as its scene object lives. Each cycle adds up to four
// single-frame waits at random, so that loops set up in the same frame drift apart.

#include <functional>

#include "engine/core/Object.hpp"
#include "engine/routine/Scheduler.hpp"

namespace mergeduel {

class IEnumerator_Loop : public eng::Component {
 public:
  // (Re)starts the loop; a loop already running on this component is replaced.
  void Setup(std::function<void()> action, float time, bool nondestructive);

  void OnDestroy() override;

  float period() const { return _time; }
  bool running() const;

 private:
  eng::Routine Loop();

  float _time = 0.3f;
  std::function<void()> _action;
  eng::RoutineHandle LoopHandle = 0;
};

}  // namespace mergeduel
