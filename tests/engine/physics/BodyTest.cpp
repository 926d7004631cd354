/*
 * Checks how a rigid body turns forces, moves and switches into motion, by driving the engine and
 * then reading the engine component, the transform and in places the Box2D body underneath. The
 * path runs both ways: code writes to a transform or a body, the next fixed step takes it in, and
 * the resulting pose is written back to the transform. Positive y points down, so a falling ball
 * has a positive y velocity. Expected values are worked out from a fixed step of 0.02 s.
 */
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include "PhysicsFixture.hpp"

namespace {

using eng::Vec2;

class BodyTest : public test::PhysicsFixture {
 protected:
  // Gravity is cleared once the base fixture is up, so a test here starts weightless; one that
  // needs weight sets it again in its own body.
  void SetUp() override {
    PhysicsFixture::SetUp();
    eng::Physics2D::SetGravity({0.0f, 0.0f});
  }
};

struct Push {
  const char* name;
  eng::ForceMode2D mode;
  // A force lasts one step, 10 / 2 * 0.02 = 0.1, while an impulse does not depend on the step
  // length, 10 / 2 = 5.
  float dv;  // for 10 N on 2 kg
};

class BodyPushTest : public BodyTest, public ::testing::WithParamInterface<Push> {};

TEST_P(BodyPushTest, ForceActsOverOneStepImpulseAtOnce) {
  // A big circle: a density-made mass would be far from 2.
  eng::GameObject* ball = Ball("ball", {0, 0}, 3.0f, 2.0f);
  Body(ball).AddForce({10.0f, 0.0f}, GetParam().mode);
  StepPhysics();
  EXPECT_NEAR(Body(ball).velocity().x, GetParam().dv, 1e-5f);
  // The solver updates velocity before position, so the very first step already moves the ball at
  // its new speed: 0.1 * 0.02 = 0.002 for the force.
  EXPECT_NEAR(ball->transform().position().x, GetParam().dv * kStep, 1e-6f) << "pose written back";
  StepPhysics(3);
  EXPECT_NEAR(Body(ball).velocity().x, GetParam().dv, 1e-5f) << "once, not every step";
}

INSTANTIATE_TEST_SUITE_P(Modes, BodyPushTest,
                         ::testing::Values(Push{"Force", eng::ForceMode2D::Force, 10.0f / 2.0f * 0.02f},
                                           Push{"Impulse", eng::ForceMode2D::Impulse, 10.0f / 2.0f}),
                         [](const auto& c) { return std::string(c.param.name); });

TEST_F(BodyTest, ForceWaitsForTheNextStep) {
  eng::GameObject* ball = Ball("ball", {0, 0}, 0.5f, 2.0f);
  Body(ball).AddForce({10.0f, 0.0f});
  engine->Frame(1.0f / 75.0f);  // too short for a step
  EXPECT_EQ(Body(ball).velocity().x, 0.0f);
  // The two frames add up to 2/75 = 0.0267 s, which holds one step of 0.02 s. That step must still
  // find the force given before the first frame: 10 / 2 * 0.02 = 0.1.
  engine->Frame(1.0f / 75.0f);
  EXPECT_NEAR(Body(ball).velocity().x, 0.1f, 1e-5f);
}

TEST_F(BodyTest, MassIsExplicitAndInertiaFollowsTheCircle) {
  eng::GameObject* ball = Ball("ball", {0, 0}, 0.5f, 3.0f);
  b2Body* body = Body(ball).body();
  EXPECT_FLOAT_EQ(body->GetMass(), 3.0f);
  // A solid disc has inertia m * r * r / 2, here 0.375. Doubling the scale below makes the radius
  // 1 and the inertia 1.5, with the mass still 3.
  EXPECT_FLOAT_EQ(body->GetInertia(), 0.5f * 3.0f * 0.25f);

  ball->transform().SetLocalScale(2.0f);
  StepPhysics();
  EXPECT_FLOAT_EQ(body->GetMass(), 3.0f) << "growing does not change the mass";
  EXPECT_FLOAT_EQ(body->GetInertia(), 0.5f * 3.0f * 1.0f);

  Body(ball).SetMass(5.0f);
  EXPECT_FLOAT_EQ(body->GetMass(), 5.0f);
}

// Built on the plain physics fixture, not on BodyTest, because the ball needs gravity to roll.
class BodySlopeTest : public test::PhysicsFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(BodySlopeTest, RollsDownASlopeUnlessRotationIsFrozen) {
  const bool frozen = GetParam();
  Box("slope", {0, 2}, {20, 1}, 20.0f);
  eng::GameObject* ball = Ball("ball", {0, 0.9f});
  Body(ball).SetFreezeRotation(frozen);
  StepPhysics(50);
  const float degrees = ball->transform().rotation();
  EXPECT_NEAR(degrees, Body(ball).body()->GetAngle() * eng::kRadToDeg, 1e-3f);
  if (frozen) {
    EXPECT_EQ(degrees, 0.0f);
    EXPECT_EQ(Body(ball).angularVelocity(), 0.0f);
  } else {
    // Rolling without slipping on 20 degrees gives about 2.2 m/s², which turns a ball of radius
    // 0.5 by more than 120 degrees in the 50 steps (1 s). The bound of 30 leaves a wide margin,
    // and the sign is dropped because the direction is not under test.
    EXPECT_GT(std::fabs(degrees), 30.0f);
    EXPECT_GT(std::fabs(Body(ball).angularVelocity()), 30.0f);
  }
}

INSTANTIATE_TEST_SUITE_P(Rotation, BodySlopeTest, ::testing::Bool(),
                         [](const auto& c) { return c.param ? std::string("Frozen") : std::string("Free"); });

TEST_F(BodyTest, UnsimulatedBodyStandsStillAndKeepsItsVelocity) {
  eng::Physics2D::SetGravity({0.0f, 9.8f});
  eng::GameObject* ball = Ball("ball", {0, 0});
  StepPhysics(5);
  const Vec2 velocity = Body(ball).velocity();
  const Vec2 where = ball->transform().position();

  Body(ball).SetSimulated(false);
  StepPhysics(10);
  EXPECT_EQ(ball->transform().position(), where);
  // The ray runs at the ball's own height from x = -5 to 5, so it would hit if the body still took
  // part in queries.
  EXPECT_FALSE(world().Raycast({-5, where.y}, {1, 0}, 10)) << "out of the world";
  Body(ball).AddForce({0, -1000});  // ignored while out

  Body(ball).SetSimulated(true);
  StepPhysics();
  // The old speed is kept and one step of gravity, 0.196, is added; a force stored while out would
  // show up here.
  EXPECT_NEAR(Body(ball).velocity().y, velocity.y + 9.8f * kStep, 1e-4f);
}

struct Move {
  const char* name;
  bool moveParent;
};

class BodyMoveTest : public BodyTest, public ::testing::WithParamInterface<Move> {};

TEST_P(BodyMoveTest, MovesMadeByCodeReachTheBody) {
  eng::GameObject* holder = scene().CreateObject("holder");
  eng::GameObject* ball = Ball("ball", {0, 0});
  ball->SetParent(holder);
  Body(ball).SetVelocity({1.0f, 0.0f});
  StepPhysics(2);

  // The holder starts at the origin, so moving it to (10, 5) shifts the child by the same amount
  // as moving the child itself. Both cases therefore share the expected values below: two steps
  // before the move and one after, 10 + 3 * 0.02 = 10.06.
  if (GetParam().moveParent) {
    holder->transform().SetPosition({10, 5});
  } else {
    ball->transform().SetPosition(ball->transform().position() + Vec2(10, 5));
  }
  ball->transform().SetRotation(90.0f);
  StepPhysics();
  EXPECT_NEAR(Body(ball).position().x, 10.0f + 3 * kStep, 1e-4f);
  EXPECT_NEAR(Body(ball).position().y, 5.0f, 1e-4f);
  EXPECT_NEAR(Body(ball).rotation(), 90.0f, 1e-3f);
  EXPECT_NEAR(ball->transform().position().x, 10.0f + 3 * kStep, 1e-4f);
  EXPECT_FLOAT_EQ(Body(ball).velocity().x, 1.0f) << "a move keeps the velocity";
}

INSTANTIATE_TEST_SUITE_P(Movers, BodyMoveTest, ::testing::Values(Move{"Itself", false}, Move{"Parent", true}),
                         [](const auto& c) { return std::string(c.param.name); });

TEST_F(BodyTest, ReactivatedBodyStartsWhereItWasPutAtRest) {
  eng::Physics2D::SetGravity({0.0f, 9.8f});
  eng::GameObject* ball = Ball("ball", {0, 0});
  StepPhysics(10);
  ball->SetActive(false);
  ball->transform().SetPosition({4, -2});  // like a pool spawn: placed before activation
  StepPhysics(5);
  ball->SetActive(true);
  // The fall before deactivation had built up about 1.96 m/s. It must be gone now, so the next
  // step shows the gain of a single step, 0.196.
  EXPECT_EQ(Body(ball).velocity(), Vec2(0, 0));
  StepPhysics();
  EXPECT_NEAR(Body(ball).position().x, 4.0f, 1e-5f);
  EXPECT_NEAR(Body(ball).velocity().y, 9.8f * kStep, 1e-4f);
}

enum class Order { RigidbodyFirst, ColliderFirst, RigidbodyAddedLater };

class BodySharingTest : public BodyTest, public ::testing::WithParamInterface<Order> {};

TEST_P(BodySharingTest, CollidersShareTheRigidbodysBody) {
  eng::GameObject* g = scene().CreateObject("piece");
  eng::Rigidbody2D* rb = nullptr;
  eng::CircleCollider2D* circle = nullptr;
  eng::BoxCollider2D* box = nullptr;
  {
    // As a scene builder does it: every creation step runs when the scope closes.
    auto guard = scene().Defer();
    if (GetParam() == Order::RigidbodyFirst) rb = g->AddComponent<eng::Rigidbody2D>();
    circle = g->AddComponent<eng::CircleCollider2D>();
    box = g->AddComponent<eng::BoxCollider2D>();
    if (GetParam() == Order::ColliderFirst) rb = g->AddComponent<eng::Rigidbody2D>();
  }
  if (GetParam() == Order::RigidbodyAddedLater) {
    // With no rigidbody yet, the colliders first get static bodies, so adding one later has to
    // move them over.
    StepPhysics();
    EXPECT_EQ(circle->fixture()->GetBody()->GetType(), b2_staticBody);
    rb = g->AddComponent<eng::Rigidbody2D>();
  }
  rb->SetMass(2.0f);
  EXPECT_EQ(circle->fixture()->GetBody(), rb->body());
  EXPECT_EQ(box->fixture()->GetBody(), rb->body());
  EXPECT_EQ(circle->attachedRigidbody(), rb);
  EXPECT_FLOAT_EQ(rb->body()->GetMass(), 2.0f);
  // A count of one proves that no static body from before the rigidbody came is left behind.
  EXPECT_EQ(world().world().GetBodyCount(), 1);

  // Without it the colliders stand on static bodies of their own.
  scene().Destroy(rb);
  StepPhysics();
  // Box2D cannot move a fixture to another body, so the fixtures are read anew from the colliders
  // here instead of being kept from above.
  ASSERT_NE(circle->fixture(), nullptr);
  EXPECT_EQ(circle->fixture()->GetBody()->GetType(), b2_staticBody);
  EXPECT_NE(circle->fixture()->GetBody(), box->fixture()->GetBody());
  EXPECT_EQ(circle->attachedRigidbody(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Orders, BodySharingTest,
                         ::testing::Values(Order::RigidbodyFirst, Order::ColliderFirst, Order::RigidbodyAddedLater));

}  // namespace
