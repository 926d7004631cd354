// Bodies in worlds of their own: they never meet bodies of another world, their notifications come world by
// world, rays see every world, and a body moved to another world keeps its motion and ends its pairs.

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "PhysicsFixture.hpp"

namespace {

using eng::Vec2;

class WorldsTest : public test::PhysicsFixture {
 protected:
  eng::GameObject* FloorIn(int index, const std::string& name, Vec2 centre) {
    eng::GameObject* g = Box(name, centre, {4, 1});
    g->GetComponent<eng::BoxCollider2D>()->SetWorldIndex(index);
    return g;
  }
  eng::GameObject* BallIn(int index, const std::string& name, Vec2 centre) {
    eng::GameObject* g = Ball(name, centre);
    Body(g).SetWorldIndex(index);
    return g;
  }
  static bool InWorld(b2World& world, const b2Body* body) {
    for (const b2Body* b = world.GetBodyList(); b; b = b->GetNext()) {
      if (b == body) return true;
    }
    return false;
  }
};

TEST_F(WorldsTest, BodiesMeetOnlyTheirOwnWorldAndAreToldWorldByWorld) {
  // World 1's objects are the older ones: in one world their pair would be told first.
  FloorIn(1, "floor1", {0, 1});
  eng::GameObject* ball1 = BallIn(1, "ball1", {0, 0.01f});
  FloorIn(0, "floor0", {0, 1});
  eng::GameObject* ball0 = BallIn(0, "ball0", {0, 0.01f});
  eng::GameObject* stray = BallIn(1, "stray", {6, 0.01f});
  FloorIn(0, "floor0b", {6, 1});  // under the stray ball, but in the other world

  StepPhysics(1);
  EXPECT_EQ(AllLines(), (std::vector<std::string>{"floor0 Enter ball0", "ball0 Enter floor0", "floor1 Enter ball1",
                                                  "ball1 Enter floor1"}));
  StepPhysics(50);
  EXPECT_NEAR(ball0->transform().position().y, 0.0f, 0.05f);
  EXPECT_NEAR(ball1->transform().position().y, 0.0f, 0.05f);
  EXPECT_GT(stray->transform().position().y, 3.0f) << "fell through the other world's floor";
  EXPECT_EQ(world().touchingPairCount(), 2u);
  EXPECT_TRUE(InWorld(world().world(1), Body(ball1).body()));
  EXPECT_FALSE(InWorld(world().world(0), Body(ball1).body()));
}

TEST_F(WorldsTest, ABodyMovedToAnotherWorldKeepsItsMotionAndEndsItsPairs) {
  FloorIn(0, "floor0", {0, 1});
  FloorIn(1, "floor1", {0, 3});
  eng::GameObject* ball = BallIn(0, "ball", {0, 0.01f});
  StepPhysics(20);
  ASSERT_EQ(LinesAt(world().stepCount()), (std::vector<std::string>{"floor0 Stay ball", "ball Stay floor0"}));
  Body(ball).SetVelocity({0.5f, 0.0f});
  log.clear();

  Body(ball).SetWorldIndex(1);
  EXPECT_TRUE(InWorld(world().world(1), Body(ball).body()));
  EXPECT_EQ(world().world(0).GetBodyCount(), 1) << "only the floor is left";
  StepPhysics(1);
  EXPECT_EQ(AllLines(), (std::vector<std::string>{"floor0 Exit ball", "ball Exit floor0"}));
  EXPECT_GT(Body(ball).velocity().x, 0.45f);
  StepPhysics(60);
  EXPECT_NEAR(ball->transform().position().y, 2.0f, 0.05f) << "resting on the floor of its new world";
  ASSERT_GE(AllLines().size(), 3u);
  EXPECT_EQ(AllLines()[2], "floor1 Enter ball");
}

// A pooled object switched off in one world and switched on in the other, as pieces serve either board.
TEST_F(WorldsTest, ABodyMovedWhileSwitchedOffComesBackInItsNewWorld) {
  FloorIn(0, "floor0", {0, 1});
  FloorIn(1, "floor1", {0, 1});
  eng::GameObject* ball = BallIn(0, "ball", {0, 0.01f});
  StepPhysics(5);
  ball->SetActive(false);
  StepPhysics(1);
  log.clear();

  Body(ball).SetWorldIndex(1);
  ball->transform().SetPosition({0, 0.01f});
  ball->SetActive(true);
  StepPhysics(1);
  EXPECT_EQ(AllLines(), (std::vector<std::string>{"floor1 Enter ball", "ball Enter floor1"}));
  EXPECT_EQ(world().world(0).GetBodyCount(), 1);
  EXPECT_EQ(world().world(1).GetBodyCount(), 2);
}

TEST_F(WorldsTest, ARaySeesEveryWorldAndTheNearerHitWins) {
  struct Case {
    float y0, y1;  // where each world's box stands under the ray
    const char* hit;
  };
  for (const Case c : {Case{2, 4, "box0"}, Case{4, 2, "box1"}, Case{3, 3, "box0"}}) {
    LoadScene([](eng::Scene&) {});
    FloorIn(0, "box0", {0, c.y0});
    FloorIn(1, "box1", {0, c.y1});
    const eng::RaycastHit2D hit = eng::Physics2D::Raycast({0, 0}, {0, 1}, 100.0f);
    ASSERT_TRUE(hit) << c.hit;
    EXPECT_EQ(hit.collider->gameObject().name(), c.hit);
    EXPECT_NEAR(hit.distance, std::min(c.y0, c.y1) - 0.5f, 1e-4f);
  }
}

}  // namespace

