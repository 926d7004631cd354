#include <gtest/gtest.h>

#include "engine/core/Assert.hpp"

namespace {

// A broken invariant stops the program there and then, saying what failed, why it should have held and where.
TEST(AssertDeathTest, ABrokenInvariantStopsWithItsConditionReasonAndPlace) {
  if (!MERGEDUEL_ASSERTS) GTEST_SKIP() << "MD_ASSERT is off in this build";
  const int pieces = 2;
  EXPECT_DEATH(MD_ASSERT(pieces == 3, "a merge takes three pieces"),
               "AssertTest\\.cpp:[0-9]+: MD_ASSERT\\(pieces == 3\\) failed: a merge takes three pieces");
}

// A holding invariant costs one evaluation where the checks are on and none where they are off.
TEST(AssertTest, AHoldingInvariantGoesOnAndIsEvaluatedOnlyWhereChecksAreOn) {
  int evaluations = 0;
  MD_ASSERT((++evaluations, true), "it holds");
  EXPECT_EQ(evaluations, MERGEDUEL_ASSERTS ? 1 : 0);
}

}  // namespace
