/*
 * Runs a box that makes UI texts drift along their own axis and puts each one back at its start
 * once it would pass a distance limit. Build makes a scene with the texts and the box, and the
 * tests then read the box's uiTexts, which hold each text's rectangle, start, speed and direction.
 * Step moves time on by whole frames, so the expected positions follow from speed times kFrame.
 * The limit, the speed bounds, the direction and the entries to be skipped are tested in turn.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/ui/RectTransform.hpp"
#include "game/ui/VellisText_Box.hpp"
#include "support/GameFixture.hpp"

namespace mergeduel {

namespace {

class VellisTextBoxTest : public test::GameFixture {
 protected:
  // `count` texts at distinct places, plus whatever `extra` adds to the list; starts the box.
  VellisText_Box& Build(int count, float speedMin, float speedMax, float limit = 500.0f,
                        std::function<void(eng::Scene&, VellisText_Box&)> extra = {}) {
    // Filled in by the scene builder below. The box belongs to the scene, so the returned
    // reference is good only while that scene is loaded.
    VellisText_Box* result = nullptr;
    LoadScene([&](eng::Scene& s) {
      auto* box = s.CreateObject("Box")->AddComponent<VellisText_Box>();
      box->moveSpeedMin = speedMin;
      box->moveSpeedMax = speedMax;
      box->limitDistance = limit;
      for (int i = 0; i < count; ++i) {
        eng::GameObject* g = s.CreateObject("Text" + std::to_string(i), &box->gameObject());
        g->AddComponent<eng::RectTransform>()->anchoredPosition = {10.0f * static_cast<float>(i), -40.0f};
        box->gameObjects.push_back(g);
      }
      // Runs after the plain texts are listed, so `extra` can index gameObjects from 0 to count -
      // 1 and can still change the list before the box reads it.
      if (extra) extra(s, *box);
      result = box;
    });
    return *result;
  }
};

TEST_F(VellisTextBoxTest, DriftsAwayAndJumpsBackOnTheFirstFramePastTheLimit) {
  VellisText_Box& box = Build(1, 50.0f, 50.0f);
  ASSERT_EQ(box.uiTexts.size(), 1u);
  const MovingUIElement& e = box.uiTexts[0];
  const eng::Vec2 start = e.initialPosition;
  // At 75 frames a second this is 50 / 75, about 0.667 units a frame.
  const float step = 50.0f * kFrame;

  std::vector<int> jumps;
  float previous = 0.0f;
  for (int frame = 1; frame <= 1600; ++frame) {
    Step();
    const eng::Vec2 p = e.uiText->anchoredPosition;
    EXPECT_EQ(p.y, start.y);
    const float distance = (p - start).Length();
    ASSERT_LE(distance, 500.0f) << frame;
    // Exact equality is enough to spot a jump: a drifting text is at least one step away from its
    // start, and the jump restores the stored position itself.
    if (p == start) {
      // The jump is due only when one more step would have gone past 500, so the text is not shown
      // beyond the limit.
      EXPECT_GT(previous + step, 500.0f) << "jumped back early at frame " << frame;
      jumps.push_back(frame);
    } else {
      EXPECT_NEAR(distance, previous + step, 1e-3f) << frame;
      EXPECT_EQ(std::signbit(p.x - start.x), e.moveDirection.x < 0.0f) << "always the same way";
    }
    previous = p == start ? 0.0f : distance;
  }
  // About every ten seconds: 750 frames of 1/75 s cover exactly 500 units.
  ASSERT_EQ(jumps.size(), 2u);
  // After 750 steps the distance is 500, which is not yet past the limit, so frame 751 jumps.
  // Rounding adds up over the steps, hence the tolerance of 2. The second jump comes near frame
  // 1502, and a third would need about 2253 frames, more than the 1600 run here.
  EXPECT_NEAR(jumps[0], 751, 2);
  EXPECT_NEAR(jumps[1], 2 * jumps[0], 2);
}

TEST_F(VellisTextBoxTest, EqualBoundsGiveOneSpeedButRandomDirections) {
  VellisText_Box& box = Build(16, 30.0f, 30.0f);
  ASSERT_EQ(box.uiTexts.size(), 16u);
  std::vector<eng::Vec2> before;
  for (const auto& e : box.uiTexts) before.push_back(e.uiText->anchoredPosition);
  Step();
  int left = 0, right = 0;
  for (std::size_t i = 0; i < box.uiTexts.size(); ++i) {
    const MovingUIElement& e = box.uiTexts[i];
    EXPECT_EQ(e.moveSpeed, 30.0f);
    ASSERT_EQ(std::abs(e.moveDirection.x), 1.0f);
    EXPECT_EQ(e.moveDirection.y, 0.0f);
    (e.moveDirection.x < 0 ? left : right)++;
    EXPECT_NEAR(e.uiText->anchoredPosition.x - before[i].x, e.moveDirection.x * 30.0f * kFrame, 1e-4f);
  }
  // With even odds, 16 texts would all go the same way in only 2 of 65536 runs.
  EXPECT_GT(left, 0);
  EXPECT_GT(right, 0);
}

TEST_F(VellisTextBoxTest, SpeedsStayWithinBoundsAndTextsMoveAlongTheirOwnAxis) {
  VellisText_Box& box = Build(24, 15.0f, 50.0f, 500.0f, [](eng::Scene&, VellisText_Box& b) {
    // A quarter turn points the text's own x axis along the canvas's y axis, so a move along the
    // text's axis must leave x alone.
    b.gameObjects[0]->transform().SetLocalRotation(90.0f);
  });
  for (const auto& e : box.uiTexts) {
    EXPECT_GE(e.moveSpeed, 15.0f);
    EXPECT_LE(e.moveSpeed, 50.0f);
  }
  const MovingUIElement& turned = box.uiTexts[0];
  const eng::Vec2 start = turned.uiText->anchoredPosition;
  // 75 frames make one second, so the distance covered equals the speed.
  Step(75);
  const eng::Vec2 moved = turned.uiText->anchoredPosition - start;
  EXPECT_NEAR(moved.x, 0.0f, 1e-3f);
  EXPECT_NEAR(moved.y, turned.moveDirection.x * turned.moveSpeed, 0.05f);
}

TEST_F(VellisTextBoxTest, ObjectsWithoutARectangleAreSkipped) {
  eng::GameObject* bare = nullptr;
  VellisText_Box& box = Build(2, 20.0f, 40.0f, 500.0f, [&](eng::Scene& s, VellisText_Box& b) {
    bare = s.CreateObject("NoRect");
    b.gameObjects.insert(b.gameObjects.begin() + 1, bare);
    // Both inserts go to index 1, so the list ends up as Text0, null, NoRect, Text1. That is why
    // the second moving text is matched with gameObjects[3] below.
    b.gameObjects.insert(b.gameObjects.begin() + 1, nullptr);
  });
  ASSERT_EQ(box.uiTexts.size(), 2u);
  EXPECT_EQ(box.uiTexts[0].uiText.get(), box.gameObjects[0]->GetComponent<eng::RectTransform>());
  EXPECT_EQ(box.uiTexts[1].uiText.get(), box.gameObjects[3]->GetComponent<eng::RectTransform>());
  Step(10);
  for (const auto& e : box.uiTexts) EXPECT_NE(e.uiText->anchoredPosition, e.initialPosition);
}

}  // namespace

}  // namespace mergeduel
