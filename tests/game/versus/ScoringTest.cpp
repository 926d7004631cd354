// Versus scoring: combo multipliers, booked points and the 55 % defence rule; the difficulty table.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VersusFixture.hpp"
#include "engine/ui/FloatingNumbers.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "game/versus/AutoLevel.hpp"
#include "game/versus/ComboClass.hpp"
#include "game/versus/Exp_Gauge.hpp"
#include "game/versus/ScoreBoard.hpp"

namespace mergeduel {

namespace {

// The bonus grows as n(n-1)/2 with the chain length n: 1 for two merges, 3 for three, 45 for ten.
// Lengths 0 and 1 both leave the points unchanged.
TEST(ComboClassTest, MultiplierAndBonusByChainLength) {
  struct Case {
    float combo, multiplier, add;
  };
  for (const Case& c : {Case{0, 1.0f, 0}, Case{1, 1.0f, 0}, Case{2, 1.48f, 1}, Case{3, 2.14f, 3}, Case{4, 3.05f, 6},
                        Case{10, 17.39f, 45}}) {
    ComboClass chain;
    chain.Combo = c.combo;
    // Starting at -1 proves that the bonus is written even when it is 0.
    float add = -1.0f;
    EXPECT_FLOAT_EQ(chain.GetScoreMultiplier(add), c.multiplier) << c.combo;
    EXPECT_EQ(add, c.add) << c.combo;
  }
}

// Two merges of worth 3 bring Combo to 2. Nineteen ticks leave it untouched, and the twentieth
// drops it straight to 0 rather than counting it down.
TEST(ComboClassTest, AChainEndsOnItsTwentiethTickWithoutAMerge) {
  ComboClass chain;
  EXPECT_FALSE(chain.SetCombo(0.0f)) << "a merge worth nothing does not extend the chain";
  EXPECT_TRUE(chain.SetCombo(3.0f));
  EXPECT_TRUE(chain.SetCombo(3.0f));
  for (int tick = 1; tick < 20; ++tick) chain.SunComboTime();
  EXPECT_EQ(chain.Combo, 2.0f);
  chain.SunComboTime();
  EXPECT_EQ(chain.Combo, 0.0f);
}

TEST(AutoLevelTest, DifficultyTable) {
  struct Case {
    int number;
    const char* label;
    int ea;
    float time;
    int handicap;
  };
  // Numbers outside 1 to 4 fall back to the "Null" row, yet CpuDifficulty keeps the number as
  // given. The time limits derive from the base time: Easy's 0.5 gives about 0.167 to 0.65.
  for (const Case& c : {Case{1, "Easy", 2, 0.5f, 2}, Case{2, "Normal", 2, 0.4f, 1}, Case{3, "Hard", 3, 0.3f, 0},
                        Case{4, "Lunatic", 4, 0.2f, 0}, Case{0, "Null", 2, 0.7f, 0}, Case{7, "Null", 2, 0.7f, 0}}) {
    AutoLevel level;
    level.SetCpuDifficulty(c.number);
    EXPECT_EQ(level.CpuDifficulty, c.number);
    EXPECT_EQ(level.CpuDifficultyEA, c.ea) << c.number;
    EXPECT_FLOAT_EQ(level.CpuDifficultyTime, c.time) << c.number;
    EXPECT_FLOAT_EQ(level.GetMinTime(), c.time / 3.0f);
    EXPECT_FLOAT_EQ(level.GetMaxTime(), c.time * 1.3f);
    EXPECT_EQ(AutoLevel::GetLabal(c.number), c.label);
    Penalty p;
    // From a zero start, the ceiling after the call is the handicap itself.
    p.Ceiling = 0;
    AutoLevel::SetPenalty(p, c.number);
    EXPECT_EQ(p.Ceiling, c.handicap) << c.number;
  }
}

class ScoringTest : public versustest::VersusFixture {};

TEST_F(ScoringTest, ChainedMergesBookMultipliedPointsAndShowTheComboFromTheSecond) {
  LoadVersus();
  const float before = cpu->Score;
  // The combo numbers on show over the player's board after each merge: the chain's latest alone.
  std::vector<std::vector<std::string>> shown;
  for (float worth : {3.0f, 3.0f, 3.0f, 3.0f}) {
    cpu->SetScore(nullptr, worth, true);
    std::vector<std::string> now;
    for (eng::FloatingNumber* n : scene().FindObjectsOfType<eng::FloatingNumber>()) {
      // Only numbers anchored to the player's combo text count; other floating numbers in the
      // scene are skipped.
      if (n->anchor.get() == cpu->PlayerComboText) now.push_back(n->GetComponent<eng::Text>()->text);
    }
    shown.push_back(now);
  }
  std::vector<double> points;
  for (const auto& l : Events("combo")) {
    if (l.Bool("player")) points.push_back(l.Num("points"));
  }
  EXPECT_EQ(points, (std::vector<double>{3, 5, 9, 15}));
  EXPECT_EQ(cpu->Score - before, 32.0f);
  EXPECT_EQ(shown, (std::vector<std::vector<std::string>>{{}, {"Combo 2"}, {"Combo 3"}, {"Combo 4"}}));

  // Twenty ticks run the chain out, and clearing the trace leaves only the computer's merges to
  // read. Worth 10 shows the rounding: 15.8 books 16, while 36.5 is a tie and goes to the even 36.
  for (int i = 0; i < 20; ++i) cpu->SunComboTime();
  lines.clear();
  for (float worth : {10.0f, 10.0f, 10.0f, 10.0f}) cpu->SetScore(nullptr, worth, false);
  points.clear();
  for (const auto& l : Events("combo")) points.push_back(l.Num("points"));
  EXPECT_EQ(points, (std::vector<double>{10, 16, 24, 36}));
}

// The shares are 4.95, 5.5 and 11, giving 5, 6 and 11. The defence is set through the board but
// read from the manager, so this also covers the link between the two.
TEST_F(ScoringTest, DefenceRisesToFiftyFivePercentOfTheAttackTiesToEven) {
  LoadVersus();
  struct Case {
    float attack, defence;
  };
  for (const Case& c : {Case{9, 5}, Case{10, 6}, Case{20, 11}}) {
    float score = 0.0f;
    ScoreBoard& board = *cpu->ScoreBoard_Player;
    // Defence never falls in UpdateScore, so each row starts from 0 to be independent of the row
    // before.
    board.SetDScore(0.0f);
    cpu->UpdateScore(score, board, c.attack);
    EXPECT_EQ(cpu->DScore, c.defence) << c.attack;
    EXPECT_EQ(board.D_ScoreText->text, std::to_string(static_cast<int>(c.defence)));
  }
  // Above the share the defence keeps what it has.
  cpu->ScoreBoard_Player->SetDScore(50.0f);
  float score = 0.0f;
  // The share of 10 would be 6, below the 50 already held, so only the attack text changes.
  cpu->UpdateScore(score, *cpu->ScoreBoard_Player, 10.0f);
  EXPECT_EQ(cpu->DScore, 50.0f);
  EXPECT_EQ(cpu->ScoreBoard_Player->A_ScoreText->text, "10");
}

TEST_F(ScoringTest, ScoreBoardsWriteTheirOwnSidesDefence) {
  LoadVersus();
  cpu->ScoreBoard_CPU->SetDScore(1234.0f);
  EXPECT_EQ(cpu->DScore_CPU, 1234.0f);
  EXPECT_EQ(cpu->ScoreBoard_CPU->D_ScoreText->text, "1,234");
  // The player's defence must not take the value written through the computer's board.
  EXPECT_NE(cpu->DScore, 1234.0f);
}

}  // namespace

namespace {

// The gauge finds its bar on its own object by the time the step ends, so the image is added and
// the label assigned before stepping. From 30 of 120, taking 10 leaves 20 and returns false;
// taking 50 more would go below zero, so the value stops at 0 and the call returns true.
TEST_F(ScoringTest, TheGaugeShowsItsShareAndEmptiesAtZero) {
  LoadVersus();
  eng::GameObject* g = scene().CreateObject("Gauge");
  auto* bar = g->AddComponent<eng::Image>();
  eng::Text* label = scene().CreateObject("GaugeText")->AddComponent<eng::Text>();
  auto* gauge = g->AddComponent<Exp_Gauge>();
  gauge->GaugeText = label;
  Step();
  EXPECT_EQ(gauge->Bar, bar) << "it takes the image on its own object";
  gauge->SetExpGauge(30.0, 120.0);
  EXPECT_FLOAT_EQ(bar->fillAmount, 0.25f);
  EXPECT_EQ(label->text, "25.00%");
  EXPECT_FALSE(gauge->SubExpGauge(10.0));
  EXPECT_TRUE(gauge->SubExpGauge(50.0));
  EXPECT_EQ(gauge->CurrentValue, 0.0);
  EXPECT_EQ(label->text, "0.00%");
}

}  // namespace

}  // namespace mergeduel
