/*
 * Checks the overflow rule: a piece staying in the zone near the top gathers time, feeds the
 * countdown once past one second and ends the match at six. Some tests drive the countdown alone,
 * writing a parked piece's overTime and calling SetTimeCheck() and then RunTimer() without
 * stepping a frame. The others rest a piece in the zone and step the scene, so that physics, core
 * and countdown work together. The countdown watches one piece at a time and remembers which
 * seconds have sounded, so tests clear the watch or the played sounds before counting beeps.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "MatchFixture.hpp"
#include "engine/core/Time.hpp"
#include "engine/ui/Text.hpp"
#include "game/match/OverTimerText.hpp"
#include "game/versus/LogicManager_CPU.hpp"

namespace mergeduel {

namespace {

using matchtest::MatchFixture;
using test::LogCapture;

constexpr const char* kBeep = "alarm_beep_clock_timer_01";

class OverflowTest : public MatchFixture {
 protected:
  // A grown player piece resting in the overflow zone, already counting.
  Circle* InZone(bool player = true) {
    // The vertical axis grows downwards, so -2.6 lies near the top, inside the zone. Counting does
    // not begin at once, hence the wait.
    Circle* p = Piece(0, {1.0f, -2.6f}, player);
    EXPECT_TRUE(StepUntil([&] { return p->overTime > 0.0f; }));
    return p;
  }

  // Sets the stay so that the next physics step lands it exactly on `target`, then runs frames until that
  // step has happened.
  void LandOn(Circle* p, float target) {
    // The stay grows by one fixed step per physics step, and in floats (target - dt) + dt may miss
    // the target by a rounding error. The first loop walks v down until the sum is no longer above
    // the target, the second walks it up until it is no longer below.
    const float dt = eng::Time::fixedDeltaTime();
    float v = target - dt;
    while (v + dt > target) v = std::nextafter(v, 0.0f);
    while (v + dt < target) v = std::nextafter(v, target);
    ASSERT_EQ(v + dt, target);
    p->overTime = v;
    // A frame need not contain a physics step, so a few are allowed. The wait ends at the first
    // change, and the check after it fails if two steps ran in one frame.
    ASSERT_TRUE(StepUntil([&] { return p->overTime != v; }, 5));
    ASSERT_EQ(p->overTime, target);
  }

  bool TimerShown() const { return lm->OverTimerText->TimerText->gameObject().activeSelf(); }
};

TEST_F(OverflowTest, CountdownShowsWatchedPieceAndBeepsOncePerSecond) {
  LoadSolo();
  OverTimerText* timer = lm->OverTimerText;
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(timer->TimerText->text, "00:00");
  EXPECT_FALSE(TimerShown());

  struct Case {
    float overTime;
    const char* text;
    int beeps;
    bool shown;
  };
  // The text is 6 minus the stay, as seconds and hundredths, held at zero: 1.5 leaves 4.5, shown
  // as 04:50, and 7 shows 00:00. A beep belongs to each whole second from 1 to 5 that has been
  // passed, not just reached, so 2.0 gives one and 2.5 gives two. The display also needs more than
  // one second.
  const Case cases[] = {
      {0.5f, "05:50", 0, false}, {1.0f, "05:00", 0, false}, {1.5f, "04:50", 1, true}, {2.0f, "04:00", 1, true},
      {2.5f, "03:50", 2, true},  {5.5f, "00:50", 5, true},  {6.0f, "00:00", 5, true}, {7.0f, "00:00", 5, true},
  };
  // Parked away from the zone and with no frame run, the piece keeps the stay written into it.
  Circle* p = Piece(0, Parking());
  for (const Case& c : cases) {
    timer->TimeChecObject.reset();
    timer->RunTimer();  // nothing watched: flags reset, display hidden
    eng::AudioManager::Get().ClearPlayed();
    p->overTime = c.overTime;
    timer->SetTimeCheck(p, true);
    timer->RunTimer();
    timer->RunTimer();  // each beep sounds once per watched piece
    EXPECT_EQ(timer->TimerText->text, c.text) << c.overTime;
    EXPECT_EQ(Played(kBeep), c.beeps) << c.overTime;
    EXPECT_EQ(TimerShown(), c.shown) << c.overTime;
  }
}

TEST_F(OverflowTest, LongerStayTakesTheWatchAndBeepsAgain) {
  LoadSolo();
  OverTimerText* timer = lm->OverTimerText;
  Circle* first = Piece(0, Parking());
  Circle* second = Piece(0, Parking(1));
  // The piece offered first has the longer stay, so the second offer must not take the watch; 2.5
  // seconds then give two beeps.
  first->overTime = 2.5f;
  second->overTime = 1.5f;
  timer->SetTimeCheck(first, true);
  timer->SetTimeCheck(second, true);
  timer->SetTimeCheck(first, false);  // only offers for the player count
  eng::AudioManager::Get().ClearPlayed();
  timer->RunTimer();
  EXPECT_EQ(timer->TimeChecObject.get(), first);
  EXPECT_EQ(Played(kBeep), 2);

  timer->SetTimeCheck(first, true);  // already watched: beeps are not reset
  timer->RunTimer();
  EXPECT_EQ(Played(kBeep), 2);

  // Now 3.5 beats 2.5 and the watch changes hands. The beep marks start over, adding three to the
  // two already played.
  second->overTime = 3.5f;
  timer->SetTimeCheck(second, true);
  timer->RunTimer();
  EXPECT_EQ(timer->TimeChecObject.get(), second);
  EXPECT_EQ(Played(kBeep), 5) << "the new piece's three passed seconds sound at once";
}

TEST_F(OverflowTest, ComputerTimerBeepsOnlyWithComputerSound) {
  LoadSolo();
  auto* versus = scene().CreateObject("Versus")->AddComponent<LogicManager_CPU>();
  auto* timer = scene().CreateObject("CpuOverTimer")->AddComponent<OverTimerText>();
  timer->IsPlayer = false;
  // Both countdowns write to the same label, but no frame runs in this test, so the text read
  // below comes from the computer's one.
  timer->TimerText = lm->OverTimerText->TimerText;
  Circle* p = Piece(0, Parking(), false);
  p->overTime = 1.5f;
  for (const bool sound : {true, false}) {
    versus->CPU_Sound_On = sound;
    // Clears the beep marks between rounds. Otherwise the second round could be silent because the
    // beep had already sounded, not because sound is off.
    timer->TimeChecObject.reset();
    timer->RunTimer();
    eng::AudioManager::Get().ClearPlayed();
    timer->SetTimeCheck(p, true);
    timer->RunTimer();
    EXPECT_EQ(Played(kBeep), sound ? 1 : 0);
    EXPECT_EQ(timer->TimerText->text, "04:50") << "counts either way";
  }
}

TEST_F(OverflowTest, RestingPieceFeedsTimerAndEndsTheMatchAtSixSeconds) {
  LoadSolo();
  LogCapture log;
  Circle* p = InZone();
  std::string lastText;
  for (int frame = 0; frame < 600 && !lm->IsEndGame; ++frame) {
    Step();
    // The frame that ends the match is not compared, and lastText keeps the countdown from the
    // frame before it.
    if (lm->IsEndGame) break;
    lastText = lm->OverTimerText->TimerText->text;
    const bool watched = p->overTime > 1.0f;
    int beeps = 0;
    // Counts the whole seconds strictly passed, so a stay of 2.3 expects two beeps.
    for (int t = 1; t <= 5; ++t) beeps += p->overTime > static_cast<float>(t);
    ASSERT_EQ(lm->OverTimerText->TimeChecObject.get() == p, watched) << p->overTime;
    ASSERT_EQ(TimerShown(), watched) << p->overTime;
    ASSERT_EQ(Played(kBeep), beeps) << p->overTime;
  }
  ASSERT_TRUE(lm->IsEndGame);
  EXPECT_GE(p->overTime, 6.0f);
  EXPECT_EQ(log.Count("PlayerOver"), 1);
  EXPECT_FALSE(lm->playerWins);
  EXPECT_EQ(Played("Lost sound 1"), 1);
  // The single level 0 piece is worth 1; the piece still held adds nothing.
  EXPECT_EQ(eng::Stores::Save().GetFloat("HighScore_N_0_1", -1.0f), 1.0f);
  EXPECT_FALSE(lm->effectPool->Spawn("IceP")->activeInHierarchy()) << "bursts after the end vanish at once";

  const float endedAt = p->overTime;
  Step(30);
  EXPECT_EQ(log.Count("PlayerOver"), 1) << "ended once";
  EXPECT_EQ(p->overTime, endedAt) << "nothing counts after the end";
  // A countdown still running would turn this stay into 03:50, far from the text left near zero.
  p->overTime = 2.5f;
  Step(3);
  EXPECT_EQ(lm->OverTimerText->TimerText->text, lastText) << "the countdown is no longer run after the end";
}

TEST_F(OverflowTest, StayMustPassOneSecondToFeedAndReachSixToEnd) {
  LoadSolo();
  Circle* p = InZone();
  LandOn(p, 1.0f);
  EXPECT_EQ(lm->OverTimerText->TimeChecObject.get(), nullptr) << "exactly one second is not yet more than one";
  ASSERT_TRUE(StepUntil([&] { return p->overTime > 1.0f; }, 5));
  EXPECT_EQ(lm->OverTimerText->TimeChecObject.get(), p);

  // The largest float below 6 must not end the match and 6 itself must, which pins the limit as
  // reached rather than passed.
  float below = 6.0f;
  below = std::nextafter(below, 0.0f);
  LandOn(p, below);
  EXPECT_FALSE(lm->IsEndGame);
  LandOn(p, 6.0f);
  EXPECT_TRUE(lm->IsEndGame);
}

TEST_F(OverflowTest, ZoneNameDecidesTheLoser) {
  struct Case {
    const char* zone;
    bool playerPiece;
    const char* log;
    bool playerWins;
  };
  // The last row puts a computer's piece into the player's zone and the player still loses, so the
  // zone's name decides and not the piece's side.
  const Case cases[] = {
      {"Over", true, "PlayerOver", false},
      {"CpuOver", true, "CpuOver", true},
      {"Over", false, "PlayerOver", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.zone << (c.playerPiece ? ", player piece" : ", computer piece"));
    LoadSolo();
    scene().Find("Over")->SetName(c.zone);
    Piece(3, Parking());  // on the board, for the score
    LogCapture log;
    Circle* p = InZone(c.playerPiece);
    LandOn(p, 6.0f);
    EXPECT_TRUE(lm->IsEndGame);
    EXPECT_EQ(log.Count(c.log), 1);
    EXPECT_EQ(lm->playerWins, c.playerWins);
    // The parked level 3 piece is worth 4. The level 0 piece in the zone adds 1 when it is the
    // player's, and nothing when it is the computer's.
    const float score = c.playerPiece ? 5.0f : 4.0f;
    EXPECT_EQ(eng::Stores::Save().GetFloat("HighScore_N_0_1", -1.0f), score);
    eng::Stores::Save().DeleteKey("HighScore_N_0_1");
  }
}

TEST_F(OverflowTest, LeavingTheZoneStartsTheStayAgain) {
  LoadSolo();
  Circle* p = InZone();
  ASSERT_TRUE(StepUntil([&] { return p->overTime > 1.5f; }));
  ASSERT_TRUE(TimerShown());
  // Well below the zone. The stay must drop to zero, not just stop, and the countdown must release
  // the piece.
  Place(p, {1.0f, 2.0f});
  Step(3);
  EXPECT_EQ(p->overTime, 0.0f);
  EXPECT_EQ(lm->OverTimerText->TimeChecObject.get(), nullptr);
  EXPECT_FALSE(TimerShown());

  Place(p, {1.0f, -2.6f});
  ASSERT_TRUE(StepUntil([&] { return p->overTime > 0.0f; }));
  // A stay that resumed from its old value would be above 1.5 here.
  EXPECT_LT(p->overTime, 0.1f);
}

// However the watched piece leaves the board, the countdown lets go of it; the pooled piece that comes back
// later counts and beeps afresh.
TEST_F(OverflowTest, RemovedPieceLeavesTheCountdown) {
  struct Case {
    const char* how;
    std::function<void(Circle*)> remove;
  };
  Circle* survivor = nullptr;
  // The actions run after LoadSolo(), and through this they read lm at that moment, so they act on
  // the newly loaded scene. The survivor variable is captured by reference and set by the first
  // action alone.
  const Case cases[] = {
      {"merged away inside a contact",
       [this, &survivor](Circle* p) {
         // Grown in a parking spot first, so it can merge as soon as it touches. Level 0 pieces
         // are 0.465 across, so 0.46 apart is just in contact.
         survivor = Grown({0})[0];
         Place(survivor, {p->transform().position().x - 0.46f, -2.6f});  // level, further left: it survives
       }},
      {"swept below the lowest level", [this](Circle*) { lm->playLevel.LvExpansion = 1; }},
      {"taken off between frames", [](Circle* p) { p->Desponse(true); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    survivor = nullptr;
    LoadSolo();
    Circle* p = InZone();
    ASSERT_TRUE(StepUntil([&] { return p->overTime > 1.5f; }));
    ASSERT_TRUE(TimerShown());
    c.remove(p);
    ASSERT_TRUE(StepUntil([&] { return !Active(p); }, 10));
    if (survivor) Place(survivor, Parking());  // out of the zone, so that only the new piece is watched
    Step(2);
    EXPECT_EQ(lm->OverTimerText->TimeChecObject.get(), nullptr);
    EXPECT_FALSE(TimerShown());

    eng::AudioManager::Get().ClearPlayed();
    // Level 3 because the sweep case has raised the lowest level to 3, and a smaller piece would
    // be swept away again.
    Circle* again = Piece(3, {1.0f, -2.6f});
    // Just past three seconds, so the marks for 1, 2 and 3 must sound anew. Marks left from the
    // removed piece would make the count fall short.
    ASSERT_TRUE(StepUntil([&] { return again->overTime > 3.1f; }, 400));
    EXPECT_EQ(lm->OverTimerText->TimeChecObject.get(), again);
    EXPECT_EQ(Played(kBeep), 3);
  }
}

}  // namespace

}  // namespace mergeduel
