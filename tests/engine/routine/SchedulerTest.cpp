/*
 * Drives the routine scheduler one frame at a time and checks on which frame a routine runs, when
 * it ends and whether its coroutine frame is freed. The fixture installs the scheduler on an
 * engine and loads a scene with one object that routines are started for. Routines report through
 * log strings stamped with the frame number, or through counters raised when an OnExit local is
 * destroyed along with the coroutine frame. Those logs and counters are locals of the test held by
 * reference, so a routine must not run again once they are out of scope.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Log.hpp"
#include "engine/routine/Scheduler.hpp"
#include "support/EngineFixture.hpp"

namespace {

using eng::Routine;
using eng::WaitFrame;
using eng::WaitSeconds;

// Runs a function when a routine's frame is destroyed, to see that frames are freed (and what they may do).
struct OnExit {
  std::function<void()> fn;
  ~OnExit() { fn(); }
};

std::string At(const std::string& what) { return what + "@" + std::to_string(eng::Time::frameCount()); }

// The log is held by reference and has to outlive the routine; the tag is taken by value, so its
// copy lives in the coroutine frame.
Routine Ticker(std::vector<std::string>& log, std::string tag) {
  for (;;) {
    log.push_back(At(tag));
    co_await WaitFrame{};
  }
}

// The loop has no exit, so the routine ends only by being destroyed, and `exit` then raises
// `freed` once.
Routine CountTicks(int& ticks, int& freed) {
  OnExit exit{[&freed] { ++freed; }};
  for (;;) {
    ++ticks;
    co_await WaitFrame{};
  }
}

class SchedulerTest : public test::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    eng::InstallRoutines(*engine);
    owner = LoadScene([](eng::Scene& s) { s.CreateObject("owner"); }).Find("owner");
  }
  eng::Scheduler& sched() { return eng::Scheduler::Get(); }
  eng::GameObject* owner = nullptr;
};

TEST_F(SchedulerTest, StartRunsAtOnceThenOnceAFrame) {
  std::vector<std::string> log;
  Step(2);
  sched().Start(Ticker(log, "t"), owner);
  EXPECT_EQ(log, (std::vector<std::string>{"t@2"}));
  Step(2);
  EXPECT_EQ(log, (std::vector<std::string>{"t@2", "t@3", "t@4"}));
}

TEST_F(SchedulerTest, WaitSecondsLandsOnTheFirstFrameItHasElapsed) {
  struct Case {
    float seconds;
    float timeScale;
    // Counted from the frame of Start. The numbers fit a step of about 1/75 s: at scale 1, seven
    // frames give 0.093 s and eight give 0.107 s, so 0.1 s ends on the eighth. A wait of zero
    // still costs one frame.
    int frames;
  };
  // At 1.5 the five float frame times sum to a hair under 0.1f: still the fifth frame.
  const Case cases[] = {{0.1f, 1.0f, 8}, {0.1f, 0.5f, 15}, {0.1f, 2.0f, 4},
                        {0.1f, 1.5f, 5}, {0.2f, 1.0f, 15}, {0.0f, 1.0f, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.seconds << " s at scale " << c.timeScale);
    eng::Time::SetTimeScale(c.timeScale);
    const std::uint64_t start = eng::Time::frameCount();
    std::uint64_t resumed = 0;
    const eng::RoutineHandle h = sched().Start(
        [&]() -> Routine {
          co_await WaitSeconds{c.seconds};
          resumed = eng::Time::frameCount();
        },
        owner);
    // One frame short, the routine must still be waiting. For the zero wait this is Step(0), which
    // shows that Start did not run past the wait.
    Step(c.frames - 1);
    EXPECT_EQ(resumed, 0u);
    Step();
    EXPECT_EQ(resumed, start + static_cast<std::uint64_t>(c.frames));
    sched().Stop(h);  // a missed case must not outlive `resumed`
  }
}

// The nested Start returns once the inner routine has reached its first wait, hence inner@1 before
// outer@1. Although added during frame 1, the inner routine is not resumed again in that frame.
TEST_F(SchedulerTest, RoutineStartedByARoutineRunsAtOnceAndResumesNextFrame) {
  std::vector<std::string> log;
  sched().Start(
      [&]() -> Routine {
        co_await WaitFrame{};
        sched().Start(Ticker(log, "inner"), owner);
        log.push_back(At("outer"));
      },
      owner);
  Step(2);
  EXPECT_EQ(log, (std::vector<std::string>{"inner@1", "outer@1", "inner@2"}));
}

TEST_F(SchedulerTest, BoundRoutinesEndWithActivityUnboundOnlyWithTheOwner) {
  struct Case {
    const char* name;
    bool bound;
    bool destroy;  // else deactivate, then reactivate
    int ticks;     // two frames later; a destroyed owner lives to the end of its frame
  };
  const Case cases[] = {{"bound, deactivated", true, false, 1},
                        {"unbound, deactivated", false, false, 3},
                        {"bound, destroyed", true, true, 2},
                        {"unbound, destroyed", false, true, 2}};
  int ticks = 0, freed = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ticks = freed = 0;
    auto* g = scene().CreateObject("o");
    const eng::RoutineHandle h = sched().Start(CountTicks(ticks, freed), g, c.bound);
    if (c.destroy) {
      scene().Destroy(g);
    } else {
      g->SetActive(false);
    }
    // Start gave the first tick. Two frames add two for an unbound routine on an inactive owner
    // (3), one for either kind on a destroyed owner (2), and none for a bound routine on an
    // inactive owner (1).
    Step(2);
    const bool survives = !c.bound && !c.destroy;
    EXPECT_EQ(ticks, c.ticks);
    EXPECT_EQ(sched().IsRunning(h), survives);
    EXPECT_EQ(freed, survives ? 0 : 1);
    if (!c.destroy) {
      g->SetActive(true);
      Step();
      EXPECT_EQ(ticks, c.ticks + (survives ? 1 : 0)) << "re-activation does not bring a routine back";
      // Ends the surviving unbound routine, which would otherwise add to the counters of the next
      // case.
      sched().StopAll(g);
    }
  }
  auto* off = scene().CreateObject("off");
  off->SetActive(false);
  ticks = 0;
  EXPECT_EQ(sched().Start(CountTicks(ticks, freed), off), 0u) << "a bound routine needs an active owner";
  EXPECT_EQ(ticks, 0);
  EXPECT_NE(sched().Start(CountTicks(ticks, freed), off, false), 0u);
  EXPECT_EQ(ticks, 1);
  sched().StopAll(off);
}

// The owner is active again by the next frame, so a look at its state once a frame would miss the
// change; the deactivation itself has to count.
TEST_F(SchedulerTest, BoundRoutineEndsWhenItsOwnerIsSwitchedOffAndOnWithinAFrame) {
  int ticks = 0, freed = 0;
  const auto h = sched().Start(CountTicks(ticks, freed), owner);
  owner->SetActive(false);
  owner->SetActive(true);  // like a pooled piece returned and taken again at once
  Step(3);
  EXPECT_FALSE(sched().IsRunning(h));
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(freed, 1);
}

TEST_F(SchedulerTest, StopIsSafeFromInsideAndAHandleCanBeReplaced) {
  std::vector<std::string> log;
  eng::RoutineHandle h = sched().Start(Ticker(log, "a"), owner);
  Step();
  sched().Stop(h);
  h = sched().Start(Ticker(log, "b"), owner);
  Step();
  EXPECT_EQ(log, (std::vector<std::string>{"a@0", "a@1", "b@1", "b@2"}));
  EXPECT_TRUE(sched().IsRunning(h));

  // A stops itself and B (started after it, so not yet resumed this frame); A runs on to its next wait.
  log.clear();
  sched().StopAll(owner);
  // Captured by reference because Start returns a handle only after the body has run to its first
  // wait; both are set by the time the second part uses them.
  eng::RoutineHandle a = 0, b = 0;
  int freed = 0;
  a = sched().Start(
      [&]() -> Routine {
        OnExit exit{[&] { ++freed; }};
        co_await WaitFrame{};
        sched().Stop(a);
        sched().Stop(b);
        log.push_back("a goes on to its wait");
        // A frame cannot be destroyed while its own code is running, so a Stop from inside takes
        // effect at this wait.
        co_await WaitFrame{};
        log.push_back("a never");
      },
      owner);
  b = sched().Start(
      [&]() -> Routine {
        co_await WaitFrame{};
        log.push_back("b never");
      },
      owner);
  Step(3);
  EXPECT_EQ(log, (std::vector<std::string>{"a goes on to its wait"}));
  EXPECT_FALSE(sched().IsRunning(a));
  EXPECT_FALSE(sched().IsRunning(b));
  EXPECT_EQ(freed, 1);
}

TEST_F(SchedulerTest, AnEscapingExceptionIsLoggedAndEndsOnlyThatRoutine) {
  std::vector<std::string> errors;
  const int listener = eng::Log::AddListener([&](eng::LogLevel level, std::string_view text) {
    if (level == eng::LogLevel::Error) errors.emplace_back(text);
  });
  std::vector<std::string> log;
  const eng::RoutineHandle bad = sched().Start(
      []() -> Routine {
        co_await WaitFrame{};
        throw std::runtime_error("boom");
      },
      owner);
  sched().Start(Ticker(log, "t"), owner);
  Step(2);
  // Removed before the assertions, since ASSERT_EQ can leave the test early and the listener
  // refers to the local `errors`.
  eng::Log::RemoveListener(listener);
  EXPECT_FALSE(sched().IsRunning(bad));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("boom"), std::string::npos);
  EXPECT_EQ(log.size(), 3u) << "the other routine goes on";
}

TEST_F(SchedulerTest, AwaitedRoutineRunsToItsEndAndPassesItsExceptionUp) {
  std::vector<std::string> log;
  auto child = [&log](bool fail) -> Routine {
    log.push_back(At("child"));
    co_await WaitFrame{};
    if (fail) throw std::runtime_error("child failed");
    log.push_back(At("child done"));
  };
  std::string word = "kept";
  // Start is given the lambda itself, not a Routine made from it: captures belong to the closure
  // object and not to the coroutine frame, so the closure has to live as long as the routine.
  const eng::RoutineHandle h = sched().Start(
      [&, child, word]() -> Routine {
        co_await child(false);
        log.push_back(At("parent " + word));
        try {
          co_await child(true);
        } catch (const std::runtime_error& e) {
          log.push_back(At(e.what()));
        }
        co_await WaitFrame{};
        log.push_back(At(word));  // the lambda's own copy, long after the statement that made it
      },
      owner);
  word = "changed";
  EXPECT_EQ(log, (std::vector<std::string>{"child@0"}));
  // When a child ends, its parent goes on in the same frame, so the first child's end, the
  // parent's entry and the second child's start all carry frame 1. The throw is caught on frame 2
  // and one more wait gives kept@3.
  Step(3);
  EXPECT_EQ(log, (std::vector<std::string>{"child@0", "child done@1", "parent kept@1", "child@1", "child failed@2",
                                           "kept@3"}));
  EXPECT_FALSE(sched().IsRunning(h));
}

TEST_F(SchedulerTest, SceneUnloadEndsEveryRoutineAndFreesItsFrame) {
  engine->RegisterScene("Next", [](eng::Scene& s) { s.CreateObject("next"); });
  int ticks = 0, freed = 0;
  const eng::RoutineHandle plain = sched().Start(CountTicks(ticks, freed), owner, false);
  eng::RoutineHandle other = 0;
  // A frame whose locals call back into the scheduler while it is being torn down.
  const eng::RoutineHandle reentrant = sched().Start(
      [&]() -> Routine {
        OnExit exit{[&] {
          ++freed;
          sched().Stop(other);
          sched().Start(CountTicks(ticks, freed), owner, false);
        }};
        for (;;) co_await WaitFrame{};
      },
      owner);
  other = sched().Start(CountTicks(ticks, freed), owner);
  engine->LoadScene("Next");
  Step();
  EXPECT_FALSE(sched().IsRunning(plain));
  EXPECT_FALSE(sched().IsRunning(reentrant));
  EXPECT_FALSE(sched().IsRunning(other));
  // One each for `plain`, `reentrant` and `other`, and one for the routine started from the
  // destructor, which therefore also ran and was freed.
  EXPECT_EQ(freed, 4);
  const int ticksAfterLoad = ticks;
  Step(2);
  EXPECT_EQ(ticks, ticksAfterLoad);
}

}  // namespace
