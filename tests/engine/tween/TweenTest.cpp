/*
 * Runs single tweens on the headless engine and checks their values, callbacks and lifetimes to
 * the frame. Frames are 1/75 s long, so most tests step to one frame before the expected end,
 * check that the tween is still active, then step once more. Between those points they complete,
 * kill or chain tweens, destroy owners, change the time scale or remove the engine, and then ask
 * the handle whether the tween is still active.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "TweenFixture.hpp"
#include "engine/tween/Tween.hpp"

namespace {

using eng::Ease;
using eng::LoopType;
using eng::Tween;
namespace Tweens = eng::Tweens;

using TweenTest = test::TweenFixture;

TEST_F(TweenTest, LandsExactlyOnItsEndValueOnItsLastFrame) {
  struct Case {
    float duration;
    Ease ease;
  };
  const Case cases[] = {{1.0f, Ease::Linear},   {0.4f, Ease::OutQuad},    {0.2f, Ease::InOutSine},
                        {0.6f, Ease::OutBack},  {1.2f, Ease::OutElastic}, {2.0f, Ease::OutBounce},
                        {0.52f, Ease::InCubic}, {0.04f, Ease::InOutBack}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.duration << " s " << eng::EaseName(c.ease));
    x = 0.7f;  // 0.7 + (0.1 - 0.7) * 1 is not 0.1 in floats
    int completed = 0;
    Tween t = TweenX(0.1f, c.duration, c.ease).OnComplete([&] { ++completed; });
    // Durations here are whole numbers of frames, for example 0.52 s is 39 and 0.04 s is 3.
    // Rounding removes the float error of the product, which a plain cast could turn into one
    // frame too few.
    const int frames = static_cast<int>(std::lround(c.duration * 75.0f));
    Frames(frames - 1);
    EXPECT_TRUE(t.IsActive());
    // Catches a tween that arrives a frame early, which the check after the last frame alone would
    // miss.
    EXPECT_NE(x, 0.1f);
    EXPECT_EQ(completed, 0);
    Frames(1);
    EXPECT_EQ(x, 0.1f) << "exactly, not a rounding away";
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(t.IsActive());
  }
}

TEST_F(TweenTest, DelayWaitsAndReadsTheStartValueWhenTheTweenBegins) {
  int sets = 0;
  Tween t = Tweens::To([this] { return x; },
                       [&](float v) {
                         x = v;
                         ++sets;
                       },
                       1.0f, 0.4f)
                .SetEase(Ease::Linear)
                .SetDelay(0.2f);
  // The delay is 15 frames, so this stops one frame short of it.
  Frames(14);
  EXPECT_EQ(sets, 0) << "nothing is touched during the delay";
  x = 0.5f;  // moved by someone else before the tween begins
  // Now at frame 30, 0.4 s in: 0.2 s of delay and half of the 0.4 s tween. From 0.5 to 1 that is
  // 0.75; a start value read at creation would give 0.5.
  Frames(16);
  EXPECT_NEAR(x, 0.75f, 1e-5f) << "halfway from where it was when it began";
  Frames(14);
  EXPECT_TRUE(t.IsActive());
  Frames(1);
  EXPECT_EQ(x, 1.0f);
  EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, RelativeEndIsAnOffsetFromTheStart) {
  x = 2.0f;
  TweenX(0.5f, 0.2f).SetRelative().SetDelay(0.1f);
  // Changed during the delay, so the offset must be added to 3 and not to the 2 that x held at
  // creation. Delay and duration make 0.3 s, or 22.5 frames, so the tween is done on frame 23.
  x = 3.0f;
  Frames(23);
  EXPECT_EQ(x, 3.5f);
}

TEST_F(TweenTest, LoopsEndWhereTheirTypeSays) {
  // 0.8 s a loop = 60 frames; a quarter into the second loop a restart rises again, a yoyo comes back.
  struct Case {
    int loops;
    LoopType type;
    float quarterIntoSecond;
    float atEnd;
  };
  // A yoyo with an even number of loops finishes back on the start value, with an odd number on
  // the end value. A restart finishes on the end value either way.
  const Case cases[] = {{2, LoopType::Yoyo, 0.75f, 0.0f},
                        {3, LoopType::Yoyo, 0.75f, 1.0f},
                        {2, LoopType::Restart, 0.25f, 1.0f},
                        {3, LoopType::Restart, 0.25f, 1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.loops << (c.type == LoopType::Yoyo ? " yoyo" : " restart"));
    x = 0.0f;
    int completed = 0;
    Tween t = TweenX(1.0f, 0.8f).SetLoops(c.loops, c.type).OnComplete([&] { ++completed; });
    Frames(60);
    EXPECT_EQ(x, 1.0f) << "the first loop ends on the end value";
    Frames(15);
    EXPECT_NEAR(x, c.quarterIntoSecond, 1e-5f);
    // Steps to one frame before the end, given the 75 frames already played. With 2 loops that is
    // 120 - 76 = 44, which reaches frame 119.
    Frames(60 * c.loops - 75 - 1);
    EXPECT_TRUE(t.IsActive());
    EXPECT_EQ(completed, 0);
    Frames(1);
    EXPECT_EQ(x, c.atEnd);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(t.IsActive());
  }
}

TEST_F(TweenTest, EndlessYoyoComesBackEveryOtherLoop) {
  Tween t = TweenX(1.0f, 0.4f).SetLoops(-1, LoopType::Yoyo);
  // A loop count of -1 means endless, and the total duration is then reported as infinity.
  EXPECT_TRUE(std::isinf(t.Duration()));
  for (int pair = 0; pair < 5; ++pair) {
    Frames(30);
    // Compared exactly on both turns, so an error that builds up from loop to loop would show
    // within the five pairs.
    EXPECT_EQ(x, 1.0f);
    Frames(30);
    EXPECT_EQ(x, 0.0f);
  }
  EXPECT_TRUE(t.IsActive());
}

TEST_F(TweenTest, OnCompleteRunsOnceHoweverTheTweenEnds) {
  enum class End { Naturally, CompleteCall, KillCompleting, KillCompletingTwice, CompleteFromOnComplete, PlainKill };
  struct Case {
    End end;
    int completions;
    bool atEnd;
  };
  const Case cases[] = {
      {End::Naturally, 1, true},           {End::CompleteCall, 1, true},           {End::KillCompleting, 1, true},
      {End::KillCompletingTwice, 1, true}, {End::CompleteFromOnComplete, 1, true}, {End::PlainKill, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.end));
    x = 0.0f;
    int completions = 0;
    Tween t = TweenX(1.0f, 0.4f);
    if (c.end == End::CompleteFromOnComplete) {
      // The handle is captured by value, and mutable makes that copy non-const inside the
      // callback. Completing from within OnComplete must not run OnComplete again, or this would
      // recurse.
      t.OnComplete([&completions, t]() mutable {
        ++completions;
        t.Complete();
      });
    } else {
      t.OnComplete([&] { ++completions; });
    }
    // A third of the 30 frames, so x is about 1/3 when the tween is ended. The plain kill can then
    // be told apart from both the start and the end value.
    Frames(10);
    switch (c.end) {
      case End::Naturally:
      case End::CompleteFromOnComplete:
        break;
      case End::CompleteCall:
        t.Complete();
        break;
      case End::KillCompleting:
        t.Kill(true);
        break;
      case End::KillCompletingTwice:
        t.Kill(true);
        t.Kill(true);
        break;
      case End::PlainKill:
        t.Kill();
        break;
    }
    const float afterEnding = x;
    // Long enough to carry the two cases without an outside call past their natural end, and to
    // expose a callback that fires late in the others.
    Frames(40);
    EXPECT_EQ(completions, c.completions);
    EXPECT_FALSE(t.IsActive());
    if (c.atEnd) {
      EXPECT_EQ(x, 1.0f);
    } else {
      EXPECT_EQ(x, afterEnding) << "a killed tween stays where it was";
      EXPECT_GT(x, 0.0f);
    }
  }
}

TEST_F(TweenTest, KillTweensOfStopsOnlyThatTargetAndMayComplete) {
  eng::GameObject* a = Spawn("a");
  eng::GameObject* b = Spawn("b");
  Tweens::Move(a->transform(), {10, 0}, 1.0f);
  Tweens::Scale(a->transform(), 3.0f, 1.0f);
  int bCompleted = 0;
  Tween rotate = Tweens::Rotate(b->transform(), 90.0f, 1.0f).OnComplete([&] { ++bCompleted; });
  Frames(10);
  // The target is the transform the helper was given, so both the move and the scale count. The
  // second call returns 0 because killed tweens are not counted again.
  EXPECT_EQ(Tweens::KillTweensOf(&a->transform()), 2);
  EXPECT_EQ(Tweens::KillTweensOf(&a->transform()), 0);
  const eng::Vec2 frozen = a->transform().position();
  const float turning = b->transform().localRotation();
  Frames(10);
  EXPECT_EQ(a->transform().position(), frozen);
  EXPECT_GT(b->transform().localRotation(), turning) << "other targets carry on";

  EXPECT_EQ(Tweens::KillTweensOf(&b->transform(), true), 1);
  // Read without stepping a frame: killing with completion writes the end value during the call
  // itself.
  EXPECT_EQ(b->transform().localRotation(), 90.0f);
  EXPECT_EQ(bCompleted, 1);
  EXPECT_FALSE(rotate.IsActive());
  EXPECT_EQ(engine->GetSystem<eng::TweenSystem>()->ActiveCount(), 0);
}

TEST_F(TweenTest, TransformHelpersWorkInTheirOwnSpace) {
  eng::GameObject* parent = Spawn("parent");
  eng::GameObject* child = scene().CreateObject("child", parent);
  parent->transform().SetLocalPosition({100, 0});
  parent->transform().SetLocalScale(2.0f);
  // Move takes a world position. The parent sits at x 100 with scale 2, so world x 110 is (110 -
  // 100) / 2 = 5 in local space.
  Tweens::Move(child->transform(), {110, 4}, 0.2f);
  Frames(15);
  EXPECT_NEAR(child->transform().position().x, 110.0f, 1e-4f);
  EXPECT_NEAR(child->transform().localPosition().x, 5.0f, 1e-4f);
  Tweens::MoveLocal(child->transform(), {1, 1}, 0.2f);
  Tweens::Scale(child->transform(), eng::Vec2{2, 3}, 0.2f);
  Frames(15);
  EXPECT_EQ(child->transform().localPosition(), (eng::Vec2{1, 1}));
  EXPECT_EQ(child->transform().localScale(), (eng::Vec2{2, 3}));
}

TEST_F(TweenTest, DestroyedOwnerKillsItsTweensSilentlyAndUnloadKeepsUnownedOnes) {
  eng::GameObject* go = Spawn("mover");
  int completed = 0;
  Tween move = Tweens::Move(go->transform(), {5, 5}, 1.0f).OnComplete([&] { ++completed; });
  // SetOwner ties a plain float tween to an object's life, although the tween never touches that
  // object.
  Tween owned = TweenX(1.0f, 1.0f).SetOwner(Spawn("holder"));
  float y = 0.0f;
  Tween unowned = Tweens::To([&] { return y; }, [&](float v) { y = v; }, 1.0f, 1.0f);
  Frames(5);
  scene().Destroy(go);
  Frames(2);  // its last frame, then the one where it is gone
  EXPECT_FALSE(move.IsActive());
  EXPECT_EQ(completed, 0);
  EXPECT_TRUE(owned.IsActive());

  LoadScene([](eng::Scene&) {}, "Next");
  EXPECT_FALSE(owned.IsActive()) << "its owner went with the old scene";
  ASSERT_TRUE(unowned.IsActive()) << "no owner: it outlives the scene";
  // A full second of frames on top of those before the load, so the unowned tween surely has time
  // to finish.
  Frames(75);
  EXPECT_EQ(y, 1.0f);
  EXPECT_EQ(completed, 0);
}

TEST_F(TweenTest, TimeScaleAppliesUnlessUnscaled) {
  struct Case {
    float timeScale;
    bool unscaled;
    int frames;  // to finish 0.4 s
  };
  // Frames are 0.4 * 75 / timeScale: 60 at half speed, 15 at double. Unscaled tweens take 30
  // whatever the scale is, even at 0.
  const Case cases[] = {{1.0f, false, 30}, {0.5f, false, 60}, {2.0f, false, 15}, {0.5f, true, 30}, {0.0f, true, 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "scale " << c.timeScale << (c.unscaled ? " unscaled" : ""));
    eng::Time::SetTimeScale(c.timeScale);
    x = 0.0f;
    Tween t = TweenX(1.0f, 0.4f).SetUnscaled(c.unscaled);
    Frames(c.frames - 1);
    EXPECT_TRUE(t.IsActive());
    Frames(1);
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(x, 1.0f);
  }
  eng::Time::SetTimeScale(0.0f);
  x = 0.0f;
  Tween paused = TweenX(1.0f, 0.4f);
  int called = 0;
  Tweens::DelayedCall(0.2f, [&] { ++called; });  // unscaled by default
  // At scale 0 a scaled tween gets no time at all, so it stays active at its start value. The
  // delayed call is due after 15 of these frames.
  Frames(100);
  EXPECT_TRUE(paused.IsActive());
  EXPECT_EQ(x, 0.0f);
  EXPECT_EQ(called, 1);
}

TEST_F(TweenTest, PunchRotationSwingsVibratoTimesAndEndsWhereItBegan) {
  struct Case {
    int vibrato;
    float elasticity;
  };
  const Case cases[] = {{10, 1.0f}, {5, 0.0f}, {3, 0.5f}, {1, 1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "vibrato " << c.vibrato << " elasticity " << c.elasticity);
    eng::GameObject* go = Spawn("punched");
    go->transform().SetLocalRotation(30.0f);
    Tween t = Tweens::PunchRotation(go->transform(), 20.0f, 1.0f, c.vibrato, c.elasticity);
    float lo = 30.0f;
    float hi = 30.0f;
    int above = 0;
    int below = 0;
    int side = 0;  // which side of the start angle the last frame was on, 0 = on it
    // 75 frames are the whole second of the punch. The angle is sampled each frame, and even 10
    // swings leave about 7 frames for each.
    for (int i = 0; i < 75; ++i) {
      Frames(1);
      const float off = go->transform().localRotation() - 30.0f;
      lo = std::min(lo, off + 30.0f);
      hi = std::max(hi, off + 30.0f);
      // A band of 0.001 degrees around the start angle counts as being on it, so rounding noise is
      // not taken for a swing.
      const int now = off > 1e-3f ? 1 : (off < -1e-3f ? -1 : 0);
      // Counts a swing when the angle enters a side, not on each frame spent there. A frame at
      // rest resets side to 0, so with elasticity 0 the next rise counts again although nothing
      // went below.
      if (now != 0 && now != side) (now > 0 ? above : below) += 1;
      side = now;
    }
    EXPECT_EQ(go->transform().localRotation(), 30.0f) << "exactly the start angle";
    EXPECT_FALSE(t.IsActive());
    // The strongest swing must pass 42 degrees, which is 60 % of the punch, and may not go beyond
    // the full 50.
    EXPECT_GT(hi, 30.0f + 20.0f * 0.6f);
    EXPECT_LE(hi, 30.0f + 20.0f);
    EXPECT_EQ(above, c.vibrato);
    EXPECT_EQ(below, c.elasticity > 0.0f ? c.vibrato : 0);
    if (c.elasticity > 0.0f) {
      // Elasticity scales the swing to the other side: at 0.5 the angle has to drop below 27.5.
      EXPECT_LT(lo, 30.0f - 0.25f * 20.0f * c.elasticity);
    } else {
      EXPECT_GE(lo, 30.0f);
    }
  }
}

TEST_F(TweenTest, CallbacksAndSettersMayCreateAndKillTweens) {
  // A setter that kills its own tween and starts a crowd of others (moving the slot storage under it),
  // an OnComplete that chains the next tween and kills another target, and a tween killed from outside
  // in the middle of the same frame.
  float a = 0.0f;
  float chained = 0.0f;
  float victim = 0.0f;
  float late = 0.0f;
  int victimTag = 0;
  std::vector<Tween> crowd;
  Tween self;
  // self is declared before it is assigned because the setter captures it by reference and kills
  // the tween through it.
  self = Tweens::To([&] { return a; },
                    [&](float v) {
                      a = v;
                      // One frame adds 1/75, so the limit is first reached on frame 8, at about
                      // 0.107. The 0.1 s tween of x below also completes on frame 8, which puts
                      // both disturbances into the same frame.
                      if (a < 0.1f) return;
                      self.Kill();
                      for (int i = 0; i < 200; ++i) crowd.push_back(Tweens::Virtual(0, 1, 0.1f, [](float) {}));
                    },
                    1.0f, 1.0f)
             .SetEase(Ease::Linear);
  Tween lateTween = Tweens::To([&] { return late; }, [&](float v) { late = v; }, 1.0f, 1.0f);
  TweenX(1.0f, 0.1f).OnComplete([&] {
    Tweens::To([&] { return chained; }, [&](float v) { chained = v; }, 1.0f, 0.1f);
    Tweens::KillTweensOf(&victimTag);
    lateTween.Kill(true);
  });
  Tweens::To([&] { return victim; }, [&](float v) { victim = v; }, 1.0f, 1.0f).SetTarget(&victimTag);

  Frames(20);
  const float stoppedAt = a;
  EXPECT_GE(stoppedAt, 0.1f);
  EXPECT_EQ(late, 1.0f) << "completed from another tween's callback";
  Frames(20);
  EXPECT_EQ(a, stoppedAt);
  EXPECT_EQ(chained, 1.0f);
  // Left alone, the victim would have reached 40/75, about 0.53, by now. Killed on frame 8 it
  // stays near 0.1.
  EXPECT_LT(victim, 0.5f);
  EXPECT_EQ(crowd.size(), 200u);
  for (const Tween& t : crowd) EXPECT_FALSE(t.IsActive());
  EXPECT_EQ(engine->GetSystem<eng::TweenSystem>()->ActiveCount(), 0);
}

TEST_F(TweenTest, DeadHandlesAndMissingSystemAreHarmless) {
  // A default handle refers to no tween. Setters on it must still return something to chain on,
  // and its duration reads as 0.
  Tween none;
  none.SetEase(Ease::OutBack).SetLoops(3).OnComplete([] {});
  none.Kill(true);
  EXPECT_FALSE(none.IsActive());
  EXPECT_EQ(none.Duration(), 0.0f);
  Tween t = TweenX(1.0f, 0.1f);
  // Destroys the tween system while t still refers to one of its tweens. The handle has to answer
  // inactive and accept a kill with no system there.
  engine.reset();
  EXPECT_FALSE(t.IsActive());
  t.Kill();
  // A new engine without InstallTweens: asking for the system throws, while the old handle still
  // just reads as inactive.
  eng::Engine bare;
  EXPECT_THROW(eng::TweenSystem::Get(), std::logic_error);
  EXPECT_FALSE(t.IsActive());
}

}  // namespace
