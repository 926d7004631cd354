/*
 * Follows a single piece through its life: creation from the settings, growth, waiting, being held
 * and dropped, spinning, leveling up and leaving the board. Most tests load a solo match, place a
 * piece at a chosen spot and step frames, because growth, tint, spin and the size check are
 * applied as frames pass. Settings are written before the piece that should take them is made.
 * Sounds, bursts and gold are counted as differences or after clearing, since they add up within a
 * test. The last test works without a match, where the same calls must stop the program.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "MatchFixture.hpp"
#include "engine/core/Assert.hpp"
#include "engine/core/Time.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "game/art/UIManager.hpp"
#include "game/match/Circle_Col_Ea.hpp"
#include "game/match/Circle_Col_Ea_Nodestroy.hpp"
#include "game/shell/GameModeManager.hpp"

namespace mergeduel {

namespace {

using matchtest::MatchFixture;

class CircleTest : public MatchFixture {};

TEST_F(CircleTest, FullLevelSplitsIntoLvAndTier) {
  LoadSolo();
  struct Case {
    int full, lv, tier;
  };
  // Nine levels make one tier, so 17 is 1 * 9 + 8: Lv 8 in tier 1. The cases sit on both sides of
  // each step between tiers.
  for (const Case c : {Case{0, 0, 0}, Case{8, 8, 0}, Case{9, 0, 1}, Case{17, 8, 1}, Case{18, 0, 2}}) {
    Circle* made = Piece(c.full, Parking());
    EXPECT_EQ(made->Lv, c.lv) << c.full;
    EXPECT_EQ(made->Tier, c.tier) << c.full;
    EXPECT_EQ(made->GetLv(), c.full);
    EXPECT_EQ(made->gameObject().name(), "Circle_" + std::to_string(c.full));
    made->Desponse(false);

    // The second way to the same result: a piece that already exists at level 0 must have its
    // split and its object name rewritten.
    Circle* set = Piece(0, Parking());
    set->SetLv(c.full);
    EXPECT_EQ(set->Lv, c.lv);
    EXPECT_EQ(set->Tier, c.tier);
    EXPECT_EQ(set->gameObject().name(), "Circle_" + std::to_string(c.full));
    set->Desponse(false);
  }
}

TEST_F(CircleTest, MergeSettingPicksTheMergeComponent) {
  LoadSolo();
  struct Case {
    int merge;
    bool nonDestroying;
    int mergeEa, interactions;
  };
  // Settings 1 and 2 use the destroying component with a mergeEa of 2 or 3. Setting 3 uses the
  // other component and allows three interactions. Values outside 1 to 3 behave like 1.
  const Case cases[] = {{1, false, 2, 10000}, {2, false, 3, 10000}, {3, true, 3, 3},
                        {0, false, 2, 10000}, {7, false, 2, 10000}, {-1, false, 2, 10000}};
  for (const Case& c : cases) {
    eng::Stores::Settings().SetInt("Merge", c.merge);
    Circle* p = Piece(2, Parking());
    auto* ea = p->GetComponent<Circle_Col_Ea>();
    auto* nodestroy = p->GetComponent<Circle_Col_Ea_Nodestroy>();
    // Exactly one of the two components may be enabled; with both active, a contact would be
    // handled twice.
    EXPECT_EQ(ea->enabled(), !c.nonDestroying) << "Merge " << c.merge;
    EXPECT_EQ(nodestroy->enabled(), c.nonDestroying) << "Merge " << c.merge;
    EXPECT_EQ(c.nonDestroying ? nodestroy->mergeEa : ea->mergeEa, c.mergeEa) << "Merge " << c.merge;
    EXPECT_EQ(p->InteractionCount, c.interactions) << "Merge " << c.merge;
    p->Desponse(false);
  }
}

TEST_F(CircleTest, BodyTakesFrictionBounceAndWeightSettings) {
  LoadSolo();
  eng::Stores::Settings().SetFloat("Friction", 0.3f);
  eng::Stores::Settings().SetFloat("Bounce", 0.2f);
  Circle* first = Piece(1, Parking());
  const auto& material = first->rb->sharedMaterial();
  ASSERT_NE(material, nullptr);
  EXPECT_EQ(material->friction, 0.3f);
  EXPECT_EQ(material->bounciness, 0.2f);
  EXPECT_EQ(material->name, "NewMaterial");
  first->Desponse(false);

  struct Case {
    float weight;
    float factor;  // times size² × 10
    bool timesSize;
  };
  // The factor is 1 + 100 * weight, and above 0.8 the mass is multiplied by the size once more.
  // For a size of 2, weight 0.5 gives 51 * 4 * 10 = 2040, and weight 0.81 gives 82 * 4 * 10 * 2 =
  // 6560.
  for (const Case c :
       {Case{0.0f, 1.0f, false}, Case{0.5f, 51.0f, false}, Case{0.8f, 81.0f, false}, Case{0.81f, 82.0f, true}}) {
    eng::Stores::Settings().SetFloat("Weight", c.weight);
    Circle* p = Piece(3, Parking());
    const float s = p->size;
    const float expected = c.factor * s * s * 10.0f * (c.timesSize ? s : 1.0f);
    // The tolerance scales with the expected mass, because float rounding grows with the value.
    EXPECT_NEAR(p->rb->mass(), expected, expected * 1e-5f) << "Weight " << c.weight;
    p->Desponse(false);
  }
}

TEST_F(CircleTest, GrowthPopsFromNothingAndFreesThePieceAfterAFiftiethOfASecond) {
  LoadSolo();
  Circle* p = Piece(3, Parking());
  // The scale is zero before the first frame, while size already holds the final value. IsMerge
  // stays false until the growth is done.
  EXPECT_EQ(p->transform().localScale(), eng::Vec2(0.0f, 0.0f));
  EXPECT_FALSE(p->IsMerge);
  Step();
  EXPECT_GT(p->transform().localScale().x, 0.0f);
  EXPECT_LT(p->transform().localScale().x, p->size);
  Step(2);  // 0.04 s
  EXPECT_FALSE(p->IsMerge);
  Step();  // past 0.05 s
  EXPECT_TRUE(p->IsMerge);
  EXPECT_EQ(p->transform().localScale(), eng::Vec2(p->size, p->size));

  // A level-up starts again from nothing.
  p->Lvup(false);
  EXPECT_EQ(p->transform().localScale(), eng::Vec2(0.0f, 0.0f));
  // The size of level 4 applies at once, although the visible scale has just gone back to zero.
  EXPECT_EQ(p->size, lm->GetCircleSize(4, true));
}

TEST_F(CircleTest, PieceLeftUnsimulatedLeavesTheBoardUnlessItIsTheCurrentOne) {
  LoadSolo();
  // The waiting piece is unsimulated as well, so it has to exist here to show that being the
  // current one is what spares it.
  ASSERT_TRUE(StepUntil([&] { return lm->LastCircle.get() != nullptr; }));
  Circle* current = lm->LastCircle.get();
  Circle* stray = Piece(2, Parking());
  stray->rb->SetSimulated(false);
  const int burstsBefore = ActiveBursts();
  Step();
  EXPECT_FALSE(Active(stray));
  EXPECT_EQ(ActiveBursts(), burstsBefore) << "removed without the burst";
  EXPECT_TRUE(Active(current));
}

TEST_F(CircleTest, SizeCheckFollowsTheSideRecord) {
  LoadSolo();
  std::vector<Circle*> p = Grown({3, 3});
  // The side's record changes behind the piece's back; the next frame has to notice that the
  // stored size no longer fits.
  lm->playLevel.SizeDownUpgrade = 1;
  Step();
  EXPECT_EQ(p[0]->size, lm->GetCircleSize(3, true));
  EXPECT_FALSE(p[0]->IsMerge) << "grows again to the new size";
  ASSERT_TRUE(StepUntil([&] { return p[0]->IsMerge; }));
  EXPECT_EQ(p[0]->transform().localScale().x, p[0]->size);

  const int burstsBefore = ActiveBursts();
  // Both pieces are level 3, below the new lowest level, so each leaves with a burst of its own.
  lm->playLevel.LvExpansion = 2;  // lowest level 6
  Step();
  EXPECT_FALSE(Active(p[0]));
  EXPECT_FALSE(Active(p[1]));
  EXPECT_EQ(ActiveBursts() - burstsBefore, 2);
}

TEST_F(CircleTest, CurrentPieceIsTakenOnlyWhenGrownAndDroppedOnlyWhenHeld) {
  LoadSolo();
  ASSERT_TRUE(StepUntil([&] { return lm->LastCircle.get() != nullptr; }));
  Circle* c = lm->LastCircle.get();
  EXPECT_TRUE(lm->interactable());
  EXPECT_FALSE(c->rb->simulated());
  // Y grows downward, so a smaller y is higher up. A piece of size 1 hangs at -3.5, its lower edge
  // touching the drop line at -3.
  EXPECT_EQ(c->transform().position(), eng::Vec2(0.0f, -0.5f * c->size - 3.0f)) << "hangs above the drop line";
  eng::AudioManager::Get().ClearPlayed();

  ASSERT_FALSE(c->IsSetup);
  lm->Drag();
  EXPECT_FALSE(c->IsDrag) << "still growing";
  EXPECT_EQ(Played("8 Bit click sound 1"), 0);

  ASSERT_TRUE(StepUntil([&] { return c->IsSetup; }));
  // The piece is grown but was never picked up, so the drop must change nothing: no sound, no
  // physics, and the board still accepts input.
  lm->Drop();
  EXPECT_FALSE(c->rb->simulated()) << "not held, nothing to drop";
  EXPECT_TRUE(lm->interactable());
  EXPECT_EQ(Played("Notification sound 16"), 0);

  lm->Drag();
  EXPECT_TRUE(c->IsDrag);
  EXPECT_EQ(Played("8 Bit click sound 1"), 1);
  Step(5);
  // The walls stand at 2.5 on either side and the piece's edge may not pass them, so a piece of
  // scale 1 keeps its centre between -2 and 2.
  const float s = c->transform().localScale().x;
  const eng::Vec2 held = c->transform().position();
  EXPECT_GE(held.x, 0.5f * s - 2.5f);
  EXPECT_LE(held.x, 2.5f - 0.5f * s);
  EXPECT_FLOAT_EQ(held.y, -0.5f * s - 3.0f);
  EXPECT_EQ(lm->LastCircle.get(), c);

  lm->Drop();
  EXPECT_FALSE(c->IsDrag);
  EXPECT_TRUE(c->rb->simulated());
  // Pushed once as a force over one step (not as an impulse), on top of gravity.
  const float mass = c->rb->mass();
  // Looks at the first frame with any movement, since later physics steps would add more gravity
  // to the speed.
  ASSERT_TRUE(StepUntil([&] { return c->rb->velocity().y != 0.0f; }, 3));
  const float expectedSpeed = (GameModeManager::Instance()->DropRate / mass + 9.8f) * eng::Time::fixedDeltaTime();
  EXPECT_NEAR(c->rb->velocity().y, expectedSpeed, expectedSpeed * 1e-3f);
  // Input stays closed from the drop until the next waiting piece appears, which is why the second
  // Drag and Drop make no sound.
  EXPECT_FALSE(lm->interactable());
  EXPECT_EQ(Played("Notification sound 16"), 1);
  lm->Drag();
  lm->Drop();
  EXPECT_EQ(Played("8 Bit click sound 1"), 1) << "a dropped piece is not taken again";
  EXPECT_EQ(Played("Notification sound 16"), 1);

  ASSERT_TRUE(StepUntil([&] { return lm->LastCircle.get() != nullptr && lm->LastCircle.get() != c; }));
  EXPECT_TRUE(Active(c));
  EXPECT_GT(c->transform().position().y, held.y) << "falls into the container";
  EXPECT_TRUE(lm->interactable());
}

TEST_F(CircleTest, TintFollowsInteractionsAndAttackPiecesAreHalfSeen) {
  LoadSolo();
  const auto& tints = UIManager::Instance()->CircleColor;
  ASSERT_GE(tints.size(), 3u);
  struct Case {
    int interactions;
    bool noScore;
    eng::Color color;
  };
  // Three or more interactions leave the piece white, which covers the 10000 of the destroying
  // merge modes. Below that the index is 2 minus the count, held at the last of the three tints: 1
  // gives tints[1], and -2 gives tints[2]. NoScore changes only the alpha, for tinted and white
  // pieces alike.
  const Case cases[] = {
      {3, false, eng::Color::White()},
      {10000, false, eng::Color::White()},
      {2, false, tints[0]},
      {1, false, tints[1]},
      {0, false, tints[2]},
      {-2, false, tints[2]},
      {2, true, tints[0].ToColor().WithAlpha(0.5f)},
      {3, true, eng::Color::White().WithAlpha(0.5f)},
  };
  Circle* p = Piece(2, Parking());
  for (const Case& c : cases) {
    p->InteractionCount = c.interactions;
    p->NoScore = c.noScore;
    Step();
    EXPECT_EQ(p->spriteRenderer->color, c.color) << c.interactions << " interactions, noScore " << c.noScore;
  }
}

TEST_F(CircleTest, SpinIsClampedDecaysAndStopsBelowTwo) {
  LoadSolo();
  Circle* p = Piece(2, Parking());
  // Waits until the piece has finished growing, so that only the spin is at work in the measured
  // frame.
  ASSERT_TRUE(StepUntil([&] { return p->IsMerge; }));
  const float before = p->spriteRenderer->transform().localRotation();

  p->accumulatedForce = 5000.0f;
  Step();
  // In a frame the piece turns by half its force times the frame time, and loses the same amount
  // of force. At the limit of 1000 that is 500 per second.
  const float turn = kFrame * 0.5f * 1000.0f;
  EXPECT_NEAR(p->accumulatedForce, 1000.0f - turn, 1e-3f) << "clamped to 1000, then spent";
  EXPECT_NEAR(std::fabs(p->spriteRenderer->transform().localRotation() - before), turn, 1e-3f);

  // A loss in proportion to the force would never quite reach zero, so a force smaller than 2 in
  // either direction is cut to nothing.
  p->accumulatedForce = -1.9f;
  Step();
  EXPECT_EQ(p->accumulatedForce, 0.0f);
}

TEST_F(CircleTest, ImpactsSpinOnlyOnceArmedASecondAfterTheFirstContact) {
  LoadSolo();
  Circle* p = Piece(2, {1.0f, 3.0f});
  p->rb->SetGravityScale(1.0f);
  // Waits for the fall first: the piece starts at rest, so the check for a standstill below would
  // otherwise pass before it had moved.
  ASSERT_TRUE(StepUntil([&] { return p->rb->velocity().y > 1.0f; }));
  ASSERT_TRUE(StepUntil([&] { return std::fabs(p->rb->velocity().y) < 0.01f; }));  // on the floor
  EXPECT_EQ(p->accumulatedForce, 0.0f) << "the first contact only arms the spin";
  // Lets more than the one second of arming go by before the piece is lifted for a second fall.
  Step(80);
  Place(p, {1.0f, 3.0f});
  ASSERT_TRUE(StepUntil([&] { return p->accumulatedForce != 0.0f; }));
  EXPECT_LT(p->accumulatedForce, -10.0f) << "the floor meets the falling piece from below";
}

TEST_F(CircleTest, LevelUpStopsAtTheTopAndPaysGoldOnlyToThePlayer) {
  LoadSolo();
  struct Case {
    bool player;
    int from, to;
    bool gold;
  };
  // Gold comes only with the step from 7 to 8, the top level, and only on the player's side. A
  // piece already at the top stays there and pays nothing, so repeated calls cannot earn more.
  for (const Case c : {Case{true, 6, 7, false}, Case{true, 7, 8, true}, Case{false, 7, 8, false},
                       Case{true, 8, 8, false}, Case{false, 8, 8, false}}) {
    SCOPED_TRACE(testing::Message() << (c.player ? "player" : "computer") << " from " << c.from);
    eng::AudioManager::Get().ClearPlayed();
    // Taken anew for each case, because the store keeps the gold won by earlier ones.
    const int goldBefore = eng::Stores::Save().GetInt("Gold", 0);
    Circle* p = Piece(c.from, Parking(), c.player);
    p->Lvup(false);
    EXPECT_EQ(p->GetLv(), c.to);
    const int gained = eng::Stores::Save().GetInt("Gold", 0) - goldBefore;
    if (c.gold) {
      EXPECT_GE(gained, 1);
      EXPECT_LE(gained, 3);
    } else {
      EXPECT_EQ(gained, 0);
    }
    // The condition groups as (level changed and player) ? 1 : 0, so the computer's level-ups are
    // silent.
    EXPECT_EQ(Played("Pop sound 1"), c.to != c.from && c.player ? 1 : 0);
    EXPECT_FALSE(p->NoScore);
    p->Desponse(false);
  }
}

}  // namespace

// A piece exists only on a match's board: leveling up or checking its size anywhere else is a bug, which
// stops a checked build instead of leaving the piece as it was.
TEST_F(CircleTest, OutsideAMatchLevelUpAndSizeCheckStopWithTheirReason) {
  if (!MERGEDUEL_ASSERTS) GTEST_SKIP() << "MD_ASSERT is off in this build";
  // In this style the death test's child process runs the test binary again from the start instead
  // of continuing from a fork, which suits a program that may have threads running.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    void (*call)(Circle&);
    const char* reason;
  };
  const Case cases[] = {
      {[](Circle& c) { c.Lvup(false); }, "a piece levels up only in a match scene"},
      {[](Circle& c) { c.SizeCheck(); }, "a piece checks its size only in a match scene"},
  };
  for (const Case& k : cases) {
    Circle* loose = nullptr;
    // Each case loads its own scene, and the piece belongs to it, so the pointer is fetched again
    // every time.
    LoadScene([&](eng::Scene& s) { loose = s.CreateObject("Circle")->AddComponent<Circle>(); });
    Step();
    // The assertions depend on there being no match, so one left over from an earlier scene would
    // make the death checks meaningless.
    ASSERT_EQ(LogicManager::Instance(), nullptr);
    // The call runs in a child process, so its end does not stop the test. The reason is matched
    // against what the child wrote to its error output.
    EXPECT_DEATH(k.call(*loose), k.reason);
  }
}

}  // namespace mergeduel
