/*
 * Checks that colliders carry scale, offset, material and trigger settings over to their Box2D
 * fixtures, and that edits reach fixtures and contacts which already exist. Tests change a
 * component or transform, then look at the result through raycasts, the fixture's shape, the
 * motion of bodies or the log of contact lines. Some queries are made before a step on purpose,
 * since they must see an edit at once. The floors rely on y pointing down: a floor's top is its
 * centre minus half its height.
 */
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "PhysicsFixture.hpp"

namespace {

using eng::Vec2;

class ColliderTest : public test::PhysicsFixture {};

struct Scaling {
  const char* name;
  Vec2 parentScale;
  Vec2 localScale;
  float radius;
  Vec2 offset;
  // The local radius times the larger absolute scale of the two axes: for "Mirrored", 0.5 * max(3,
  // 1) = 1.5. It never falls below 0.001 in these cases, even at scale 0.
  float worldRadius;
  // The offset is scaled per axis and keeps its sign, unlike the radius: (1, 1) under (-3, 1)
  // becomes (-3, 1).
  Vec2 worldOffset;
};

class ColliderScaleTest : public ColliderTest, public ::testing::WithParamInterface<Scaling> {};

TEST_P(ColliderScaleTest, CircleFollowsTheLossyScale) {
  const Scaling& p = GetParam();
  eng::Physics2D::SetGravity({0, 0});
  eng::GameObject* parent = scene().CreateObject("parent");
  eng::GameObject* ball = Ball("ball", {0, 0});
  ball->SetParent(parent);
  auto* circle = ball->GetComponent<eng::CircleCollider2D>();
  b2Fixture* fixture = circle->fixture();

  parent->transform().SetLocalScale(p.parentScale);
  ball->transform().SetLocalScale(p.localScale);
  circle->SetRadius(p.radius);
  circle->SetOffset(p.offset);
  // A query sees the new size at once, even where the old one did not reach.
  const float edge = p.worldOffset.y + 0.9f * p.worldRadius;
  // For "Mirrored" the ray runs at y = 1 + 0.9 * 1.5 = 2.35, far outside the first circle, which
  // ended at 0.5.
  EXPECT_TRUE(world().Raycast({-10, edge}, {1, 0}, 20));
  StepPhysics();
  EXPECT_EQ(circle->fixture(), fixture) << "resized in place";
  EXPECT_FLOAT_EQ(circle->worldRadius(), p.worldRadius);
  const auto* shape = static_cast<const b2CircleShape*>(fixture->GetShape());
  EXPECT_FLOAT_EQ(shape->m_radius, p.worldRadius);
  // Box2D bodies have no scale, so the shape itself must hold the scaled centre.
  EXPECT_FLOAT_EQ(shape->m_p.x, p.worldOffset.x);
  EXPECT_FLOAT_EQ(shape->m_p.y, p.worldOffset.y);
}

INSTANTIATE_TEST_SUITE_P(Scales, ColliderScaleTest,
                         ::testing::Values(Scaling{"Unit", {1, 1}, {1, 1}, 0.5f, {0, 0}, 0.5f, {0, 0}},
                                           Scaling{"ParentAndChild", {2, 2}, {0.5f, 0.5f}, 1.0f, {0, 0}, 1.0f, {0, 0}},
                                           Scaling{"Mirrored", {1, 1}, {-3, 1}, 0.5f, {1, 1}, 1.5f, {-3, 1}},
                                           Scaling{"GrowingFromNothing", {1, 1}, {0, 0}, 0.5f, {0, 0}, 0.001f, {0, 0}},
                                           Scaling{"Offset", {2, 2}, {1, 1}, 0.25f, {0.5f, -1}, 0.5f, {1, -2}}),
                         [](const auto& c) { return std::string(c.param.name); });

TEST_F(ColliderTest, BoxFollowsTheLossyScale) {
  eng::GameObject* wall = Box("wall", {0, 0}, {2, 4});
  // The size becomes 2 * 0.5 = 1 by 4 * 2 = 8; the negative sign must not turn the box inside out.
  // The first ray, at y = -3.5, would miss the unscaled box, which ends at -2. It now meets the
  // side at x = -0.5, 9.5 from its start, and the second meets the top at y = -4, 6 from its
  // start.
  wall->transform().SetLocalScale({0.5f, -2.0f});
  // Seen by a query at once, without waiting for a step.
  EXPECT_NEAR(world().Raycast({-10, -3.5f}, {1, 0}, 20).distance, 9.5f, 1e-4f);
  EXPECT_NEAR(world().Raycast({0, -10}, {0, 1}, 20).distance, 6.0f, 1e-4f);
}

// A piece appears at scale 0 on the floor and grows to full size over a few frames.
TEST_F(ColliderTest, GrowingPieceStaysOnTheFloorPushesItsNeighbourAndKeepsItsContact) {
  Box("floor", {0, 1}, {10, 1});  // top at y = 0.5
  eng::GameObject* piece = Ball("piece", {0, 0.49f});
  piece->transform().SetLocalScale(0.0f);
  // The two full-size balls need their centres 1.0 apart but start 0.8 apart, so the growth has to
  // push this one aside.
  eng::GameObject* neighbour = Ball("neighbour", {0.8f, 0.0f});
  StepPhysics(60);
  // The solver skips sleeping bodies, so the test needs the piece asleep first: growing it must
  // wake it.
  ASSERT_FALSE(Body(piece).IsAwake()) << "resting long enough to sleep";
  auto* circle = piece->GetComponent<eng::CircleCollider2D>();
  b2Fixture* fixture = circle->fixture();

  constexpr int kFrames = 8;
  for (int i = 1; i <= kFrames; ++i) {
    piece->transform().SetLocalScale(static_cast<float>(i) / kFrames);
    // Frames are shorter than steps: eight of them make about 0.107 s, or five steps, so some
    // scale changes come with no step of their own.
    engine->Frame(1.0f / 75.0f);
  }
  StepPhysics(50);

  EXPECT_EQ(circle->fixture(), fixture);
  EXPECT_FLOAT_EQ(circle->worldRadius(), 0.5f);
  EXPECT_NEAR(piece->transform().position().y, 0.0f, 0.02f) << "stands on the floor, not in it";
  const Vec2 apart = neighbour->transform().position() - piece->transform().position();
  EXPECT_GT(apart.Length(), 0.98f) << "the neighbour was pushed out of the way";

  const auto lines = AllLines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "piece Enter floor"), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "piece Exit floor"), 0) << "the contact survived the growth";
  // At least one, not exactly one, because the pair may part and meet again while the neighbour is
  // pushed away.
  EXPECT_GE(std::count(lines.begin(), lines.end(), "piece Enter neighbour"), 1);
  const auto last = LinesAt(world().stepCount());
  EXPECT_NE(std::find(last.begin(), last.end(), "piece Stay floor"), last.end());
}

