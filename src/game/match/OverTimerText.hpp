#pragma once
// A side's overflow countdown: shows how long the piece that has stayed longest in the zone has left, and
// beeps as it passes each of its first five seconds there.

#include <array>

#include "engine/core/Object.hpp"

namespace eng {
class Text;
}

namespace mergeduel {
class Circle;

class OverTimerText : public eng::Component {
 public:
  void Start() override;

  void SetTimeCheck(Circle* _TimeChecObject, bool Isplayer);
  void ResetTimerBeep();
  void CheckAndPlaySound(float timeThreshold, int beepIndex);
  void RunTimer();

  bool IsPlayer = true;
  eng::Text* TimerText = nullptr;
  eng::Weak<Circle> TimeChecObject;

 private:
  std::array<bool, 5> isTimerBeep{};
};

}  // namespace mergeduel
