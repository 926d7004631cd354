/*
 * Checks the live chain of cells: the level, count, colours and arrow each one shows, and how its
 * count blinks until the cell is switched off. Each test calls Build, then sets the counts by
 * dropping pieces or by writing Circle_list_count, and steps frames so that the cells refresh
 * themselves.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "ResultsScene.hpp"

namespace mergeduel {

namespace {

using results::kCells;

class RelationshipTest : public results::ResultsFixture {
 protected:
  Relationship& Cell(int k) { return *chain[static_cast<std::size_t>(k)]; }
};

// The nine cells of a chain always cover the nine playable levels 3E to 3E + 8.
TEST_F(RelationshipTest, ChainShowsThePlayableLevelsAndTheirCounts) {
  // With expansion 1 the range is 3 to 11: cells 0 to 2 move up a tier to levels 9, 10 and 11,
  // while cells 3 to 8 keep theirs. Cell 2 is then the top and loses its arrow, and the piece of
  // level 0 is below the range, so no cell counts it.
  struct Case {
    int expansion;
    std::vector<int> tiers;                   // by cell
    int lastCell;                             // the top level: no arrow
    std::vector<std::pair<int, int>> pieces;  // level, count
    std::vector<std::string> amounts;         // by cell
  };
  const Case cases[] = {
      {0, {0, 0, 0, 0, 0, 0, 0, 0, 0}, 8, {{0, 1}, {8, 2}}, {"1", "0", "0", "0", "0", "0", "0", "0", "2"}},
      {1, {1, 1, 1, 0, 0, 0, 0, 0, 0}, 2, {{0, 1}, {9, 2}, {3, 1}}, {"2", "0", "0", "1", "0", "0", "0", "0", "0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("LvExpansion " + std::to_string(c.expansion));
    Build();
    lm->playLevel.LvExpansion = c.expansion;
    for (const auto& [level, count] : c.pieces) Drop(level, count);
    lm->HaveCircleCheck(true);  // the paused controller does not refresh it on its own
    Step(20);                   // past the first refresh
    for (int k = 0; k < kCells; ++k) {
      SCOPED_TRACE("cell " + std::to_string(k));
      const int tier = c.tiers[static_cast<std::size_t>(k)];
      Relationship& cell = Cell(k);
      EXPECT_EQ(cell.AddLv, tier);
      EXPECT_EQ(cell.Level(), k + 9 * tier);
      EXPECT_EQ(cell.ArrowImage->gameObject().activeSelf(), k != c.lastCell);
      EXPECT_EQ(cell.AmountText->text, c.amounts[static_cast<std::size_t>(k)]);
      const eng::Color colour = ui->GetTierColor(tier);
      EXPECT_EQ(cell.CharacterImage->BgImage->color, colour);
      EXPECT_EQ(cell.ArrowImage->color, colour);
      // The count blinks through its alpha, so alpha is set to 1 before the colours are compared.
      EXPECT_EQ(cell.AmountText->color.WithAlpha(1.0f), colour);
      EXPECT_EQ(cell.CharacterImage->Image->sprite, ui->SelectCharacterImages(k, 0, true));
    }
  }
}

TEST_F(RelationshipTest, LiveCellBlinksAndRefreshesUntilSwitchedOffForGood) {
  // With 0 frames the cell goes off and on again before any frame runs, and even that must end the
  // blinking.
  for (const int framesOff : {0, 3}) {
    SCOPED_TRACE("off for " + std::to_string(framesOff) + " frames");
    Build();
    Relationship& cell = Cell(4);
    auto alpha = [&cell] { return cell.AmountText->color.a; };

    std::vector<float> seen;
    for (int f = 0; f < 34; ++f) {
      Step();
      seen.push_back(alpha());
    }
    EXPECT_GE(*std::min_element(seen.begin(), seen.end()), 0.7f - 1e-5f);
    EXPECT_LE(*std::max_element(seen.begin(), seen.end()), 1.0f);
    // Splits the samples at the lowest alpha, so the high value before it and the one after it are
    // checked separately.
    const auto dip = std::min_element(seen.begin(), seen.end());
    EXPECT_LT(*dip, 0.75f);
    EXPECT_GT(*std::max_element(seen.begin(), dip), 0.95f) << "falls from 1";
    EXPECT_GT(*std::max_element(dip, seen.end()), 0.95f) << "and rises back";

    lm->Circle_list_count[4] = 5;
    Step(20);
    EXPECT_EQ(cell.AmountText->text, "5") << "live: it refreshes itself";

    cell.gameObject().SetActive(false);
    Step(framesOff);
    cell.gameObject().SetActive(true);
    // The alpha may have stopped anywhere in the blink, so the test compares with the value found
    // here, not with a fixed one.
    const float frozen = alpha();
    lm->Circle_list_count[4] = 6;
    for (int f = 0; f < 40; ++f) {
      Step();
      ASSERT_EQ(alpha(), frozen) << "frame " << f;
    }
    EXPECT_EQ(cell.AmountText->text, "5") << "no refresh after it was switched off";
  }
}

}  // namespace

}  // namespace mergeduel
