// The shop's arithmetic on small fixtures: how prices are drawn (with a scripted draw, so that every retry
// path is reached), how free pieces are counted and how reservations add up.

#include <gtest/gtest.h>

#include <map>
#include <tuple>

#include "game/shop/ShopRules.hpp"

namespace mergeduel {

namespace {

// A draw that answers from a script keyed by (min, max, add), and `fallback` for anything unscripted.
struct ScriptedDraw {
  // The key is the whole (min, max, add) triple, so a level draw (0, 8, 10001) and a count draw
  // (1, 3, 10001) that share an add still get separate answers.
  std::map<std::tuple<int, int, int>, int> answers;
  int fallback = 0;
  PriceDraw fn() const {
    // The returned function keeps a pointer to this object, so the ScriptedDraw has to outlive the
    // calls made through it.
    return [this](int min, int max, int add) {
      const auto it = answers.find({min, max, add});
      return it == answers.end() ? fallback : it->second;
    };
  }
};

struct DrawCase {
  const char* name;
  ShopItemType type;
  // In expansion cases e shifts levels by three apiece: at e = 2 a draw of 7 becomes 13. In
  // size-down cases s does the shifting and 3 * e is the floor: s = 1 turns a draw of 4 into 7,
  // while e = 1 with s = 0 lifts a draw of 1 to 3.
  int e, s, deleteLv;
  std::map<std::tuple<int, int, int>, int> answers;
  PriceList expected;
};

// A retry moves the add by 100, so 20001, 20101, 20201 and 20301 are the four draws of b; if the
// last still equals a, b's part is dropped. Where c equals a alone, the 6 scripted under 3101 is
// bait: a needless retry would put level 6 into the price.
TEST(ShopPriceDraw, FollowsEveryRetryAndRaisesLevelsBelowTheLowest) {
  // Answers are keyed by (min, max, add); unscripted draws give 0.
  // clang-format off
  const DrawCase cases[] = {
      {"expansion: top level twice, then a and b", ShopItemType::Expansion, 0, 0, 0,
       {{{0, 8, 10001}, 3}, {{1, 3, 10001}, 2}, {{0, 8, 20001}, 5}, {{1, 2, 20001}, 1}},
       {{8, 2}, {3, 2}, {5, 1}}},
      {"expansion: b meets a three times, the fourth draw differs", ShopItemType::Expansion, 0, 0, 0,
       {{{0, 8, 10001}, 3}, {{1, 3, 10001}, 1}, {{0, 8, 20001}, 3}, {{0, 8, 20101}, 3}, {{0, 8, 20201}, 3},
        {{0, 8, 20301}, 6}, {{1, 2, 20001}, 1}},
       {{8, 2}, {3, 1}, {6, 1}}},
      {"expansion: all four draws of b give a, so b's part is dropped", ShopItemType::Expansion, 0, 0, 0,
       {{{0, 8, 10001}, 4}, {{1, 3, 10001}, 2}, {{0, 8, 20001}, 4}, {{0, 8, 20101}, 4}, {{0, 8, 20201}, 4},
        {{0, 8, 20301}, 4}, {{1, 2, 20001}, 1}},
       {{8, 2}, {4, 2}}},
      {"expansion at E = 2 draws with its own adds, from level 6 up", ShopItemType::Expansion, 2, 0, 0,
       {{{0, 8, 10003}, 0}, {{1, 3, 10003}, 2}, {{0, 8, 20003}, 7}, {{1, 2, 20003}, 1}},
       {{14, 2}, {6, 2}, {13, 1}}},
      {"size-down: three different levels", ShopItemType::SizeDown, 0, 1, 0,
       {{{0, 8, 1002}, 0}, {{1, 3, 1002}, 2}, {{0, 8, 2002}, 4}, {{1, 2, 2002}, 1}, {{0, 8, 3002}, 7},
        {{1, 3, 3002}, 1}},
       {{3, 2}, {7, 1}, {10, 1}}},
      {"size-down at E = 1, S = 0: levels under 3 are asked at 3, the first count wins", ShopItemType::SizeDown,
       1, 0, 0,
       {{{0, 8, 1001}, 0}, {{1, 3, 1001}, 2}, {{0, 8, 2001}, 1}, {{1, 2, 2001}, 1}, {{0, 8, 3001}, 5},
        {{1, 3, 3001}, 1}},
       {{3, 2}, {5, 1}}},
      {"size-down: c equal to a and b is drawn again until it differs", ShopItemType::SizeDown, 0, 0, 0,
       {{{0, 8, 1001}, 4}, {{1, 3, 1001}, 1}, {{0, 8, 2001}, 4}, {{0, 8, 2101}, 4}, {{0, 8, 2201}, 4},
        {{0, 8, 2301}, 4}, {{1, 2, 2001}, 1}, {{0, 8, 3001}, 4}, {{0, 8, 3101}, 4}, {{0, 8, 3201}, 2},
        {{1, 3, 3001}, 2}},
       {{4, 1}, {2, 2}}},
      {"size-down: c equal to a alone stays, and its level is already asked", ShopItemType::SizeDown, 0, 0, 0,
       {{{0, 8, 1001}, 1}, {{1, 3, 1001}, 2}, {{0, 8, 2001}, 2}, {{1, 2, 2001}, 1}, {{0, 8, 3001}, 1},
        {{0, 8, 3101}, 6}, {{1, 3, 3001}, 1}},
       {{1, 2}, {2, 1}}},
      {"delete: two pieces two levels above its target", ShopItemType::Delete, 1, 0, 4, {}, {{6, 2}}},
      {"delete at the lowest level", ShopItemType::Delete, 0, 0, 0, {}, {{2, 2}}},
  };
  // clang-format on
  for (const DrawCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedDraw d{c.answers, 0};
    EXPECT_EQ(DrawPrice(c.type, c.e, c.s, c.deleteLv, d.fn()), c.expected);
  }
}

TEST(ShopReservations, FreePiecesAndPaymentCountOnlyWhatIsNotReserved) {
  // With one of the three level-2 pieces reserved, two are free, so a price of three fails and a
  // price of two passes.
  const std::map<int, int> census = {{2, 3}, {5, 1}};
  const struct {
    const char* name;
    std::map<int, int> reserved;
    PriceList price;
    bool payable;
  } cases[] = {
      {"enough free pieces", {}, {{2, 3}}, true},
      {"one short after a reservation", {{2, 1}}, {{2, 3}}, false},
      {"exactly the rest after a reservation", {{2, 1}}, {{2, 2}}, true},
      {"every level must be covered", {}, {{2, 1}, {5, 2}}, false},
      {"a level the board has none of", {}, {{3, 1}}, false},
      {"a reservation fallen back to zero", {{2, 0}}, {{2, 3}, {5, 1}}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CanPay(c.price, census, c.reserved), c.payable);
  }
  EXPECT_EQ(FreePieces(census, {{2, 2}}, 2), 1);
  // Nothing of level 7 on the board and one reserved gives 0 - 1 = -1: the result is not clamped
  // at zero.
  EXPECT_EQ(FreePieces(census, {{7, 1}}, 7), -1);
  EXPECT_EQ(FreePieces(census, {}, 9), 0);
}

TEST(ShopReservations, TakingAndReleasingLeavesTheLevelsAtZero) {
  std::map<int, int> reserved;
  const PriceList a = {{8, 2}, {3, 1}};
  const PriceList b = {{3, 2}};
  Reserve(reserved, a, +1);
  Reserve(reserved, b, +1);
  // Both prices ask for level 3, so their counts add up to 1 + 2 = 3; releasing a leaves 2 and
  // releasing b leaves 0.
  EXPECT_EQ(reserved, (std::map<int, int>{{3, 3}, {8, 2}}));
  Reserve(reserved, a, -1);
  Reserve(reserved, b, -1);
  EXPECT_EQ(reserved, (std::map<int, int>{{3, 0}, {8, 0}}));  // kept: the shop still counts it as a change
}

TEST(ShopPrices, AddKeepsTheFirstEntryOfALevel) {
  PriceList p;
  AddPrice(p, 4, 2);
  AddPrice(p, 1, 1);
  // The second offer for level 4 is ignored: it neither sums to 3 nor replaces the count of 2.
  // Entries also stay in the order added, 4 before 1, rather than sorted by level.
  AddPrice(p, 4, 1);
  EXPECT_EQ(p, (PriceList{{4, 2}, {1, 1}}));
}

}  // namespace

}  // namespace mergeduel
