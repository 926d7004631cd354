#pragma once
// Headless engine with the tween system and an empty scene; a float to tween and a frame counter.

#include <string>

#include "engine/tween/Tween.hpp"
#include "support/EngineFixture.hpp"

namespace test {

class TweenFixture : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    eng::InstallTweens(*engine);
    LoadScene([](eng::Scene&) {});
  }

  // A tween of `x`, Linear unless told otherwise.
  eng::Tween TweenX(float end, float duration, eng::Ease ease = eng::Ease::Linear) {
    return eng::Tweens::To([this] { return x; }, [this](float v) { x = v; }, end, duration).SetEase(ease);
  }

  // Steps one frame at a time, counting frames from the start of the test.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      ++frame;
      Step();
    }
  }

  eng::GameObject* Spawn(const std::string& name) { return scene().CreateObject(name); }

  float x = 0.0f;
  int frame = 0;
};

}  // namespace test
