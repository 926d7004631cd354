#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/routine/DelayedCalls.hpp"
#include "engine/routine/Scheduler.hpp"
#include "support/EngineFixture.hpp"

namespace {

class Host : public eng::Component {};

class DelayedCallsTest : public test::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    eng::InstallRoutines(*engine);
    LoadScene([this](eng::Scene& s) {
      a = s.CreateObject("a")->AddComponent<Host>();
      b = s.CreateObject("b")->AddComponent<Host>();
    });
  }
  eng::DelayedCalls& calls() { return eng::DelayedCalls::Get(); }
  // Schedules a call that records its name and frame.
  void Record(Host* owner, const std::string& name, float delay) {
    calls().Invoke(owner, name, delay,
                   [this, name] { log.push_back(name + "@" + std::to_string(eng::Time::frameCount())); });
  }
  Host* a = nullptr;
  Host* b = nullptr;
  std::vector<std::string> log;
};

TEST_F(DelayedCallsTest, DueCallsRunByDueTimeThenByRequestOrder) {
  Record(a, "late", 0.1f);  // 8 frames of 1/75 s
  Record(a, "p", 0.05f);    // frame 4
  Record(b, "q", 0.045f);   // frame 4 too, but due earlier
  Record(a, "r", 0.05f);    // same due time as p, asked for after it
  Record(a, "zero", 0.0f);  // never in the frame it was asked for
  Step(8);
  EXPECT_EQ(log, (std::vector<std::string>{"zero@1", "q@4", "p@4", "r@4", "late@8"}));
  EXPECT_FALSE(calls().IsInvoking(a));
}

TEST_F(DelayedCallsTest, CancelByNameOrOwnerAndCallsThatChangeOthers) {
  Record(a, "x", 0.05f);
  Record(a, "y", 0.05f);
  Record(b, "x", 0.05f);
  EXPECT_TRUE(calls().IsInvoking(a, "x"));
  calls().CancelInvoke(a, "x");
  EXPECT_FALSE(calls().IsInvoking(a, "x"));
  EXPECT_TRUE(calls().IsInvoking(a, "y"));
  EXPECT_TRUE(calls().IsInvoking(b, "x")) << "names belong to their owner";
  calls().CancelInvoke(a);
  EXPECT_FALSE(calls().IsInvoking(a));
  Step(4);
  EXPECT_EQ(log, (std::vector<std::string>{"x@4"}));

  // A call may cancel one due after it in the same frame and ask for new ones, itself included.
  log.clear();
  int repeats = 0;
  std::function<void()> first = [&] {
    log.push_back("first");
    calls().CancelInvoke(a, "second");
    Record(a, "third", 0.0f);
    if (++repeats < 2) calls().Invoke(a, "first", 0.0f, first);
  };
  calls().Invoke(a, "first", 0.0f, first);
  Record(a, "second", 0.0f);
  Step();
  EXPECT_EQ(log, (std::vector<std::string>{"first"}));
  EXPECT_TRUE(calls().IsInvoking(a, "first"));
  Step();
  EXPECT_EQ(log, (std::vector<std::string>{"first", "third@6", "first"}));
  Step();
  EXPECT_EQ(log, (std::vector<std::string>{"first", "third@6", "first", "third@7"}));
}

TEST_F(DelayedCallsTest, DestroyingTheOwnerCancelsDeactivatingDoesNot) {
  Record(a, "kept", 0.05f);
  Record(b, "dropped", 0.05f);
  a->gameObject().SetActive(false);
  a->SetEnabled(false);
  scene().Destroy(b);
  Step(5);
  EXPECT_EQ(log, (std::vector<std::string>{"kept@4"}));
}

}  // namespace
