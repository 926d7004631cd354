/*
 * Checks how the physics world follows the engine: the number of fixed steps a run of frames
 * yields, the gravity in force, and what is left after a scene change. Balls in free fall serve as
 * the measure, since their speed or position shows that steps really moved them.
 */
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include "PhysicsFixture.hpp"

namespace {

using eng::Vec2;

class WorldTest : public test::PhysicsFixture {};

struct Pace {
  const char* name;
  float frame;
  float timeScale;
  int frames;
  int steps;
};

class WorldPaceTest : public test::PhysicsFixture, public ::testing::WithParamInterface<Pace> {};

TEST_P(WorldPaceTest, FixedStepsFollowScaledGameTime) {
  const Pace& p = GetParam();
  eng::GameObject* ball = Ball("ball", {0, 0});
  eng::Time::SetTimeScale(p.timeScale);
  // Counted as a difference, so steps taken before the test don't matter.
  const auto before = world().stepCount();
  for (int i = 0; i < p.frames; ++i) engine->Frame(p.frame);
  EXPECT_EQ(world().stepCount() - before, static_cast<std::uint64_t>(p.steps));
  // Real steps: free fall gains g * dt per step.
  EXPECT_NEAR(Body(ball).velocity().y, 9.8f * kStep * static_cast<float>(p.steps), 1e-4f);
}

// Steps are frames * frame * timeScale / 0.02: three frames of 1/75 s make 0.04 s, so 2 steps. One
// frame of a whole second would owe 50 but gets 8.
INSTANTIATE_TEST_SUITE_P(Paces, WorldPaceTest,
                         ::testing::Values(Pace{"Headless75", 1.0f / 75.0f, 1.0f, 3, 2},
                                           Pace{"HeadlessSecond", 1.0f / 75.0f, 1.0f, 75, 50},
                                           Pace{"HalfSpeed", 0.02f, 0.5f, 4, 2}, Pace{"Paused", 0.02f, 0.0f, 10, 0},
                                           Pace{"LongFrameIsCapped", 1.0f, 1.0f, 1, 8}),
                         [](const auto& c) { return std::string(c.param.name); });

TEST_F(WorldTest, GravityIsWhatTheGameSets) {
  eng::GameObject* ball = Ball("ball", {0, 0});
  eng::GameObject* floating = Ball("floating", {5, 0});
  Body(floating).SetGravityScale(0.0f);

  eng::Physics2D::SetGravity({3.0f, 9.8f});
  EXPECT_EQ(eng::Physics2D::gravity(), Vec2(3.0f, 9.8f));
  StepPhysics(10);
  EXPECT_GT(ball->transform().position().x, 0.0f);
  EXPECT_GT(ball->transform().position().y, 0.0f) << "+y is plain Box2D +y";
  EXPECT_EQ(floating->transform().position(), Vec2(5, 0));
}

TEST_F(WorldTest, SceneReloadDropsEverythingOfTheOldScene) {
  Box("floor", {0, 1}, {10, 1});
  eng::GameObject* ball = Ball("ball", {0, 0.01f});
  StepPhysics(3);
  // The floor's top is at 0.5 and the ball's bottom at 0.51, so they touch from the start; without
  // a pair there would be no Exit to lose.
  ASSERT_EQ(world().touchingPairCount(), 1u);
  ball->SetActive(false);  // its Exit would be due at the next physics frame

  LoadScene([](eng::Scene&) {}, "Empty");
  // Cleared after the load, so just what the new scene's steps deliver is judged.
  log.clear();
  StepPhysics(3);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(world().touchingPairCount(), 0u);
  EXPECT_EQ(world().world().GetBodyCount(), 0);
}

}  // namespace