TEST_F(ColliderTest, MaterialEditsReachContactsAlreadyTouching) {
  auto ice = std::make_shared<eng::PhysicsMaterial2D>();
  ice->friction = 0.0f;
  eng::GameObject* floor = Box("floor", {0, 1}, {100, 1});
  floor->GetComponent<eng::Collider2D>()->SetSharedMaterial(ice);
  eng::GameObject* crate = Box("crate", {0, 0}, {1, 1});
  // The crate's collider has no material of its own, so it takes the one on the rigidbody.
  crate->AddComponent<eng::Rigidbody2D>()->SetSharedMaterial(ice);
  StepPhysics(5);
  Body(crate).SetVelocity({5, 0});
  StepPhysics(10);
  ASSERT_NEAR(Body(crate).velocity().x, 5.0f, 1e-3f) << "no friction on ice";

  // Box2D stores the mixed friction in the contact when it is created, so an edit of the shared
  // material has to be carried into the live contact. At 0.5 the crate slows by 4.9 m/s² and needs
  // about 1.02 s to stop; 80 steps give it 1.6 s.
  ice->friction = 0.5f;
  StepPhysics(80);
  EXPECT_NEAR(Body(crate).velocity().x, 0.0f, 1e-3f);
}

struct Bounce {
  const char* name;
  float bodyBounciness;
  // Zero is a real setting that must beat the body's material, as in "ColliderWins", so a negative
  // number has to stand for none.
  float colliderBounciness;  // < 0: no material on the collider
  bool bounces;
};

