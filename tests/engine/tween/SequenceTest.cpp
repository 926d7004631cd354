/*
 * Plays sequences frame by frame and checks when their items run and what values they leave. A
 * frame lasts 1/75 s, so 0.2 s is 15 frames, and the expected frame numbers follow from that.
 * Items either log their completion through Noted or move the fixture's x. The later tests cover
 * looping, nesting and what happens to the items when a sequence, an owner or a target is ended
 * early.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "TweenFixture.hpp"
#include "engine/tween/Tween.hpp"

namespace {

using eng::Ease;
using eng::LoopType;
using eng::Sequence;
using eng::Tween;
namespace Tweens = eng::Tweens;

class SequenceTest : public test::TweenFixture {
 protected:
  // A Linear tween of a throwaway value that notes the frame it completes on.
  Tween Noted(const std::string& name, float duration) {
    // Each float has its own heap allocation, because the tween's lambdas keep a raw pointer to it
    // and the vector may move its elements as it grows.
    values_.push_back(std::make_unique<float>(0.0f));
    float* v = values_.back().get();
    return Tweens::To([v] { return *v; }, [v](float n) { *v = n; }, 1.0f, duration)
        .SetEase(Ease::Linear)
        .OnComplete([this, name] { events.emplace_back(name, frame); });
  }

  // Name and frame in the order the callbacks fired, so comparing the whole vector checks order as
  // well as timing.
  std::vector<std::pair<std::string, int>> events;

 private:
  std::vector<std::unique_ptr<float>> values_;
};

TEST_F(SequenceTest, AppendJoinInsertAndIntervalsPlaceItemsOnTheTimeline) {
  Sequence s = Tweens::CreateSequence()
                   .Append(Noted("a", 0.2f))
                   .Join(Noted("b", 0.4f))    // with a: the sequence is 0.4 long now
                   .Append(Noted("c", 0.2f))  // after the longer of the two
                   .Insert(0.1f, Noted("d", 0.2f))
                   .AppendInterval(0.2f)
                   .AppendCallback([this] { events.emplace_back("callback", frame); })
                   .OnComplete([this] { events.emplace_back("sequence", frame); });
  // a runs 0 to 0.2, b 0 to 0.4, c 0.4 to 0.6, and the interval ends at 0.8. Inserting d at 0.1 to
  // 0.3 adds no length. Its end falls at 22.5 frames, so it completes on frame 23.
  EXPECT_FLOAT_EQ(s.Duration(), 0.8f);
  Frames(59);
  EXPECT_TRUE(s.IsActive());
  Frames(1);
  EXPECT_FALSE(s.IsActive());
  const std::vector<std::pair<std::string, int>> expected{{"a", 15}, {"d", 23},        {"b", 30},
                                                          {"c", 45}, {"callback", 60}, {"sequence", 60}};
  EXPECT_EQ(events, expected);
}

TEST_F(SequenceTest, JoinAfterAnIntervalStartsWithTheInterval) {
  // The interval spans 0.2 to 0.6 and b starts with it at 0.2, so b ends at 0.4, which is frame
  // 30, and the length stays 0.6.
  Sequence s = Tweens::CreateSequence().Append(Noted("a", 0.2f)).AppendInterval(0.4f).Join(Noted("b", 0.2f));
  EXPECT_FLOAT_EQ(s.Duration(), 0.6f);
  Frames(45);
  const std::vector<std::pair<std::string, int>> expected{{"a", 15}, {"b", 30}};
  EXPECT_EQ(events, expected);
}

TEST_F(SequenceTest, AppendedTweenStartsFromWhereThePreviousOneLeftTheValue) {
  Tweens::CreateSequence().Append(TweenX(1.0f, 0.4f)).Append(TweenX(3.0f, 0.4f));
  Frames(30);
  EXPECT_EQ(x, 1.0f);
  Frames(15);
  // Halfway from 1 to 3. Had the second tween read its start value when it was created, with x at
  // 0, this would be 1.5.
  EXPECT_NEAR(x, 2.0f, 1e-5f);
  Frames(15);
  EXPECT_EQ(x, 3.0f);
}

TEST_F(SequenceTest, LoopsRewindOrPlayBackAndReplayTheirCallbacks) {
  struct Case {
    LoopType type;
    float justAfterFirstLoop;  // roughly
    float frame46;             // the yoyo has just played back into the first item
    float atEnd;
    int callbacks;  // a callback fires when played forward
  };
  // A loop is 30 frames, so frame 46 is 16 frames into the second. Restart is then one frame into
  // the second item, 1 + 2/15. Yoyo has played that item back in 15 frames and is one frame into
  // the first, 14/15.
  const Case cases[] = {{LoopType::Restart, 0.0f, 1.0f + 2.0f / 15.0f, 3.0f, 2},
                        {LoopType::Yoyo, 3.0f, 14.0f / 15.0f, 0.0f, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type == LoopType::Yoyo ? "yoyo" : "restart");
    x = 0.0f;
    int callbacks = 0;
    int completed = 0;
    Sequence s = Tweens::CreateSequence()
                     .Append(TweenX(1.0f, 0.2f))
                     .Append(TweenX(3.0f, 0.2f))
                     .AppendCallback([&] { ++callbacks; })
                     .SetLoops(2, c.type)
                     .OnComplete([&] { ++completed; });
    Frames(30);
    EXPECT_EQ(x, 3.0f);
    EXPECT_EQ(callbacks, 1);
    Frames(1);
    // One frame into the second loop gives 1/15 for a restart and 3 - 2/15 for a yoyo, both within
    // 0.15 of the rough value.
    EXPECT_NEAR(x, c.justAfterFirstLoop, 0.15f);
    Frames(15);
    EXPECT_NEAR(x, c.frame46, 1e-4f);
    Frames(13);
    EXPECT_EQ(completed, 0);
    Frames(1);
    EXPECT_EQ(x, c.atEnd);
    EXPECT_EQ(callbacks, c.callbacks);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(s.IsActive());
  }
}

TEST_F(SequenceTest, NestedSequenceReplaysWithItsParent) {
  int innerCallbacks = 0;
  Sequence inner = Tweens::CreateSequence().Append(TweenX(1.0f, 0.2f)).AppendCallback([&] { ++innerCallbacks; });
  float y = 0.0f;
  int nestedCompletions = 0;
  int updates = 0;
  Tween outerTween = Tweens::To([&] { return y; }, [&](float v) { y = v; }, 1.0f, 0.2f)
                         .SetEase(Ease::Linear)
                         .OnComplete([&] { ++nestedCompletions; })
                         .OnUpdate([&] { ++updates; });
  Tweens::CreateSequence().Append(inner).Append(outerTween).SetLoops(3);
  // One loop takes 30 frames, so frame 31 is the first of the second loop and x should be about
  // 1/15. The 89 frames after it run well past the end at frame 90.
  Frames(31);
  EXPECT_LT(x, 0.1f) << "the inner sequence rewound with its parent";
  Frames(89);
  EXPECT_EQ(innerCallbacks, 3);
  EXPECT_EQ(nestedCompletions, 3) << "a nested tween completes every time its sequence plays it through";
  EXPECT_GE(updates, 3 * 15);
  EXPECT_EQ(x, 1.0f);
  EXPECT_EQ(y, 1.0f);
}

TEST_F(SequenceTest, CompletingOrKillingASequenceTakesItsItemsAlong) {
  float y = 0.0f;
  int called = 0;
  Tween first = TweenX(1.0f, 0.4f);
  Tween second = Tweens::To([&] { return y; }, [&](float v) { y = v; }, 2.0f, 0.4f);
  Sequence s = Tweens::CreateSequence().Append(first).Append(second).AppendCallback([&] { ++called; });
  Frames(5);
  // Only 5 of 60 frames have played, so the second tween has not begun. Completing must still put
  // both values on their ends and fire the callback.
  s.Complete();
  EXPECT_EQ(x, 1.0f);
  EXPECT_EQ(y, 2.0f);
  EXPECT_EQ(called, 1);
  EXPECT_FALSE(first.IsActive());
  EXPECT_FALSE(second.IsActive());

  x = 0.0f;
  Tween third = TweenX(1.0f, 0.4f);
  Sequence killed = Tweens::CreateSequence().Append(third).AppendCallback([&] { ++called; });
  Frames(5);
  killed.Kill();
  const float stopped = x;
  Frames(40);
  EXPECT_EQ(x, stopped);
  EXPECT_FALSE(third.IsActive());
  // Still 1 from the completed sequence: a kill without completing skips the callbacks that lay
  // ahead.
  EXPECT_EQ(called, 1);
}

TEST_F(SequenceTest, ItemWhoseOwnerDiesDropsOutAndTheRestPlaysOn) {
  eng::GameObject* go = Spawn("mover");
  Tween move = Tweens::Move(go->transform(), {4, 0}, 0.4f);
  int completed = 0;
  Sequence s = Tweens::CreateSequence().Append(move).Join(TweenX(1.0f, 0.8f)).OnComplete([&] { ++completed; });
  Frames(10);
  scene().Destroy(go);
  Frames(2);
  EXPECT_FALSE(move.IsActive());
  EXPECT_TRUE(s.IsActive());
  // 10 + 2 + 48 frames make 60, the 0.8 s of the joined tween. The sequence keeps its length and
  // completes although one item is gone.
  Frames(48);
  EXPECT_EQ(x, 1.0f);
  EXPECT_EQ(completed, 1);
}

TEST_F(SequenceTest, KillTweensOfReachesNestedTweens) {
  int target = 0;
  float y = 0.0f;
  Tween nested = TweenX(1.0f, 0.4f).SetTarget(&target);
  Sequence s =
      Tweens::CreateSequence().Append(nested).Join(Tweens::To([&] { return y; }, [&](float v) { y = v; }, 1.0f, 0.4f));
  Frames(10);
  // The target is set on the nested tween, not on the sequence. Passing true sends x to its end at
  // once, while the joined tween of y keeps its own pace until frame 30.
  EXPECT_EQ(Tweens::KillTweensOf(&target, true), 1);
  EXPECT_EQ(x, 1.0f);
  const float stillMoving = y;
  Frames(20);
  EXPECT_GT(y, stillMoving);
  EXPECT_EQ(x, 1.0f);
  EXPECT_FALSE(s.IsActive());
}

}  // namespace
