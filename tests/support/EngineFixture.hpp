#pragma once
// A headless engine for a test: build a small scene, step it N frames of exactly 1/75 s.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Engine.hpp"

namespace test {

class EngineFixture : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 75.0f;

  void SetUp() override { engine = std::make_unique<eng::Engine>(eng::EngineOptions{true, 12345}); }
  void TearDown() override { engine.reset(); }

  // Builds a scene named "Test" from `build` and loads it.
  eng::Scene& LoadScene(std::function<void(eng::Scene&)> build, const std::string& name = "Test") {
    engine->RegisterScene(name, std::move(build));
    engine->LoadSceneNow(name);
    return *engine->scene();
  }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine->Frame(kFrame);
  }
  eng::Scene& scene() { return *engine->scene(); }

  std::unique_ptr<eng::Engine> engine;
};

}  // namespace test
