/*
 * Checks the rules the match core applies to a side as a whole: piece size, the levels handed out,
 * score, the low-level sweep, game over and pause. The match tests load the solo scene, which
 * leaves the live core in lm, then write its mode flags and per-side records directly and read
 * back the result. Where versus behaviour matters, a versus controller is added by hand once the
 * scene has loaded. Some checks call the core and look at once, while others step frames until its
 * periodic step has acted. The number formatting test needs no scene.
 */
#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <string>
#include <vector>

#include "MatchFixture.hpp"
#include "engine/core/Time.hpp"
#include "engine/ui/Text.hpp"
#include "game/versus/LogicManager_CPU.hpp"

namespace mergeduel {

namespace {

using matchtest::MatchFixture;

class LogicManagerTest : public MatchFixture {};

// Counts the result requests the match core makes of the versus controller.
class CountingVersus : public LogicManager_CPU {
 public:
  // Does not call the base version, so the tests see the request itself and none of what would
  // follow from it.
  void GameOver() override { ++overs; }
  int overs = 0;
};

TEST_F(LogicManagerTest, CircleSizeFollowsLevelUpgradesPenaltiesAndMode) {
  LoadSolo();
  // The penalties live on the versus controller, so one has to exist even though the solo scene is
  // loaded.
  auto* versus = scene().CreateObject("Versus")->AddComponent<LogicManager_CPU>();
  struct Case {
    const char* what;
    int lv;
    bool player;
    PlayLevel mine, theirs;  // player's and computer's records
    bool cpu, streaming;
    int playerPenalty, cpuPenalty;
    float expected;
  };
  // The expected sizes are products. Level 0 is 0.465 and each level multiplies by 1.23, so level
  // 8 is 0.465 * 1.23^8 = 2.43609. An expansion or a size-down multiplies by 0.738, and both
  // together by its square. Versus scales the player by 0.65 and the computer by 0.85, auto-play
  // scales both by 0.8. A penalty step adds 11 percent: 0.465 * 0.65 * 1.22 = 0.368745 for two
  // steps.
  const Case cases[] = {
      {"solo level 0", 0, true, {}, {}, false, false, 0, 0, 0.465f},
      {"solo level 8", 8, true, {}, {}, false, false, 0, 0, 2.43609f},
      {"one expansion", 0, true, {0, 1, 0}, {}, false, false, 0, 0, 0.34317f},
      {"one size-down", 0, true, {1, 0, 0}, {}, false, false, 0, 0, 0.34317f},
      {"both", 0, true, {1, 1, 0}, {}, false, false, 0, 0, 0.253259f},
      {"computer side reads its own record", 0, false, {}, {0, 1, 0}, false, false, 0, 0, 0.34317f},
      {"player's record leaves the computer's side alone", 0, false, {1, 1, 0}, {}, false, false, 0, 0, 0.465f},
      {"penalty ignored in solo", 0, true, {}, {}, false, false, 3, 3, 0.465f},
      {"versus, player", 0, true, {}, {}, true, false, 0, 0, 0.30225f},
      {"versus, computer", 0, false, {}, {}, true, false, 0, 0, 0.39525f},
      {"versus, player penalty 2", 0, true, {}, {}, true, false, 2, 1, 0.368745f},
      {"versus, computer penalty 1", 0, false, {}, {}, true, false, 2, 1, 0.4387275f},
      {"auto-play, player", 0, true, {}, {}, true, true, 0, 0, 0.372f},
      {"auto-play, computer", 0, false, {}, {}, true, true, 0, 0, 0.372f},
      {"auto-play without versus flag ignores penalties", 0, true, {}, {}, false, true, 2, 2, 0.372f},
  };
  for (const Case& c : cases) {
    lm->playLevel = c.mine;
    lm->cpuPlayLevel = c.theirs;
    lm->IsCPU = c.cpu;
    lm->StreamingMode = c.streaming;
    versus->PlayerPenalty.Size = c.playerPenalty;
    versus->CpuPenalty.Size = c.cpuPenalty;
    EXPECT_NEAR(lm->GetCircleSize(c.lv, c.player), c.expected, 2e-5f) << c.what;
  }
}

TEST_F(LogicManagerTest, CreationLevelsCoverTheSideRange) {
  LoadSolo();
  struct Case {
    int expansion, high;
    int lo, hi;  // inclusive
  };
  // These ranges start at three times the expansion and end at the larger of start + 2 and highest
  // level - 5. For expansion 1 and highest 11 that is 3 to 6; for expansion 0 the highest level
  // starts to matter at 8, where 8 - 5 = 3 passes 2.
  const Case cases[] = {
      {0, 0, 0, 2}, {0, 5, 0, 2}, {0, 7, 0, 2}, {0, 8, 0, 3}, {0, 12, 0, 7}, {1, 5, 3, 5}, {1, 11, 3, 6},
  };
  for (const Case& c : cases) {
    for (const bool player : {true, false}) {
      // The other side's record is set to something else, so a mix-up shows.
      lm->SideLevel(player) = PlayLevel{0, c.expansion, c.high};
      // By the same rule this record would give 9 to 15, which overlaps none of the wanted ranges.
      lm->SideLevel(!player) = PlayLevel{0, 3, 20};
      std::set<int> seen;
      // Comparing sets catches both a level outside the range and one that never comes up. With at
      // most eight levels to find, 2000 draws leave practically no room for a miss by chance.
      for (int i = 0; i < 2000; ++i) seen.insert(lm->GetCreationLv(player));
      std::set<int> want;
      for (int v = c.lo; v <= c.hi; ++v) want.insert(v);
      EXPECT_EQ(seen, want) << "E " << c.expansion << " H " << c.high << (player ? " player" : " computer");
    }
  }
  // The limits shift by three per expansion: 3 * 3 = 9 up to 8 + 9 = 17, while the computer's
  // untouched record stays at 0 to 8.
  lm->playLevel = PlayLevel{0, 3, 0};
  lm->cpuPlayLevel = PlayLevel{};
  EXPECT_EQ(lm->GetCircleMinLv(true), 9);
  EXPECT_EQ(lm->GetCircleMaxLv(true), 17);
  EXPECT_EQ(lm->GetCircleMinLv(false), 0);
  EXPECT_EQ(lm->GetCircleMaxLv(false), 8);
}

TEST_F(LogicManagerTest, EachLevelScoresItsValue) {
  LoadSolo();
  const int values[] = {1, 2, 2, 4, 6, 9, 14, 21, 33, 52, 80, 124};
  for (int k = 0; k < 12; ++k) {
    // One piece is on the board at a time and is taken off again below, so the side's score is
    // that piece's value alone.
    Circle* c = Piece(k, Parking());
    EXPECT_EQ(lm->GetScore(true), static_cast<float>(values[k])) << "level " << k;
    c->Desponse(false);
  }
}

TEST_F(LogicManagerTest, BoardScoreCountsDroppedPiecesOfTheSide) {
  LoadSolo();
  ASSERT_TRUE(StepUntil([&] { return lm->LastCircle.get() != nullptr; }));  // held, so it does not count
  Piece(2, {-1.8f, 4.0f});
  Piece(2, {-0.6f, 4.0f});
  Piece(5, {1.2f, 4.0f});
  Piece(9, Parking(), false);

  // Two level 2 pieces at 2 each and a level 5 piece at 9 make 13; the computer's level 9 piece is
  // left out.
  EXPECT_EQ(lm->GetScore(true), 13.0f);
  EXPECT_EQ(lm->ScoreText->text, "13");
  EXPECT_EQ(lm->Circle_list_count, (std::map<int, int>{{2, 2}, {5, 1}}));

  EXPECT_EQ(lm->GetScore(false), 52.0f);
  EXPECT_EQ(lm->ScoreText->text, "13") << "the computer's score leaves the label alone";
  // The whole map is compared, so counts left from the player's call above would fail here. The
  // tally is rebuilt per call and belongs to the side asked for last.
  EXPECT_EQ(lm->Circle_list_count, (std::map<int, int>{{9, 1}}));

  lm->ScoreText->text = "stale";
  Step(15);  // the periodic step refreshes the label
  EXPECT_EQ(lm->ScoreText->text, "13");
}

TEST(FormatN0, ThousandsSeparatedTiesToEven) {
  struct Case {
    float value;
    const char* text;
  };
  // Halves go to the even neighbour, so 2.5 gives 2 but 3.5 gives 4, and grouping follows
  // rounding. A negative value that rounds to zero must lose its sign, as -0.4 does. The smallest
  // int, checked after the table, has no positive counterpart in int, so it cannot simply be
  // negated first.
  const Case cases[] = {
      {0.0f, "0"},
      {0.4f, "0"},
      {-0.4f, "0"},
      {2.5f, "2"},
      {3.5f, "4"},
      {999.0f, "999"},
      {1000.0f, "1,000"},
      {1234.5f, "1,234"},
      {1235.5f, "1,236"},
      {100000.0f, "100,000"},
      {1234567.0f, "1,234,567"},
      {-1234.0f, "-1,234"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatN0(c.value), c.text) << c.value;
  // Whole numbers exactly, to the ends of their range.
  EXPECT_EQ(FormatN0(std::numeric_limits<int>::min()), "-2,147,483,648");
}

TEST_F(LogicManagerTest, LowLevelSweepRemovesDroppedPlayerPiecesBelowTheMinimum) {
  LoadSolo();
  struct Case {
    int level;
    bool player, simulated, removed;
  };
  // With one expansion the lowest level is 3, so levels 0 and 2 go and 3 stays. The last two rows
  // are low enough to go but are spared, one as the computer's and one as not yet dropped.
  const Case cases[] = {
      {0, true, true, true},  {2, true, true, true},   {3, true, true, false},
      {5, true, true, false}, {0, false, true, false}, {0, true, false, false},
  };
  std::vector<Circle*> pieces;
  for (const Case& c : cases) {
    Circle* p = Piece(c.level, Parking(static_cast<int>(pieces.size())), c.player);
    // Piece() switches simulation on, so this must come after it; off stands for a piece that is
    // still held.
    p->rb->SetSimulated(c.simulated);
    pieces.push_back(p);
  }
  const int burstsBefore = ActiveBursts();
  lm->playLevel.LvExpansion = 1;
  lm->LowLvDestruction(true);
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    EXPECT_EQ(Active(pieces[i]), !cases[i].removed)
        << "level " << cases[i].level << " player " << cases[i].player << " simulated " << cases[i].simulated;
  }
  EXPECT_EQ(ActiveBursts() - burstsBefore, 2) << "removed with the burst";
}

TEST_F(LogicManagerTest, RemovedCurrentPieceIsReplacedByTheNextPeriodicStep) {
  LoadSolo();
  ASSERT_TRUE(StepUntil([&] { return lm->LastCircle.get() != nullptr && lm->LastCircle->IsMerge; }));
  ASSERT_LT(lm->LastCircle->GetLv(), 3);
  lm->playLevel.LvExpansion = 1;  // leaves the waiting piece below the side's lowest level
  ASSERT_TRUE(StepUntil([&] {
    // Read afresh on each frame, because the core swaps in another piece and the pointer may be
    // null in between.
    const Circle* c = lm->LastCircle.get();
    return c && Active(c) && c->GetLv() >= 3;
  }));
  EXPECT_LE(lm->LastCircle->GetLv(), 5);
  EXPECT_TRUE(lm->interactable());
  EXPECT_EQ(ActivePieces(), 1);
}

TEST_F(LogicManagerTest, GameOverRecordsTheScoreByModeAndHandsOverTheResult) {
  struct Case {
    const char* what;
    bool cpu, streaming;
    const char* key;  // null: nothing recorded
    int versusOvers;
  };
  // The level 4 piece placed below is worth 6, which is the score expected under the key.
  const Case cases[] = {
      {"solo", false, false, "HighScore_N_0_1", 0},
      {"versus", true, false, "HighScore_C_1_1", 1},
      {"auto-play", true, true, nullptr, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoadSolo();
    auto* versus = scene().CreateObject("Versus")->AddComponent<CountingVersus>();
    lm->IsCPU = c.cpu;
    lm->StreamingMode = c.streaming;
    Piece(4, Parking());
    eng::AudioManager::Get().ClearPlayed();
    // A slowed clock shows that ending the match puts the time scale back to 1.
    eng::Time::SetTimeScale(0.5f);
    lm->GameOver(false);
    EXPECT_EQ(eng::Time::timeScale(), 1.0f);
    EXPECT_TRUE(lm->IsEndGame);
    EXPECT_TRUE(lm->playerWins);
    EXPECT_EQ(Played("Lost sound 1"), 1);
    EXPECT_EQ(versus->overs, c.versusOvers);
    // Both keys are read in each case, with -1 marking an absent one, so a score filed under the
    // wrong mode shows. They are deleted because saved values would carry over into the next case.
    for (const char* key : {"HighScore_N_0_1", "HighScore_C_1_1"}) {
      const bool written = c.key && std::string(key) == c.key;
      EXPECT_EQ(eng::Stores::Save().GetFloat(key, -1.0f), written ? 6.0f : -1.0f) << key;
      eng::Stores::Save().DeleteKey(key);
    }
    // Bounds the restart delay from both sides: the old scene is still there after 220 frames and
    // gone within 30 more.
    if (c.streaming) {
      Step(220);  // just under 3 s
      EXPECT_EQ(scene().name(), "NormalGameScene");
      StepUntil([&] { return scene().name() == "StreamingScene"; }, 30);
      EXPECT_EQ(scene().name(), "StreamingScene") << "auto-play starts again";
    }
  }
}

TEST_F(LogicManagerTest, PauseHoldsCreationMergesAndOverflowTime) {
  // LoadSolo() is not used because it runs a frame, and the pause has to be set before the first
  // one.
  eng::Stores::Settings().SetInt("Merge", 1);
  LoadScene("NormalGameScene");
  lm = LogicManager::Instance();
  ASSERT_NE(lm, nullptr);
  lm->IsPause = true;
  Step(30);
  EXPECT_FALSE(lm->LastCircle);
  EXPECT_EQ(ActivePieces(), 0) << "the periodic step creates nothing";
  eng::AudioManager::Get().ClearPlayed();
  lm->Drag();
  lm->Drop();
  EXPECT_TRUE(eng::AudioManager::Get().played().empty()) << "nothing to take or drop";

  // Growing goes on during a pause, otherwise this wait would fail. Level 2 pieces are about 0.70
  // across, so 0.6 apart they touch.
  std::vector<Circle*> pair = Grown({2, 2});
  Circle* inZone = Piece(0, {-1.5f, -2.6f});
  Place(pair[0], {0.0f, 3.0f});
  Place(pair[1], {0.6f, 3.0f});
  Step(60);
  EXPECT_TRUE(Active(pair[0]) && Active(pair[1]));
  EXPECT_EQ(pair[0]->GetLv(), 2);
  EXPECT_EQ(pair[1]->GetLv(), 2);
  EXPECT_EQ(inZone->overTime, 0.0f);
  EXPECT_EQ(lm->playLevel.HighCircle, 0);

  // The pair first touched during the pause, yet has to merge without being moved again.
  lm->IsPause = false;
  EXPECT_TRUE(StepUntil([&] { return lm->playLevel.HighCircle == 3; })) << "the touching pair merges now";
  EXPECT_TRUE(StepUntil([&] { return lm->LastCircle.get() != nullptr; }));
  EXPECT_GT(inZone->overTime, 0.0f);
}

}  // namespace

}  // namespace mergeduel
