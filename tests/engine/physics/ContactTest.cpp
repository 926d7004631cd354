/*
 * Pins down which contact notifications are sent, in what order and with what data, when pairs
 * touch, stay, part or are broken up by code. Listeners write each call into a shared log as
 * "receiver kind other" together with its step, point, relative velocity and delta time, and the
 * tests compare whole lists of lines, so order counts as much as content. Later tests end pairs
 * between frames and from inside a notification, where pending calls have to be dropped or still
 * delivered. Clearing the log part way limits a check to what follows.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "PhysicsFixture.hpp"

namespace {

using eng::Vec2;
using Lines = std::vector<std::string>;

class ContactTest : public test::PhysicsFixture {
 protected:
  // Returns the first entry with this text, so for a repeated Stay it is the earliest. The
  // reference points into the log and must be used before the log is cleared or grows. A miss
  // fails the test but does not stop it; the static empty entry keeps the returned reference
  // valid.
  const test::Heard& Find(const std::string& line) {
    auto it = std::find_if(log.begin(), log.end(), [&](const test::Heard& h) { return h.line == line; });
    EXPECT_NE(it, log.end()) << line;
    static const test::Heard none;
    return it == log.end() ? none : *it;
  }
};

TEST_F(ContactTest, EnterOnceThenStayEveryStepThenExitOnce) {
  Box("floor", {0, 1}, {10, 1});
  // The ball overlaps the floor by 0.004, just under Box2D's slop of 0.005, so the pair touches
  // from the first step without being pushed apart. Other tests here use the same height for the
  // same reason.
  eng::GameObject* ball = Ball("ball", {0, 0.004f});
  StepPhysics();
  EXPECT_EQ(LinesAt(1), (Lines{"floor Enter ball", "ball Enter floor"}));
  StepPhysics(3);
  for (std::uint64_t step = 2; step <= 4; ++step) {
    EXPECT_EQ(LinesAt(step), (Lines{"floor Stay ball", "ball Stay floor"})) << "step " << step;
  }

  log.clear();
  // At 10 units per second upwards the ball rises about 0.2 in a step, so it is soon clear of the
  // floor and still rising after ten steps.
  Body(ball).SetVelocity({0, -10});
  StepPhysics(10);
  const Lines lines = AllLines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(Lines(lines.end() - 2, lines.end()), (Lines{"floor Exit ball", "ball Exit floor"}));
  // A last Stay may come before the end is noticed, so Stays are allowed ahead of the two Exit
  // lines, but no second Enter. Writing i + 2 < size avoids an unsigned underflow.
  for (std::size_t i = 0; i + 2 < lines.size(); ++i) EXPECT_NE(lines[i].find(" Stay "), std::string::npos);
  EXPECT_EQ(world().touchingPairCount(), 0u);
}

TEST_F(ContactTest, RelativeVelocityIsTheApproachSpeedWhenTheContactBegins) {
  Box("floor", {0, 3}, {10, 1});
  eng::GameObject* ball = Ball("ball", {0, 0});
  Vec2 before;
  // Stops at the first logged contact, which leaves the velocity from just before the impact step
  // in "before". The drop of 2 units gives about 6.3, hence the bound of 5 below.
  for (int i = 0; i < 100 && log.empty(); ++i) {
    before = Body(ball).velocity();
    StepPhysics();
  }
  ASSERT_GT(before.y, 5.0f);
  // Taken before the impact is solved: the approach speed, give or take this step's gravity.
  EXPECT_NEAR(Find("ball Enter floor").relativeVelocity.y, -before.y, 9.8f * kStep + 1e-4f);
  EXPECT_NEAR(Find("floor Enter ball").relativeVelocity.y, before.y, 9.8f * kStep + 1e-4f);
  EXPECT_EQ(Find("ball Enter floor").relativeVelocity.x, 0.0f);
  EXPECT_LT(Body(ball).velocity().y, 1.0f) << "the step itself stopped the ball";
}

TEST_F(ContactTest, RelativeVelocityIsOtherMinusReceiver) {
  eng::Physics2D::SetGravity({0, 0});
  eng::GameObject* a = Ball("a", {0, 0});
  eng::GameObject* b = Ball("b", {2, 0});
  Body(a).SetVelocity({3, 0});
  Body(b).SetVelocity({-2, 0});
  // The surfaces are 1 apart and close at 5 units per second, so they meet after 0.2 s or ten
  // steps; fifteen leave some room.
  StepPhysics(15);
  // The receiver's velocity is taken from the other's: -2 - 3 = -5 for one side and 2 + 3 = 5 for
  // the other.
  EXPECT_EQ(Find("a Enter b").relativeVelocity, Vec2(-5, 0));
  EXPECT_EQ(Find("b Enter a").relativeVelocity, Vec2(5, 0));
}

// An end tells the speeds the two parted at, whatever the last stay heard.
TEST_F(ContactTest, RelativeVelocityOfAnEndIsThatOfTheParting) {
  eng::Physics2D::SetGravity({0, 0});
  Box("floor", {0, 1}, {10, 1});
  eng::GameObject* ball = Ball("ball", {0, 0.004f});
  StepPhysics(3);
  ASSERT_EQ(Find("ball Stay floor").relativeVelocity, Vec2(0, 0));
  ball->transform().SetPosition({0, -3});  // moved off by code, and sent sideways
  Body(ball).SetVelocity({3, 0});
  StepPhysics();
  // Floor minus ball is 0 - 3 = -3. A value kept from the last Stay would still be zero.
  EXPECT_EQ(Find("ball Exit floor").relativeVelocity, Vec2(-3, 0));
  EXPECT_EQ(Find("floor Exit ball").relativeVelocity, Vec2(3, 0));
}

TEST_F(ContactTest, PointIsWhereTheyTouchForBeginsStaysAndAnEndBySwitchingOff) {
  eng::Physics2D::SetGravity({0, 0});
  Ball("a", {0, 0});
  eng::GameObject* b = Ball("b", {0.99f, 0});
  StepPhysics(3);
  b->SetActive(false);
  StepPhysics();
  // The count of 8 is 4 events times 2 listeners; the Exit has to carry a point too, although by
  // then the switched-off body no longer touches anything.
  ASSERT_EQ(log.size(), 8u);  // a begin, two stays and the end, each heard by both
  for (const test::Heard& h : log) {
    EXPECT_NEAR(h.point.x, 0.5f, 0.02f) << h.line;
    EXPECT_NEAR(h.point.y, 0.0f, 1e-4f) << h.line;
  }
  EXPECT_EQ(Find("a Exit b").point, Find("b Exit a").point);
}

TEST_F(ContactTest, EveryComponentHearsEnabledOrNotWithTheFixedStepAsDeltaTime) {
  Box("floor", {0, 1}, {10, 1});
  eng::GameObject* ball = Ball("ball", {0, 0.004f});
  // A disabled component is still told about contacts, after those added to the same object before
  // it.
  ball->AddComponent<test::Listener>(log, "off")->SetEnabled(false);
  Step(3);  // frames of 1/75 s: two fixed steps
  EXPECT_EQ(LinesAt(1), (Lines{"floor Enter ball", "ball Enter floor", "ball/off Enter floor"}));
  EXPECT_EQ(LinesAt(2), (Lines{"floor Stay ball", "ball Stay floor", "ball/off Stay floor"}));
  for (const test::Heard& h : log) EXPECT_EQ(h.deltaTime, 0.02f) << h.line;
  // The fixed step stands in for the delta time only during the callbacks; after the frame the
  // clock must show the frame time again.
  EXPECT_FLOAT_EQ(eng::Time::deltaTime(), kFrame);
}

// A listener that can say it has nothing to do in begins and stays.
class Quiet : public test::Listener {
 public:
  using Listener::Listener;
  // Makes the call reachable for tests. The mask replaces the earlier one rather than adding to
  // it, so 0 turns listening back on for everything.
  void Ignore(std::uint8_t kinds) { IgnoreContacts(kinds); }
};

TEST_F(ContactTest, AComponentIgnoringBeginsAndStaysIsPassedByUntilItListensAgain) {
  Box("floor", {0, 1}, {10, 1});
  eng::GameObject* ball = Ball("ball", {0, 0.004f});
  auto* quiet = ball->AddComponent<Quiet>(log, "quiet");
  ball->AddComponent<test::Listener>(log, "after");
  quiet->Ignore(eng::Component::kNoCollisionEnter | eng::Component::kNoCollisionStay);
  StepPhysics(2);
  EXPECT_EQ(LinesAt(1), (Lines{"floor Enter ball", "ball Enter floor", "ball/after Enter floor"}));
  EXPECT_EQ(LinesAt(2), (Lines{"floor Stay ball", "ball Stay floor", "ball/after Stay floor"}));
  quiet->Ignore(0);
  StepPhysics();
  // The quiet component gets Stays again in the middle of a contact whose Enter it never heard.
  EXPECT_EQ(LinesAt(3),
            (Lines{"floor Stay ball", "ball Stay floor", "ball/quiet Stay floor", "ball/after Stay floor"}));
  // The mask now drops only Stays, so the parting below has to reach it as an Exit.
  quiet->Ignore(eng::Component::kNoCollisionStay);
  log.clear();
  Body(ball).SetVelocity({0, -10});
  StepPhysics(10);
  const Lines lines = AllLines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "ball/quiet Exit floor"), 1) << "an end it did not ignore";
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "ball/quiet Stay floor"), 0);
}

// Stays that only matter between objects of the same key (pieces of one level) are passed by otherwise.
TEST_F(ContactTest, AComponentHearingStaysOnlyOnTheSameKeyIsPassedByForOtherKeys) {
  Box("floor", {0, 1}, {10, 1});
  // The zone lies inside ball "a", so the key rule is tried on triggers as well as on solid
  // contacts.
  eng::GameObject* zone = Box("zone", {0, 0}, {0.5f, 0.5f});
  zone->GetComponent<eng::BoxCollider2D>()->SetIsTrigger(true);
  eng::GameObject* a = Ball("a", {0, 0.004f});
  eng::GameObject* b = Ball("b", {0.99f, 0.004f});
  // The balls "b" and "c" sit on either side of "a" and overlap it by 0.01, but do not touch each
  // other.
  eng::GameObject* c = Ball("c", {-0.99f, 0.004f});
  auto* quiet = a->AddComponent<Quiet>(log, "quiet");
  quiet->Ignore(eng::Component::kNoStayUnlessSameKey);
  for (eng::GameObject* g : {a, b, zone}) g->SetContactKey(5);
  c->SetContactKey(6);
  // Keeps the lines of the quiet component for one step and cuts off its 8-character prefix. They
  // are sorted because this test is about which lines arrive, not in what order.
  const auto quietAt = [&](std::uint64_t step) {
    Lines out;
    for (const std::string& line : LinesAt(step)) {
      if (line.rfind("a/quiet ", 0) == 0) out.push_back(line.substr(8));
    }
    std::sort(out.begin(), out.end());
    return out;
  };
  StepPhysics(2);
  EXPECT_EQ(quietAt(1), (Lines{"Enter b", "Enter c", "Enter floor", "TriggerEnter zone"})) << "begins are heard";
  // The floor was given no key here and "c" has 6 against 5, so both drop out although their Enter
  // was heard.
  EXPECT_EQ(quietAt(2), (Lines{"Stay b", "TriggerStay zone"}));
  const Lines second = LinesAt(2);
  EXPECT_EQ(std::count(second.begin(), second.end(), "a Stay c"), 1) << "its other components hear every stay";
  // Changing a key needs no new contact: the pair goes on touching and its Stay is let through
  // from the next step.
  c->SetContactKey(5);
  StepPhysics();
  EXPECT_EQ(quietAt(3), (Lines{"Stay b", "Stay c", "TriggerStay zone"}));
  a->SetContactKey(0);
  StepPhysics();
  EXPECT_EQ(quietAt(4), Lines{}) << "key 0 matches nothing, itself included";
}

TEST_F(ContactTest, OrderIsOlderPairsFirstThenByObject) {
  eng::Physics2D::SetGravity({0, 9.8f});
  Box("floor", {0, 1}, {20, 1});
  // It has 1 unit to fall, about 0.45 s or 23 steps, so it touches well within the 31 steps run
  // here.
  eng::GameObject* late = Ball("late", {-3, -1});  // lands a few steps after the others
  Ball("b", {3, 0.004f});
  Ball("c", {0, 0.004f});
  StepPhysics();
  EXPECT_EQ(LinesAt(1), (Lines{"floor Enter b", "b Enter floor", "floor Enter c", "c Enter floor"}));
  StepPhysics(30);
  ASSERT_LT(late->transform().position().y, 0.01f);
  // "late" was created before "b" and "c" yet comes last, because the age of the pair counts
  // before the age of the objects. Within each pair the floor, created first, hears first.
  EXPECT_EQ(LinesAt(world().stepCount()), (Lines{"floor Stay b", "b Stay floor", "floor Stay c", "c Stay floor",
                                                 "floor Stay late", "late Stay floor"}));
}

TEST_F(ContactTest, UnsimulatedBodyHasNoContacts) {
  Box("floor", {0, 1}, {10, 1});
  eng::GameObject* ball = nullptr;
  {
    // Creation is held back until the scope closes, so the body is already unsimulated when it
    // would first enter the world.
    auto guard = scene().Defer();
    ball = Ball("ball", {0, 0.004f});
    Body(ball).SetSimulated(false);
  }
  StepPhysics(3);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(world().touchingPairCount(), 0u);
  Body(ball).SetSimulated(true);
  StepPhysics();
  // Coming back counts as a fresh contact and starts with an Enter, not a Stay.
  EXPECT_EQ(AllLines(), (Lines{"floor Enter ball", "ball Enter floor"}));
}

// ---- a pair ends because a party leaves, between frames ----

struct Leave {
  const char* name;
  void (*act)(eng::GameObject& floor, eng::GameObject& ball);
  Lines next;  // heard in the next frame (one step)
};

// Lets one list of expected lines serve both kinds of collider: "floor Exit ball" becomes "floor
// TriggerExit ball". The spaces around the kind are part of the match, so an object's name is left
// alone.
std::string AsTrigger(std::string line, bool trigger) {
  if (!trigger) return line;
  for (const char* kind : {"Enter", "Stay", "Exit"}) {
    const std::string word = std::string(" ") + kind + " ";
    if (auto at = line.find(word); at != std::string::npos) line.replace(at, word.size(), " Trigger" + word.substr(1));
  }
  return line;
}

class ContactLeaveTest : public ContactTest, public ::testing::WithParamInterface<std::tuple<Leave, bool>> {};

TEST_P(ContactLeaveTest, PairEndsWhenAPartyLeaves) {
  const auto& [leave, trigger] = GetParam();
  eng::Physics2D::SetGravity({0, 0});
  eng::GameObject* floor = Box("floor", {0, 1}, {10, 1});
  floor->GetComponent<eng::Collider2D>()->SetIsTrigger(trigger);
  eng::GameObject* ball = Ball("ball", {0, 0.004f});
  StepPhysics(3);
  // One live pair is the starting point; without it an empty or short log would say nothing about
  // leaving.
  ASSERT_EQ(world().touchingPairCount(), 1u);

  // Drops the Enter and Stay lines from the setup, so the comparison covers only the step after
  // the change.
  log.clear();
  leave.act(*floor, *ball);
  StepPhysics();
  Lines expected;
  for (const auto& line : leave.next) expected.push_back(AsTrigger(line, trigger));
  EXPECT_EQ(AllLines(), expected);
}

const Leave kLeaves[] = {
    // Both parties hear the end, the one switched off included.
    {"BallDeactivated",
     [](eng::GameObject&, eng::GameObject& b) { b.SetActive(false); },
     {"floor Exit ball", "ball Exit floor"}},
    {"FloorDeactivated",
     [](eng::GameObject& f, eng::GameObject&) { f.SetActive(false); },
     {"floor Exit ball", "ball Exit floor"}},
    {"BallNotSimulated",
     [](eng::GameObject&, eng::GameObject& b) { b.GetComponent<eng::Rigidbody2D>()->SetSimulated(false); },
     {"floor Exit ball", "ball Exit floor"}},
    {"BallColliderDisabled",
     [](eng::GameObject&, eng::GameObject& b) { b.GetComponent<eng::Collider2D>()->SetEnabled(false); },
     {"floor Exit ball", "ball Exit floor"}},
    // A pooled piece despawned and spawned again in one frame: the old contact ends before the new begins.
    {"BallBackAtOnce",
     [](eng::GameObject&, eng::GameObject& b) {
       b.SetActive(false);
       b.SetActive(true);
     },
     {"floor Exit ball", "ball Exit floor", "floor Enter ball", "ball Enter floor"}},
};

INSTANTIATE_TEST_SUITE_P(Leaves, ContactLeaveTest, ::testing::Combine(::testing::ValuesIn(kLeaves), ::testing::Bool()),
                         [](const auto& c) {
                           // The suffix keeps names unique, as GoogleTest requires, since every
                           // way of leaving runs once as a collision and once as a trigger.
                           return std::string(std::get<0>(c.param).name) +
                                  (std::get<1>(c.param) ? "Trigger" : "Collision");
                         });

TEST_F(ContactTest, DestroyedPartyIsHeardLeavingBeforeItGoes) {
  Box("floor", {0, 1}, {10, 1});
  eng::GameObject* ball = Ball("ball", {0, 0.004f});
  eng::GameObject* other = Ball("other", {3, 0.004f});
  StepPhysics(2);
  log.clear();
  scene().Destroy(ball);
  scene().Destroy(other->GetComponent<eng::Collider2D>());
  StepPhysics();  // both go at the end of this frame
  // Destruction waits for the end of the frame, so both pairs still get their Stay in this step.
  // Losing only its collider, "other" lives on and hears its own Exit, while for the destroyed
  // ball only the floor is told.
  EXPECT_EQ(AllLines(), (Lines{"floor Stay ball", "ball Stay floor", "floor Stay other", "other Stay floor",
                               "floor Exit other", "other Exit floor", "floor Exit ball"}));
  log.clear();
  // The ends were delivered in the frame of the destruction, so later steps have nothing left to
  // report.
  StepPhysics(2);
  EXPECT_TRUE(log.empty());
}

// ---- a pair ends inside a notification ----

struct Inside {
  const char* name;
  std::uint64_t step;  // when A reacts
  // Matched together with the step and the other object, so the action fires on one chosen
  // notification and not on the pair with C.
  const char* what;    // to what it reacts, with B
  void (*act)(eng::GameObject& a, eng::GameObject& b);
  Lines heard;  // in that step
  // How many of the two starting pairs survive: 1 when only B leaves, 0 when A does.
  std::size_t touchingAfter;
};

class ContactInsideTest : public ContactTest, public ::testing::WithParamInterface<Inside> {};

// B - A - C in a row, just touching, no gravity: A touches both, B and C do not touch.
TEST_P(ContactInsideTest, PairEndedInsideANotification) {
  const Inside& p = GetParam();
  eng::Physics2D::SetGravity({0, 0});
  eng::GameObject* a = Ball("A", {0, 0});
  // At 0.996 the balls overlap by 0.004, within the slop, so nothing pushes them apart, while B
  // and C stay 0.992 clear of each other.
  eng::GameObject* b = Ball("B", {-0.996f, 0});
  Ball("C", {0.996f, 0});
  // A second listener on A shows what the remaining components of the same object still hear after
  // the first one has acted.
  a->AddComponent<test::Listener>(log, "second");
  // Set on the first listener, so the action runs before "A/second" gets its turn. The references
  // captured here stay valid because all steps run inside this function.
  a->GetComponent<test::Listener>()->react = [&, this](const std::string& what, eng::GameObject& other) {
    if (world().stepCount() == p.step && what == p.what && &other == b) p.act(*a, *b);
  };
  StepPhysics(5);
  EXPECT_EQ(LinesAt(p.step), p.heard);
  for (const test::Heard& h : log) EXPECT_EQ(h.deltaTime, 0.02f) << h.line;
  EXPECT_EQ(world().touchingPairCount(), p.touchingAfter);
  for (const test::Heard& h : log) {
    // Steps up to the chosen one are covered by the list above; after it only Stays of a surviving
    // pair may appear, with no late Exit and no new Enter.
    if (h.step <= p.step) continue;
    EXPECT_NE(h.line.find(" Stay "), std::string::npos) << "nothing more about the ended pairs: " << h.line;
  }
}

// Deactivates the whole object, so its components that have not yet been told of the current event
// are skipped, though they still hear the Exit.
void SwitchOff(eng::GameObject& g) { g.SetActive(false); }
// Takes out only the body and leaves the object active. That is why "A/second Stay B" is still
// heard in "StayUnsimulatesSelf" but missing in "StaySwitchesSelfOff".
void Unsimulate(eng::GameObject& g) { g.GetComponent<eng::Rigidbody2D>()->SetSimulated(false); }

// In all these lists the ends follow the notifications still due in the step and are not delivered
// in the middle of them. An object hears an Exit only if it was told of the pair: in the Enter
// cases B gets neither. This goes by object and not by component, so in "EnterSwitchesSelfOff" the
// second listener hears an Exit without having heard the Enter.
INSTANTIATE_TEST_SUITE_P(Cases, ContactInsideTest,
                         ::testing::Values(
                             // Nothing more of A's pairs begins: B never hears the Enter, A-C is dropped unheard.
                             // A, switched off, still hears the end of the pair it heard begin.
                             Inside{"EnterSwitchesSelfOff",
                                    1,
                                    "Enter",
                                    [](eng::GameObject& a, eng::GameObject&) { SwitchOff(a); },
                                    {"A Enter B", "A Exit B", "A/second Exit B"},
                                    0},
                             // A merge: A takes B out. A still hears the end; B's own Enter is dropped.
                             Inside{"EnterSwitchesOtherOff",
                                    1,
                                    "Enter",
                                    [](eng::GameObject&, eng::GameObject& b) { SwitchOff(b); },
                                    {"A Enter B", "A/second Enter B", "A Enter C", "A/second Enter C", "C Enter A",
                                     "A Exit B", "A/second Exit B"},
                                    1},
                             // Established pairs: A and both others hear A leave; pending Stays are dropped.
                             Inside{"StaySwitchesSelfOff",
                                    3,
                                    "Stay",
                                    [](eng::GameObject& a, eng::GameObject&) { SwitchOff(a); },
                                    {"A Stay B", "A Exit B", "A/second Exit B", "B Exit A", "A Exit C",
                                     "A/second Exit C", "C Exit A"},
                                    0},
                             Inside{"StayUnsimulatesOther",
                                    3,
                                    "Stay",
                                    [](eng::GameObject&, eng::GameObject& b) { Unsimulate(b); },
                                    {"A Stay B", "A/second Stay B", "A Stay C", "A/second Stay C", "C Stay A",
                                     "A Exit B", "A/second Exit B", "B Exit A"},
                                    1},
                             Inside{"StayUnsimulatesSelf",
                                    3,
                                    "Stay",
                                    [](eng::GameObject& a, eng::GameObject&) { Unsimulate(a); },
                                    {"A Stay B", "A/second Stay B", "A Exit B", "A/second Exit B", "B Exit A",
                                     "A Exit C", "A/second Exit C", "C Exit A"},
                                    0}),
                         [](const auto& c) { return std::string(c.param.name); });

}  // namespace
