/*
 * Follows the score board from opening to its final state: rows slide in, row scores and the total
 * count up, the portrait fades in and the button becomes clickable. Most tests build the shared
 * scene, drop pieces, open the board and step frames, reading texts and positions on the way. One
 * runs the real solo scene instead, and the last checks that a score row stops when there is no
 * match.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ResultsScene.hpp"
#include "engine/core/Assert.hpp"
#include "engine/tween/Ease.hpp"
#include "engine/tween/TweenSystem.hpp"

namespace mergeduel {

namespace {

using results::kCells;

// Rows start this far left of their place and slide home.
constexpr eng::Vec2 kOffset{-3000.0f, 0.0f};
constexpr eng::Vec2 kButtonHome{250.0f, -880.0f};

class ScoreBoardTest : public results::ResultsFixture {
 protected:
  // Returns copies, so a list taken before Open keeps the home positions while the rows move.
  std::vector<eng::Vec2> RowPositions() const {
    std::vector<eng::Vec2> out;
    for (eng::RectTransform* r : board->ScoreCharacters) out.push_back(r->anchoredPosition);
    return out;
  }
  const std::string& RowText(int k) const { return rows[static_cast<std::size_t>(k)]->ScoreText->text; }
  eng::RectTransform& ButtonRect() const { return *board->Button; }
};

TEST_F(ScoreBoardTest, EmptyBoardShowsZerosYetSlidesInAndBringsTheButton) {
  Build();
  // Must be read before Open, which shifts the rows at once.
  const std::vector<eng::Vec2> home = RowPositions();
  Open(false);

  EXPECT_EQ(board->ScoreText->text, "0");
  for (int k = 0; k < kCells; ++k) {
    EXPECT_EQ(RowText(k), "0") << "row " << k;
    EXPECT_EQ(RowPositions()[static_cast<std::size_t>(k)], home[static_cast<std::size_t>(k)] + kOffset) << "row " << k;
  }
  // Five times the button's width and height: -2000 and -800.
  EXPECT_EQ(ButtonRect().anchoredPosition, eng::Vec2(-5.0f * 400.0f, -5.0f * 160.0f)) << "far off to the lower left";
  EXPECT_TRUE(button->gameObject().activeSelf());
  EXPECT_FALSE(button->interactable);

  // The first row slides with the tweening library's default ease.
  Step(4);
  // Four frames into a slide of 0.1 s. The eased progress gives the share of the 3000 units
  // already covered, and the check below allows one unit of error.
  const float progress = eng::Evaluate(eng::TweenSystem::Get().defaultEase, 4.0f * kFrame / 0.1f);
  EXPECT_NEAR(RowPositions()[0].x, home[0].x + kOffset.x * (1.0f - progress), 1.0f);

  Step(48);  // 52 frames: just short of 0.7 s
  EXPECT_EQ(RowPositions()[0], home[0]);
  EXPECT_EQ(RowPositions()[8], home[8] + kOffset) << "the last row waits 0.8 s";
  EXPECT_FALSE(button->interactable);
  // Clicking is refused while the button is still on its way.
  EXPECT_FALSE(button->Click());
  Step(1);
  EXPECT_TRUE(button->interactable) << "clickable once it has arrived";
  EXPECT_EQ(ButtonRect().anchoredPosition, kButtonHome);

  // Long enough for the last row to wait, slide in and finish counting.
  Step(200);
  EXPECT_EQ(RowPositions(), home);
  EXPECT_EQ(board->ScoreText->text, "0");
  for (int k = 0; k < kCells; ++k) EXPECT_EQ(RowText(k), "0") << "row " << k;
  ASSERT_NE(board->MasterImage->ShopMasterImage, nullptr);
  EXPECT_TRUE(board->MasterImage->ShopMasterImage->gameObject().activeSelf());
  EXPECT_FLOAT_EQ(board->MasterImage->ShopMasterMaterial->GetFloat(eng::kFadeAmount), board->MasterImage->MinFadeAmount)
      << "the portrait has faded in";

  ASSERT_TRUE(button->Click());
  // The new scene is in place only after the next frame.
  Step();
  EXPECT_EQ(scene().name(), "LobbyScene");
}

TEST_F(ScoreBoardTest, SameSequenceWhateverTheResult) {
  // Plays one full match end and writes each frame as a line of text with the total, every row's
  // text and position, the button and the fade. Comparing the lines finds any difference in timing
  // and prints both versions of the frame.
  auto run = [this](bool isWin) {
    Build();
    Drop(5, 3);
    Drop(2, 2);
    Open(isWin);
    std::vector<std::string> frames;
    for (int f = 0; f < 220; ++f) {
      Step();
      std::string line = board->ScoreText->text;
      for (int k = 0; k < kCells; ++k) {
        const eng::Vec2 p = board->ScoreCharacters[static_cast<std::size_t>(k)]->anchoredPosition;
        line += fmt::format(" {}:{}@{},{}", k, RowText(k), p.x, p.y);
      }
      const eng::Vec2 b = ButtonRect().anchoredPosition;
      line += fmt::format(" button {},{} {} fade {}", b.x, b.y, button->interactable,
                          board->MasterImage->ShopMasterMaterial->GetFloat(eng::kFadeAmount));
      frames.push_back(std::move(line));
    }
    return frames;
  };
  const std::vector<std::string> won = run(true);
  const std::vector<std::string> lost = run(false);
  ASSERT_EQ(won.size(), lost.size());
  for (std::size_t f = 0; f < won.size(); ++f) ASSERT_EQ(won[f], lost[f]) << "frame " << f;
  // Two blank runs would also be equal, so this makes sure something was counted: three pieces of
  // level 5 at 9 points give 27 in row 5.
  EXPECT_NE(won.back().find("5:27@"), std::string::npos) << won.back();
}

// Rows are indexed by character number; with one expansion the row of character 0 is level 9.
TEST_F(ScoreBoardTest, RowsCountThePointsOfTheirLevelAndTheTotalFollows) {
  // In the second case two pieces of level 2 give 4 and one of level 5 gives 9, so the total is
  // 13. In the third, row 0 holds the single level 9 piece worth 52, row 4 still stands for level
  // 4 with 12, and the total is 64.
  struct Case {
    int expansion;
    std::vector<std::pair<int, int>> pieces;  // level, count
    std::map<int, std::string> rowTexts;      // row -> final text; the others keep "0"
    std::map<int, std::string> amounts;       // row -> count shown by its cell
    std::string total;
  };
  const Case cases[] = {
      {0, {{5, 3}}, {{5, "27"}}, {{5, "3"}}, "27"},
      {0, {{2, 2}, {5, 1}}, {{2, "4"}, {5, "9"}}, {{2, "2"}, {5, "1"}}, "13"},
      {1, {{9, 1}, {4, 2}}, {{0, "52"}, {4, "12"}}, {{0, "1"}, {4, "2"}}, "64"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.total);
    Build();
    // Set before the board opens, because it decides which level each row counts.
    lm->playLevel.LvExpansion = c.expansion;
    for (const auto& [level, count] : c.pieces) Drop(level, count);
    Open(false);

    // Collects the different texts seen. A jump straight from "0" to the result would give two, so
    // more than two proves that values in between were shown.
    std::map<int, std::set<std::string>> seen;
    std::set<std::string> totals;
    for (int f = 1; f <= 240; ++f) {
      Step();
      for (const auto& [row, text] : c.rowTexts) seen[row].insert(RowText(row));
      totals.insert(board->ScoreText->text);
      if (f == 112) {
        EXPECT_EQ(board->ScoreText->text, "0") << "the total waits 1.5 s";
      }
    }
    for (int k = 0; k < kCells; ++k) {
      const auto it = c.rowTexts.find(k);
      EXPECT_EQ(RowText(k), it == c.rowTexts.end() ? "0" : it->second) << "row " << k;
      const auto amount = c.amounts.find(k);
      EXPECT_EQ(rows[static_cast<std::size_t>(k)]->Relationship->AmountText->text,
                amount == c.amounts.end() ? "0" : amount->second)
          << "row " << k;
    }
    for (const auto& [row, texts] : seen) EXPECT_GT(texts.size(), 2u) << "row " << row << " counts up";
    EXPECT_EQ(board->ScoreText->text, c.total);
    EXPECT_GT(totals.size(), 2u) << "the total counts up";
  }
}

// Half of 5 is 2.5 and must show 2; half of 7 is 3.5 and must show 4. Both targets are needed:
// rounding halves up would give 3 for the first, and cutting off would give 3 for the second.
TEST_F(ScoreBoardTest, CountersRoundHalfToEven) {
  struct Case {
    bool total;  // the board's total, else the row of level 0 (one point a piece)
    int target;
    const char* atHalfTime;
  };
  for (const Case c : {Case{true, 5, "2"}, Case{true, 7, "4"}, Case{false, 5, "2"}, Case{false, 7, "4"}}) {
    SCOPED_TRACE(fmt::format("{} {}", c.total ? "total" : "row", c.target));
    Build();
    board->gameObject().SetActive(true);
    if (c.total) {
      board->SetScore(static_cast<float>(c.target), 0.0f);
    } else {
      // Replaces the whole census, so the row's score equals the number of pieces at one point
      // each.
      lm->Circle_list_count = {{0, c.target}};
      rows[0]->SetScore(0.0f);
    }
    // One single frame of 0.5 s, since many small steps might not add up to exactly half.
    engine->Frame(0.5f);  // both count for 1 s, linearly: half the target
    EXPECT_EQ(c.total ? board->ScoreText->text : RowText(0), c.atHalfTime);
  }
}

// The solo scene as the game builds it: the end of the match leads to a board that counts the pieces left.
TEST_F(ScoreBoardTest, SoloSceneBoardCountsThePiecesLeft) {
  LoadScene("NormalGameScene");
  // Build did not run here, so the fixture's pointer has to be taken from the loaded scene.
  lm = LogicManager::Instance();
  ASSERT_NE(lm, nullptr);
  lm->IsPause = true;  // no new piece and no merges while the test lays out the board
  for (int i = 0; i < 3; ++i) {
    auto* c = lm->circlePool->Spawn("Circle")->GetComponent<Circle>();
    c->NewCircle(5, true);
    // Places the pieces at x = -1.6, 0 and 1.6, apart from each other.
    c->transform().SetPosition({-1.6f + 1.6f * static_cast<float>(i), 4.0f});
    c->rb->SetSimulated(true);
  }
  Step(30);
  // Looked up before the match ends, while the board may still be switched off, so inactive
  // objects are included.
  auto* solo = scene().FindObjectOfType<Main_ScoreBoard>(true);
  ASSERT_NE(solo, nullptr);
  lm->GameOver(true);
  ASSERT_TRUE(solo->gameObject().activeInHierarchy());
  Step(240);
  EXPECT_EQ(solo->ScoreText->text, "27");
  // Without an expansion, row number and level are the same.
  const std::size_t rowOfLevel5 = 5;
  auto* row = solo->ScoreCharacters[rowOfLevel5]->GetComponent<FinalScoreCharacter>();
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->ScoreText->text, "27");
  EXPECT_EQ(row->Relationship->AmountText->text, "3");
  EXPECT_TRUE(solo->Button->GetComponent<eng::Button>()->interactable);
}

// A score row exists only on a match's score board: counting one up where there is no match is a builder's
// bug, which stops a checked build instead of leaving the row blank.
class ScoreRowTest : public test::GameFixture {};

TEST_F(ScoreRowTest, OutsideAMatchCountingUpStopsWithTheReason) {
  // With the assertion compiled out the process would not die, and the death test would fail for
  // the wrong reason.
  if (!MERGEDUEL_ASSERTS) GTEST_SKIP() << "MD_ASSERT is off in this build";
  // This style runs the test program again for the child process instead of only forking it, so
  // the scene below is built there too.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  FinalScoreCharacter* row = nullptr;
  LoadScene([&](eng::Scene& s) {
    eng::GameObject* g = s.CreateObject("FinalScoreCharacter");
    row = g->AddComponent<FinalScoreCharacter>();
    // The row gets its cell, so the missing match is what stops it; the expected message confirms
    // that.
    row->Relationship = g->AddComponent<Relationship>();
  });
  ASSERT_EQ(LogicManager::Instance(), nullptr);
  EXPECT_DEATH(row->SetScore(0.0f), "a score row counts up only on a match's score board");
}

}  // namespace

}  // namespace mergeduel
