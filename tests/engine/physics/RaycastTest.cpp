/*
 * Checks that a ray reports the nearest collider on a layer its mask allows, and that edits made
 * by code count at once. The setup puts two static posts on the x axis, and the tests cast along
 * it. One table lists single rays; another applies one edit between two rays and compares the far
 * post's distance. No test body steps a frame, so a ray has to pick up pending changes by itself.
 */
#include <gtest/gtest.h>

#include <string>

#include "PhysicsFixture.hpp"

namespace {

using eng::Vec2;

// Two posts on the x axis: "near" (layer 3) spans x 1.5..2.5, "far" (layer 5) spans x 4.5..5.5.
class RaycastTest : public test::PhysicsFixture {
 protected:
  void SetUp() override {
    PhysicsFixture::SetUp();
    nearPost = Box("near", {2, 0}, {1, 1});
    nearPost->SetLayer(3);
    farPost = Box("far", {5, 0}, {1, 1});
    farPost->SetLayer(5);
  }
  eng::GameObject* nearPost = nullptr;
  eng::GameObject* farPost = nullptr;
};

// When hit is null the test returns early, so at and normal go unread.
struct Ray {
  const char* name;
  Vec2 origin;
  Vec2 direction;
  float distance;
  std::uint32_t mask;
  const char* hit;  // null: nothing
  float at;         // distance of the hit
  Vec2 normal;
};

class RaycastCaseTest : public RaycastTest, public ::testing::WithParamInterface<Ray> {};

TEST_P(RaycastCaseTest, FirstColliderAlongTheRayOnALayerInTheMask) {
  const Ray& r = GetParam();
  const eng::RaycastHit2D hit = eng::Physics2D::Raycast(r.origin, r.direction, r.distance, r.mask);
  if (!r.hit) {
    EXPECT_FALSE(hit);
    return;
  }
  // Stops on a miss, because the next line goes through hit.collider.
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit.collider->gameObject().name(), r.hit);
  EXPECT_NEAR(hit.distance, r.at, 1e-4f);
  // Takes just the sign of direction.x, which works because the rays that hit run along the x
  // axis. From x 10 going left, 4.5 away is x 5.5, the far post's right face.
  EXPECT_NEAR(hit.point.x, r.origin.x + r.at * (r.direction.x > 0 ? 1.0f : -1.0f), 1e-4f);
  EXPECT_NEAR(hit.normal.x, r.normal.x, 1e-5f);
  EXPECT_NEAR(hit.normal.y, r.normal.y, 1e-5f);
}

// Layer n is bit n of a ray's mask.
constexpr std::uint32_t kNear = 1u << 3;
constexpr std::uint32_t kFar = 1u << 5;

// Distances are in world units, whatever the direction's length: {3, 0} still hits the near face
// at 1.5, not at 0.5. TooShort ends at 1.4, just before that face.
INSTANTIATE_TEST_SUITE_P(
    Rays, RaycastCaseTest,
    ::testing::Values(Ray{"AnyLayer", {0, 0}, {1, 0}, 10, ~0u, "near", 1.5f, {-1, 0}},
                      Ray{"FromTheOtherSide", {10, 0}, {-1, 0}, 10, ~0u, "far", 4.5f, {1, 0}},
                      Ray{"MaskSkipsTheNearOne", {0, 0}, {1, 0}, 10, kFar, "far", 4.5f, {-1, 0}},
                      Ray{"DirectionNeedNotBeUnit", {0, 0}, {3, 0}, 10, kNear | kFar, "near", 1.5f, {-1, 0}},
                      Ray{"TooShort", {0, 0}, {1, 0}, 1.4f, ~0u, nullptr, 0, {}},
                      Ray{"NoLayerInTheMask", {0, 0}, {1, 0}, 10, 1u << 7, nullptr, 0, {}},
                      Ray{"Elsewhere", {0, 3}, {1, 0}, 10, ~0u, nullptr, 0, {}}),
    [](const auto& c) { return std::string(c.param.name); });