// Two piles, one a world, big enough to be stepped on threads: one thread or four, the same run to the bit.
TEST_F(WorldsTest, OneThreadAndSeveralGiveTheSameRun) {
  struct Run {
    std::vector<float> poses;
    std::vector<std::string> lines;
    std::uint64_t threaded = 0;
  };
  const auto play = [this](int threads) {
    TearDown();
    SetUp();
    log.clear();
    world().SetThreads(threads);
    std::vector<eng::GameObject*> balls;
    for (int w = 0; w < 2; ++w) {
      const float x = 10.0f * static_cast<float>(w);
      FloorIn(w, "floor", {x, 4});
      FloorIn(w, "left", {x - 2.0f, 0})->transform().SetRotation(90.0f);
      FloorIn(w, "right", {x + 2.0f, 0})->transform().SetRotation(90.0f);
      for (int i = 0; i < 90; ++i) {
        eng::GameObject* b =
            BallIn(w, "b" + std::to_string(i), {x - 1.3f + 0.3f * static_cast<float>(i % 9), 3.2f - 0.3f * (i / 9)});
        b->GetComponent<eng::CircleCollider2D>()->SetRadius(0.16f);
        balls.push_back(b);
      }
    }
    StepPhysics(200);
    Run run;
    for (eng::GameObject* b : balls) {
      run.poses.push_back(b->transform().position().x);
      run.poses.push_back(b->transform().position().y);
      run.poses.push_back(b->transform().rotation());
    }
    run.lines = AllLines();
    run.threaded = world().threadedSteps();
    return run;
  };
  const Run one = play(1);
  const Run four = play(4);
  EXPECT_EQ(one.threaded, 0u);
  EXPECT_GT(four.threaded, 100u) << "the piles were stepped side by side";
  EXPECT_EQ(one.poses, four.poses);
  EXPECT_EQ(one.lines, four.lines);
  EXPECT_GT(one.lines.size(), 10000u);
}

// The second world's bodies change between steps (switched off and on, pinned and freed, moved by code)
// while that world steps on another thread: each pose it hands back still reaches its own object.
TEST_F(WorldsTest, AWorldOnAnotherThreadHandsEachPoseToItsOwnObject) {
  const auto play = [this](int threads) {
    TearDown();
    SetUp();
    world().SetThreads(threads);
    std::vector<eng::GameObject*> balls;
    for (int w = 0; w < 2; ++w) {
      const float x = 10.0f * static_cast<float>(w);
      FloorIn(w, "floor", {x, 4});
      for (int i = 0; i < 12; ++i) {
        balls.push_back(
            BallIn(w, "b" + std::to_string(i), {x - 1.1f + 0.2f * static_cast<float>(i), 2.0f - 0.3f * (i % 4)}));
      }
    }
    std::vector<float> poses;
    for (int round = 0; round < 9; ++round) {
      eng::GameObject* b = balls[12 + static_cast<std::size_t>(round * 5 % 12)];
      auto* rb = b->GetComponent<eng::Rigidbody2D>();
      switch (round % 3) {
        case 0:
          rb->SetSimulated(!rb->simulated());
          break;
        case 1:
          rb->SetBodyType(rb->bodyType() == eng::BodyType2D::Static ? eng::BodyType2D::Dynamic
                                                                    : eng::BodyType2D::Static);
          break;
        default:
          b->transform().SetPosition({10.0f, 1.0f});
      }
      StepPhysics(15);
      for (const eng::GameObject* ball : balls) {
        poses.push_back(ball->transform().position().x);
        poses.push_back(ball->transform().position().y);
        poses.push_back(ball->transform().rotation());
      }
    }
    return std::pair(poses, world().threadedSteps());
  };
  const auto [one, notThreaded] = play(1);
  const auto [four, threaded] = play(4);
  EXPECT_EQ(notThreaded, 0u);
  EXPECT_GT(threaded, 100u) << "the two worlds were stepped side by side";
  EXPECT_EQ(one, four);
}
