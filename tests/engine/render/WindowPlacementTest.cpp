// A remembered window rectangle goes back onto a display that exists, whatever was stored.

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "engine/render/WindowPlacement.hpp"

namespace {

// SDL_Rect is a plain C struct without a comparison of its own.
bool operator==(const SDL_Rect& a, const SDL_Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

struct Case {
  const char* what;
  SDL_Rect wanted;
  SDL_Rect expected;
};

TEST(WindowPlacementTest, PutsTheRectangleOnTheDisplayItOverlapsMost) {
  // Two displays side by side, the right one smaller and lower.
  const std::vector<SDL_Rect> displays{{0, 0, 1920, 1040}, {1920, 200, 1280, 984}};
  const SDL_Point minimum{180, 380};
  // Overlap area decides the display. For {1800, 100, 400, 800} it is 120 x 800 = 96000 on the
  // first and 280 x 700 = 196000 on the second, so the window moves to the second's corner.
  // Pulling in keeps the size: 1920 + 1280 - 400 gives x 2800. The extreme rows need sums wider
  // than int, since INT_MAX + INT_MAX overflows.
  const Case cases[] = {
      {"fits: unchanged", {100, 20, 500, 1000}, {100, 20, 500, 1000}},
      {"on the second display", {2000, 300, 400, 800}, {2000, 300, 400, 800}},
      {"hangs off the right edge: pulled in", {3000, 300, 400, 800}, {2800, 300, 400, 800}},
      {"mostly on the second: moved wholly onto it", {1800, 100, 400, 800}, {1920, 200, 400, 800}},
      {"display unplugged since: far away, nearest display", {9000, 9000, 400, 800}, {2800, 384, 400, 800}},
      {"negative corner: onto the first", {-5000, -300, 400, 800}, {0, 0, 400, 800}},
      {"larger than the display: shrunk to it", {0, 0, 5000, 5000}, {0, 0, 1920, 1040}},
      {"tiny or negative size: the smallest window", {10, 10, -7, 0}, {10, 10, 180, 380}},
      {"extreme numbers", {INT_MAX, INT_MIN, INT_MAX, INT_MAX}, {1920, 200, 1280, 984}},
      {"extreme corner, normal size", {INT_MIN, INT_MIN, 400, 800}, {0, 0, 400, 800}},
  };
  for (const Case& c : cases) {
    const SDL_Rect got = eng::FitOntoDisplays(c.wanted, displays, minimum);
    EXPECT_TRUE(got == c.expected) << c.what << ": got " << got.x << "," << got.y << " " << got.w << "x" << got.h;
  }
}

TEST(WindowPlacementTest, ADisplaySmallerThanTheSmallestWindowStillHoldsIt) {
  // At 240 high, the display is below the minimum height of 380. The display's size wins over the
  // minimum, so the result fills it exactly.
  const std::vector<SDL_Rect> displays{{0, 0, 320, 240}};
  const SDL_Rect got = eng::FitOntoDisplays({50, 50, 500, 1000}, displays, {180, 380});
  EXPECT_TRUE(got == (SDL_Rect{0, 0, 320, 240}));
}

}  // namespace