class ColliderBounceTest : public ColliderTest, public ::testing::WithParamInterface<Bounce> {};

TEST_P(ColliderBounceTest, ColliderMaterialOverridesTheRigidbodys) {
  const Bounce& p = GetParam();
  Box("floor", {0, 3}, {10, 1});
  eng::GameObject* ball = Ball("ball", {0, 0});
  auto onBody = std::make_shared<eng::PhysicsMaterial2D>();
  onBody->bounciness = p.bodyBounciness;
  Body(ball).SetSharedMaterial(onBody);
  if (p.colliderBounciness >= 0) {
    auto own = std::make_shared<eng::PhysicsMaterial2D>();
    own->bounciness = p.colliderBounciness;
    ball->GetComponent<eng::Collider2D>()->SetSharedMaterial(own);
  }
  float fastestUp = 0.0f;
  for (int i = 0; i < 60; ++i) {
    StepPhysics();
    // Up is negative y, hence the minus. The ball drops 2 units and lands at about 6.3, so a full
    // bounce clears 4 easily, and 60 steps (1.2 s) leave time for the landing and the rebound.
    fastestUp = std::max(fastestUp, -Body(ball).velocity().y);
  }
  if (p.bounces) {
    EXPECT_GT(fastestUp, 4.0f);
  } else {
    EXPECT_LT(fastestUp, 0.5f);
  }
}

INSTANTIATE_TEST_SUITE_P(Materials, ColliderBounceTest,
                         ::testing::Values(Bounce{"Default", 0.0f, -1.0f, false},
                                           Bounce{"FromTheBody", 1.0f, -1.0f, true},
                                           Bounce{"ColliderWins", 1.0f, 0.0f, false},
                                           Bounce{"ColliderOnly", 0.0f, 1.0f, true}),
                         [](const auto& c) { return std::string(c.param.name); });

TEST_F(ColliderTest, TriggerReportsOverlapsAndLetsThingsThrough) {
  eng::GameObject* zone = Box("zone", {0, 2}, {4, 1});
  zone->GetComponent<eng::Collider2D>()->SetIsTrigger(true);
  eng::GameObject* ball = Ball("ball", {0, 0});
  StepPhysics(100);
  EXPECT_GT(ball->transform().position().y, 4.0f) << "fell through";

  const auto lines = AllLines();
  auto count = [&](const char* line) { return std::count(lines.begin(), lines.end(), line); };
  EXPECT_EQ(count("zone TriggerEnter ball"), 1);
  EXPECT_EQ(count("ball TriggerEnter zone"), 1);
  // The ball overlaps the zone while its centre goes from y = 1 to y = 3, which takes about 0.33 s
  // or 16 steps.
  EXPECT_GT(count("ball TriggerStay zone"), 3);
  EXPECT_EQ(count("ball TriggerStay zone"), count("zone TriggerStay ball"));
  EXPECT_EQ(count("zone TriggerExit ball"), 1);
  EXPECT_EQ(count("ball TriggerExit zone"), 1);
  // The object made first hears first, so the ball has the last word, and nothing may follow the
  // exit.
  EXPECT_EQ(lines.back(), "ball TriggerExit zone");
}

}  // namespace
