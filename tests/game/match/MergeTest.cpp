#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "MatchFixture.hpp"

namespace mergeduel {

namespace {

using matchtest::MatchFixture;

class MergeTest : public MatchFixture {
 protected:
  // Level 3 pieces are 0.865 across: neighbours placed 0.8 apart touch, 1.6 apart do not.
  static constexpr int kLevel = 3;

  bool AnyGone(const std::vector<Circle*>& pieces) const {
    for (const Circle* c : pieces) {
      if (!Active(c) || c->GetLv() != kLevel) return true;
    }
    return false;
  }
};

TEST_F(MergeTest, TwoMergeDeeperPieceSurvivesThenTheOneFurtherLeft) {
  struct Case {
    const char* what;
    eng::Vec2 first, second;
    int survivor;
  };
  const Case cases[] = {
      {"deeper, though further right", {0.0f, 3.0f}, {0.5f, 3.6f}, 1},
      {"deeper, made first", {0.5f, 3.6f}, {0.0f, 3.0f}, 0},
      {"level: further left", {0.4f, 3.0f}, {-0.4f, 3.0f}, 1},
      {"level: further left, made first", {-0.4f, 3.0f}, {0.4f, 3.0f}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoadSolo(1);
    std::vector<Circle*> p = Grown({kLevel, kLevel});
    const float sizeBefore = p[0]->size;
    const int burstsBefore = ActiveBursts();
    eng::AudioManager::Get().ClearPlayed();
    Place(p[0], c.first);
    Place(p[1], c.second);
    ASSERT_TRUE(StepUntil([&] { return AnyGone(p); }));

    Circle* survivor = p[static_cast<std::size_t>(c.survivor)];
    Circle* other = p[static_cast<std::size_t>(1 - c.survivor)];
    EXPECT_TRUE(Active(survivor));
    EXPECT_EQ(survivor->GetLv(), kLevel + 1);
    EXPECT_EQ(survivor->gameObject().name(), "Circle_4");
    EXPECT_FALSE(Active(other));
    EXPECT_EQ(other->GetLv(), 0) << "reset on its way back to the pool";
    EXPECT_EQ(BoardPieces(), 1);
    EXPECT_EQ(lm->playLevel.HighCircle, kLevel + 1);
    EXPECT_EQ(Played("Pop sound 1"), 1);
    EXPECT_EQ(Played("Powerup upgrade 27"), 1);

    // One burst where the survivor rose (sized from its old size), one where the other piece left.
    std::vector<eng::GameObject*> bursts = lm->effectPool->ActiveInstances("IceP");
    ASSERT_EQ(static_cast<int>(bursts.size()) - burstsBefore, 2);
    int grown = 0;
    for (eng::GameObject* b : bursts) grown += b->transform().localScale().x == sizeBefore + 1.0f;
    EXPECT_EQ(grown, 1);
    Step(80);
    EXPECT_EQ(ActiveBursts(), burstsBefore) << "bursts last a second";
  }
}

TEST_F(MergeTest, ThreeMergeNeedsAChainAndKeepsTheDeepest) {
  struct Case {
    const char* what;
    eng::Vec2 at[3];  // a chain: only the middle piece touches both ends
    int survivor;
  };
  const Case cases[] = {
      {"left end deepest", {{-0.8f, 3.2f}, {0.0f, 3.0f}, {0.8f, 2.9f}}, 0},
      {"middle deepest", {{-0.8f, 3.0f}, {0.0f, 3.2f}, {0.8f, 3.0f}}, 1},
      {"right end deepest", {{-0.8f, 2.9f}, {0.0f, 3.0f}, {0.8f, 3.2f}}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoadSolo(2);
    std::vector<Circle*> p = Grown({kLevel, kLevel, kLevel});
    for (int i = 0; i < 3; ++i) Place(p[static_cast<std::size_t>(i)], c.at[i]);
    ASSERT_TRUE(StepUntil([&] { return AnyGone(p); }));
    Step(10);
    for (int i = 0; i < 3; ++i) {
      const Circle* piece = p[static_cast<std::size_t>(i)];
      if (i == c.survivor) {
        EXPECT_TRUE(Active(piece));
        EXPECT_EQ(piece->GetLv(), kLevel + 1);
      } else {
        EXPECT_FALSE(Active(piece)) << "piece " << i;
      }
    }
    EXPECT_EQ(BoardPieces(), 1);
  }
}

// B sits in A's group when another group takes B away in the same physics step; A then touches C. A's
// group must not count B any more, so A and C, only two, stay as they are. Level 0, the level a piece
// leaving the board is reset to, is where a stale entry would pass for an equal piece.
TEST_F(MergeTest, ThreeMergeNeverCountsAPieceThatLeftInTheSameStep) {
  LoadSolo(2);
  std::vector<Circle*> p = Grown({0, 0, 0, 0, 0});  // 0.465 across: 0.43 apart touch, 0.86 apart do not
  // Pairs new in a step are heard in the order of their objects, so the roles follow the objects' order:
  // D's group (D, E) takes B first, then A meets C.
  std::sort(p.begin(), p.end(),
            [](const Circle* x, const Circle* y) { return x->gameObject().id() < y->gameObject().id(); });
  Circle *d = p[0], *e = p[1], *b = p[2], *a = p[3], *c = p[4];
  Place(b, {0.0f, -30.0f});
  Place(a, {0.43f, -30.0f});
  Place(d, {0.0f, -39.62f});
  Place(e, {-0.43f, -39.62f});
  Step(5);
  for (const Circle* x : p) ASSERT_EQ(x->GetLv(), 0);
  const int burstsBefore = ActiveBursts();

  Place(d, {-0.215f, -29.62f});  // touches B
  Place(e, {-0.645f, -29.62f});  // and stays with D
  Place(c, {0.86f, -30.0f});     // touches A only
  ASSERT_TRUE(StepUntil([&] { return !Active(b); }, 5));
  Step(10);
  EXPECT_TRUE(Active(a));
  EXPECT_TRUE(Active(c));
  EXPECT_EQ(a->GetLv(), 0);
  EXPECT_EQ(c->GetLv(), 0);
  EXPECT_NE(Active(d), Active(e)) << "one of D's group survives";
  EXPECT_EQ((Active(d) ? d : e)->GetLv(), 1);
  EXPECT_EQ(BoardPieces(), 3);
  EXPECT_EQ(ActiveBursts() - burstsBefore, 3) << "one rise, two leaving: no burst where B was";
}

TEST_F(MergeTest, ThreeMergeLeavesAPairAlone) {
  LoadSolo(2);
  std::vector<Circle*> p = Grown({kLevel, kLevel});
  Place(p[0], {-0.4f, 3.0f});
  Place(p[1], {0.4f, 3.1f});
  eng::AudioManager::Get().ClearPlayed();
  Step(60);
  EXPECT_FALSE(AnyGone(p));
  EXPECT_EQ(Played("Pop sound 1"), 0);
}

TEST_F(MergeTest, NonDestroyingMergeRaisesTheDeepestAndWeakensTheOthers) {
  struct Case {
    int before[3];  // interactions left; the chain's right end is the deepest
    bool merges;
    int after[3];
  };
  const Case cases[] = {
      {{3, 3, 3}, true, {2, 2, 3}},
      {{2, 1, 3}, true, {1, 0, 3}},
      {{3, 3, 0}, false, {3, 3, 0}},  // an exhausted piece no longer joins three
      {{0, 3, 3}, false, {0, 3, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.before[0] << c.before[1] << c.before[2]);
    LoadSolo(3);
    std::vector<Circle*> p = Grown({kLevel, kLevel, kLevel});
    for (const Circle* piece : p) ASSERT_EQ(piece->InteractionCount, 3);
    for (int i = 0; i < 3; ++i) p[static_cast<std::size_t>(i)]->InteractionCount = c.before[i];
    const int burstsBefore = ActiveBursts();
    eng::AudioManager::Get().ClearPlayed();
    Place(p[0], {-0.8f, 3.0f});
    Place(p[1], {0.0f, 3.0f});
    Place(p[2], {0.8f, 3.2f});
    EXPECT_EQ(StepUntil([&] { return AnyGone(p); }, 60), c.merges);
    Step(30);

    for (int i = 0; i < 3; ++i) {
      const Circle* piece = p[static_cast<std::size_t>(i)];
      EXPECT_TRUE(Active(piece)) << "piece " << i;
      EXPECT_EQ(piece->GetLv(), c.merges && i == 2 ? kLevel + 1 : kLevel) << "piece " << i;
      EXPECT_EQ(piece->InteractionCount, c.after[i]) << "piece " << i;
    }
    EXPECT_EQ(Played("Pop sound 1"), c.merges ? 1 : 0);
    EXPECT_EQ(ActiveBursts() - burstsBefore, c.merges ? 1 : 0) << "only the rise shows a burst";
  }
}

TEST_F(MergeTest, NonDestroyingPairVanishesOnlyWhenBothAreExhausted) {
  struct Case {
    int first, second;  // interactions left
    bool vanish;
  };
  const Case cases[] = {{0, 0, true}, {0, 3, false}, {3, 0, false}, {1, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first << " and " << c.second << " interactions");
    LoadSolo(3);
    std::vector<Circle*> p = Grown({kLevel, kLevel});
    p[0]->InteractionCount = c.first;
    p[1]->InteractionCount = c.second;
    const int burstsBefore = ActiveBursts();
    eng::AudioManager::Get().ClearPlayed();
    Place(p[0], {-0.4f, 3.0f});
    Place(p[1], {0.4f, 3.1f});
    StepUntil([&] { return AnyGone(p); }, 60);
    if (c.vanish) {
      EXPECT_FALSE(Active(p[0]));
      EXPECT_FALSE(Active(p[1]));
      EXPECT_EQ(ActiveBursts() - burstsBefore, 2);
    } else {
      EXPECT_FALSE(AnyGone(p));
    }
    EXPECT_EQ(Played("Pop sound 1"), 0) << "nothing rises";
    EXPECT_EQ(lm->playLevel.HighCircle, 0);
  }
}

TEST_F(MergeTest, TopLevelPiecesNeverMerge) {
  for (const int merge : {1, 2, 3}) {
    for (const int level : {7, 8}) {  // 7 shows that the same three pieces do merge below the top
      SCOPED_TRACE(testing::Message() << "Merge " << merge << ", level " << level);
      LoadSolo(merge);
      std::vector<Circle*> p = Grown({level, level, level});
      const float s = p[0]->size;
      // Three mutually touching pieces: two on a row and one above between them.
      Place(p[0], {-0.49f * s, 3.0f});
      Place(p[1], {0.49f * s, 3.0f});
      Place(p[2], {0.0f, 3.0f - 0.86f * s});
      eng::AudioManager::Get().ClearPlayed();
      const bool changed = StepUntil(
          [&] {
            for (const Circle* c : p) {
              if (!Active(c) || c->GetLv() != level) return true;
            }
            return false;
          },
          60);
      EXPECT_EQ(changed, level == 7);
      if (level == 8) {
        EXPECT_EQ(Played("Pop sound 1"), 0);
        for (const Circle* c : p) EXPECT_EQ(c->InteractionCount, merge == 3 ? 3 : 10000);
      }
    }
  }
}

}  // namespace

}  // namespace mergeduel
