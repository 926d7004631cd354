#include <gtest/gtest.h>

#include "engine/core/Assert.hpp"
#include "game/art/UIManager.hpp"
#include "game/versus/Main_AttackActions.hpp"
#include "support/GameFixture.hpp"

namespace mergeduel {

namespace {

class AttackActionsTest : public test::GameFixture {};

// The effect panels refresh their portraits from the art manager every frame; a scene without one is a
// builder's bug, which stops a checked build at the first frame instead of leaving the portraits stale.
TEST_F(AttackActionsTest, WithoutAnArtManagerTheFirstFrameStopsWithTheReason) {
  if (!MERGEDUEL_ASSERTS) GTEST_SKIP() << "MD_ASSERT is off in this build";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  LoadScene([](eng::Scene& s) { s.CreateObject("Main_AttackActions")->AddComponent<Main_AttackActions>(); });
  ASSERT_EQ(UIManager::Instance(), nullptr);
  EXPECT_DEATH(Step(), "the effect panels live in a duel, which has its art manager");
}

}  // namespace

}  // namespace mergeduel
