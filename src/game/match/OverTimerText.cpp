/*
 * Turns the watched piece's overTime into a countdown label and warning beeps. SetTimeCheck picks
 * the piece and holds it weakly; RunTimer then reads it on each call, and hides the label once the
 * piece is gone. The beep flags belong to the watched piece, so they are cleared whenever it is
 * replaced or lost.
 */
#include "game/match/OverTimerText.hpp"

#include <fmt/format.h>

#include "engine/audio/AudioManager.hpp"
#include "engine/ui/Text.hpp"
#include "game/match/Circle.hpp"
#include "game/match/LogicManager.hpp"
#include "game/versus/LogicManager_CPU.hpp"

namespace mergeduel {

void OverTimerText::Start() {
  if (!TimerText) return;
  TimerText->text = "00:00";
  TimerText->gameObject().SetActive(false);
}

void OverTimerText::SetTimeCheck(Circle* _TimeChecObject, bool Isplayer) {
  if (!Isplayer || !_TimeChecObject) return;
  const Circle* watched = TimeChecObject.get();
  // Strictly longer only: the watched piece offered again does not replace itself, which would
  // clear its flags and repeat its beeps.
  if (!watched || watched->overTime < _TimeChecObject->overTime) {
    TimeChecObject = _TimeChecObject;
    ResetTimerBeep();
  }
}

void OverTimerText::ResetTimerBeep() { isTimerBeep.fill(false); }

void OverTimerText::CheckAndPlaySound(float timeThreshold, int beepIndex) {
  const Circle* watched = TimeChecObject.get();
  auto& flag = isTimerBeep[static_cast<std::size_t>(beepIndex)];
  if (!watched || !(watched->overTime > timeThreshold) || flag) return;
  // Spent before the sound check, so a beep muted by CPU_Sound_On is not played late when the
  // sound comes back.
  flag = true;
  const LogicManager_CPU* cpu = LogicManager_CPU::Instance();
  if (IsPlayer || (cpu && cpu->CPU_Sound_On)) {
    eng::AudioManager::Get().Play("alarm_beep_clock_timer_01", 1.0f);
  }
}

void OverTimerText::RunTimer() {
  const LogicManager* lm = LogicManager::Instance();
  if (lm && lm->IsPause) return;
  const Circle* watched = TimeChecObject.get();
  if (!watched) {
    TimeChecObject.reset();
    ResetTimerBeep();
    if (TimerText) TimerText->gameObject().SetActive(false);
    return;
  }
  const BoardGeometry board = lm ? lm->Board(IsPlayer) : BoardGeometry{};
  if (watched->overTime > board.overShowAfter) {
    // One beep as the piece passes each whole second from the first on.
    for (int i = 0; i < static_cast<int>(isTimerBeep.size()); ++i) {
      CheckAndPlaySound(board.overShowAfter + static_cast<float>(i), i);
    }
    if (TimerText) TimerText->gameObject().SetActive(true);
  }
  // Seconds and hundredths, both cut rather than rounded: 2.25 left shows as 02:25. The clamp
  // keeps a piece past the limit at 00:00.
  float r = board.overLimit - watched->overTime;
  if (r < 0.0f) r = 0.0f;
  const int w = static_cast<int>(r);
  const int h = static_cast<int>((r - static_cast<float>(w)) * 100.0f);
  if (TimerText) TimerText->text = fmt::format("{:02}:{:02}", w, h);
}

}  // namespace mergeduel
