#pragma once
// Game time. The engine advances it once per frame; physics steps see the fixed step as their frame time.

#include <cstdint>

namespace eng {

struct TimeState {
  float deltaTime = 0.0f;  // scaled frame time
  float unscaledDeltaTime = 0.0f;
  float time = 0.0f;  // scaled time since the engine started
  float unscaledTime = 0.0f;
  float timeScale = 1.0f;
  float fixedDeltaTime = 0.02f;
  int targetFrameRate = -1;  // -1: as fast as the platform allows
  bool runInBackground = false;
  bool inFixedStep = false;
  std::uint64_t frameCount = 0;
};

namespace Time {
float deltaTime();  // the fixed step while physics notifications run
float unscaledDeltaTime();
float time();
float unscaledTime();
float timeScale();
void SetTimeScale(float scale);
float fixedDeltaTime();
int targetFrameRate();
void SetTargetFrameRate(int fps);
bool runInBackground();
void SetRunInBackground(bool on);
std::uint64_t frameCount();
}  // namespace Time

}  // namespace eng