TEST_F(RaycastTest, SeesChangesMadeByCodeAtOnce) {
  const Vec2 origin{0, 0};
  // The far post now spans x 2.5..3.5. The near one still stands in front, but layer 3 is not in
  // kFar.
  farPost->transform().SetPosition({3, 0});
  EXPECT_NEAR(world().Raycast(origin, {1, 0}, 10, kFar).distance, 2.5f, 1e-4f) << "moved";
  // Both posts now match kFar, so the near face at 1.5 wins over 2.5.
  nearPost->SetLayer(5);
  EXPECT_EQ(world().Raycast(origin, {1, 0}, 10, kFar).collider->gameObject().name(), "near") << "layer changed";
  nearPost->SetActive(false);
  EXPECT_EQ(world().Raycast(origin, {1, 0}, 10, kFar).collider->gameObject().name(), "far") << "inactive";
}

// Rays cast back to back skip the sync when nothing was placed anew between them; each kind of change, made
// alone, must still be seen by the very next ray. The far post is stretched to 3 x 1 first (x 3.5..6.5).
struct Edit {
  const char* name;
  // A plain function pointer, so the lambdas in the table can't capture; what they change comes in
  // as arguments.
  void (*apply)(eng::GameObject& farPost, eng::GameObject& holder);
  float at;  // distance of the far post's hit after the edit
};

class RaycastEditTest : public RaycastTest, public ::testing::WithParamInterface<Edit> {};

TEST_P(RaycastEditTest, EachChangeIsSeenByTheNextRay) {
  eng::GameObject* holder = scene().CreateObject("holder");
  holder->transform().SetPosition({-1, 0});
  farPost->transform().SetLocalScale({3, 1});
  // This ray also takes in the setup's changes, leaving the edit below as the one thing new to the
  // next ray.
  ASSERT_NEAR(world().Raycast({0, 0}, {1, 0}, 10, kFar).distance, 3.5f, 1e-4f);
  GetParam().apply(*farPost, *holder);
  EXPECT_NEAR(world().Raycast({0, 0}, {1, 0}, 10, kFar).distance, GetParam().at, 1e-4f);
}

using Post = eng::GameObject;
// The scale of 3 also stretches the collider's own values: size 2 becomes 6 wide (x 2..8), and
// offset -1 moves the centre by 3 to x 2 (face at 0.5). A quarter turn leaves the box 1 wide along
// the ray. Reparenting keeps the local position, so 5 under a holder at -1 is x 4, with its face
// at 2.5.
INSTANTIATE_TEST_SUITE_P(
    Edits, RaycastEditTest,
    ::testing::Values(Edit{"Position",
                           [](Post& g, Post&) {
                             g.transform().SetPosition({4, 0});
                           },
                           2.5f},
                      Edit{"LocalPosition",
                           [](Post& g, Post&) {
                             g.transform().SetLocalPosition({4, 0});
                           },
                           2.5f},
                      Edit{"Scale", [](Post& g, Post&) { g.transform().SetLocalScale(1.0f); }, 4.5f},
                      Edit{"Rotation", [](Post& g, Post&) { g.transform().SetRotation(90.0f); }, 4.5f},
                      Edit{"Rotate", [](Post& g, Post&) { g.transform().Rotate(90.0f); }, 4.5f},
                      Edit{"ColliderSize",
                           [](Post& g, Post&) {
                             g.GetComponent<eng::BoxCollider2D>()->SetSize({2, 1});
                           },
                           2.0f},
                      Edit{"ColliderOffset",
                           [](Post& g, Post&) {
                             g.GetComponent<eng::BoxCollider2D>()->SetOffset({-1, 0});
                           },
                           0.5f},
                      Edit{"Reparented", [](Post& g, Post& holder) { g.SetParent(&holder); }, 2.5f}),
    [](const auto& c) { return std::string(c.param.name); });

TEST_F(RaycastTest, TriggersAreHitUnlessQueriesSkipThem) {
  nearPost->GetComponent<eng::Collider2D>()->SetIsTrigger(true);
  EXPECT_EQ(world().Raycast({0, 0}, {1, 0}, 10).collider->gameObject().name(), "near");
  world().SetQueriesHitTriggers(false);
  EXPECT_EQ(world().Raycast({0, 0}, {1, 0}, 10).collider->gameObject().name(), "far");
}

}  // namespace
