#include <gtest/gtest.h>

#include "game/match/BoardGeometry.hpp"

namespace mergeduel {

namespace {

struct AimCase {
  float originX;
  float x;
  float scale;
  float expected;
};

class AimTest : public ::testing::TestWithParam<AimCase> {};

// The clamp keeps a piece between its own board's walls, wherever that board stands.
TEST_P(AimTest, KeepsThePieceBetweenItsBoardsWalls) {
  const AimCase& c = GetParam();
  BoardGeometry board;
  board.originX = c.originX;
  EXPECT_FLOAT_EQ(board.AimX(c.x, c.scale), c.expected);
  EXPECT_FLOAT_EQ(board.HangPosition(c.x, c.scale).y, -3.0f - 0.5f * c.scale);
}

INSTANTIATE_TEST_SUITE_P(Cases, AimTest,
                         ::testing::Values(AimCase{0.0f, 0.0f, 1.0f, 0.0f},    // centre
                                           AimCase{0.0f, -9.0f, 1.0f, -2.0f},  // left wall
                                           AimCase{0.0f, 9.0f, 0.5f, 2.25f},   // right wall
                                           AimCase{6.0f, 0.0f, 1.0f, 4.0f},    // a board to the right
                                           AimCase{6.0f, 9.0f, 1.0f, 8.0f},
                                           AimCase{-6.0f, -6.5f, 1.0f, -6.5f},  // inside a board to the left
                                           AimCase{0.0f, 0.0f, 6.0f,
                                                   0.5f}));  // wider than the board: lower bound first

}  // namespace

}  // namespace mergeduel
