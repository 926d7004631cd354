#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

#include "game/art/CharacterArt.hpp"

namespace mergeduel {

namespace {

using mergeduel::ArtPicture;
using mergeduel::CharacterPictures;
using mergeduel::DrawCharacter;
using mergeduel::kCharacterCount;
using mergeduel::kPictureSize;
using mergeduel::kVariantCount;
using mergeduel::PictureKey;

constexpr int kThumb = 24;

int Channel(std::uint32_t argb, int shift) { return static_cast<int>((argb >> shift) & 0xFFu); }
int Alpha(const ArtPicture& p, int x, int y) { return Channel(p.argb[static_cast<std::size_t>(y * p.width + x)], 24); }
const ArtPicture& Picture(int character, int variant) {
  return CharacterPictures()[static_cast<std::size_t>(character * kVariantCount + variant)];
}

// The picture box-filtered down to 24 x 24 premultiplied RGB, roughly what a player sees of a small piece.
using Thumbnail = std::array<std::array<double, 3>, kThumb * kThumb>;
Thumbnail Shrink(const ArtPicture& p) {
  Thumbnail t{};
  const double cell = static_cast<double>(p.width) / kThumb;
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      auto& c = t[static_cast<std::size_t>(static_cast<int>(y / cell) * kThumb + static_cast<int>(x / cell))];
      const std::uint32_t v = p.argb[static_cast<std::size_t>(y * p.width + x)];
      for (int k = 0; k < 3; ++k) c[static_cast<std::size_t>(k)] += Channel(v, 16 - 8 * k) / (cell * cell);
    }
  }
  return t;
}
// Mean per-pixel colour distance, 0 to 441.
double Distance(const Thumbnail& a, const Thumbnail& b) {
  double sum = 0.0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    double sq = 0.0;
    for (std::size_t k = 0; k < 3; ++k) sq += (a[i][k] - b[i][k]) * (a[i][k] - b[i][k]);
    sum += std::sqrt(sq);
  }
  return sum / static_cast<double>(a.size());
}

TEST(PictureKeyTest, CharacterTwoDigitsThenVariant) {
  const struct {
    int character, variant;
    const char* key;
  } cases[] = {{0, 0, "000"}, {3, 5, "035"}, {8, 8, "088"}, {12, 0, "120"}, {0, 10, "0010"}, {123, 4, "1234"}};
  for (const auto& c : cases) EXPECT_EQ(PictureKey(c.character, c.variant), c.key);
}

TEST(CharacterArtTest, AllEightyOneKeysInOrderAndDrawnOnce) {
  const auto& all = CharacterPictures();
  ASSERT_EQ(all.size(), static_cast<std::size_t>(kCharacterCount * kVariantCount));
  for (int c = 0; c < kCharacterCount; ++c) {
    for (int v = 0; v < kVariantCount; ++v) {
      const ArtPicture& p = Picture(c, v);
      EXPECT_EQ(p.key, PictureKey(c, v));
      EXPECT_EQ(p.width, kPictureSize);
      EXPECT_EQ(p.height, kPictureSize);
      EXPECT_EQ(p.argb.size(), static_cast<std::size_t>(kPictureSize * kPictureSize));
    }
  }
  EXPECT_EQ(all.front().key, "000");
  EXPECT_EQ(&CharacterPictures(), &all);
}

// The body is the piece's collider: opaque in the middle, reaching the square's edge at the left, right and
// bottom, clear in the corners, and no feature runs into the border where it would be cut off.
TEST(CharacterArtTest, RoundBodyFillsTheSquareAndNothingIsCut) {
  const int n = kPictureSize;
  const int mid = n / 2;
  for (const ArtPicture& p : CharacterPictures()) {
    SCOPED_TRACE(p.key);
    EXPECT_EQ(Alpha(p, mid, mid), 255);
    EXPECT_GT(Alpha(p, 0, mid), 128);
    EXPECT_GT(Alpha(p, n - 1, mid), 128);
    EXPECT_GT(Alpha(p, mid, n - 1), 128);
    for (const auto& [cx, cy] : {std::pair{0, 0}, std::pair{n - 3, 0}, std::pair{0, n - 3}, std::pair{n - 3, n - 3}}) {
      for (int d = 0; d < 9; ++d) EXPECT_EQ(Alpha(p, cx + d % 3, cy + d / 3), 0);
    }
    int cut = 0;
    int badPremultiplied = 0;
    for (int y = 0; y < n; ++y) {
      for (int x = 0; x < n; ++x) {
        const std::uint32_t v = p.argb[static_cast<std::size_t>(y * n + x)];
        const int a = Channel(v, 24);
        if (Channel(v, 16) > a || Channel(v, 8) > a || Channel(v, 0) > a) ++badPremultiplied;
        const bool border = x == 0 || y == 0 || x == n - 1 || y == n - 1;
        const double r = std::hypot(x + 0.5 - mid, y + 0.5 - mid) / mid;
        if (border && a > 0 && r > 1.0 + 2.0 / mid) ++cut;
      }
    }
    EXPECT_EQ(cut, 0) << "covered border pixels away from the body circle";
    EXPECT_EQ(badPremultiplied, 0);
  }
}

// A variant (expression or accessory) moves a thumbnail by about 25 at most; two characters must differ by well
// more than that, or a small piece could pass for another character with a different face. 40 leaves room
// while the closest pair (bear and dragon king, both warm and dark) sits above 60.
TEST(CharacterArtTest, NineCharactersDifferAtThumbnailSize) {
  std::array<Thumbnail, kCharacterCount> t;
  for (int c = 0; c < kCharacterCount; ++c) t[static_cast<std::size_t>(c)] = Shrink(Picture(c, 0));
  for (int a = 0; a < kCharacterCount; ++a) {
    for (int b = a + 1; b < kCharacterCount; ++b) {
      EXPECT_GT(Distance(t[static_cast<std::size_t>(a)], t[static_cast<std::size_t>(b)]), 40.0)
          << PictureKey(a, 0) << " vs " << PictureKey(b, 0);
    }
  }
}

// Every variant keeps its character's body: its thumbnail is nearest to its own plain picture.
TEST(CharacterArtTest, VariantsStayTheirCharacter) {
  std::array<Thumbnail, kCharacterCount> plain;
  for (int c = 0; c < kCharacterCount; ++c) plain[static_cast<std::size_t>(c)] = Shrink(Picture(c, 0));
  for (int c = 0; c < kCharacterCount; ++c) {
    for (int v = 1; v < kVariantCount; ++v) {
      const Thumbnail t = Shrink(Picture(c, v));
      int nearest = -1;
      double best = 1e9;
      for (int o = 0; o < kCharacterCount; ++o) {
        const double d = Distance(t, plain[static_cast<std::size_t>(o)]);
        if (d < best) {
          best = d;
          nearest = o;
        }
      }
      EXPECT_EQ(nearest, c) << PictureKey(c, v);
    }
  }
}

TEST(CharacterArtTest, DrawingIsDeterministicAtAnySize) {
  const ArtPicture small = DrawCharacter(5, 3, 40);
  EXPECT_EQ(small.key, "053");
  EXPECT_EQ(small.width, 40);
  EXPECT_EQ(small.argb.size(), 40u * 40u);
  EXPECT_EQ(Alpha(small, 20, 20), 255);
  EXPECT_EQ(Alpha(small, 0, 0), 0);
  EXPECT_EQ(DrawCharacter(5, 3, 40).argb, small.argb);
  EXPECT_EQ(DrawCharacter(8, 7, kPictureSize).argb, Picture(8, 7).argb);
  EXPECT_NE(DrawCharacter(8, 6, kPictureSize).argb, Picture(8, 7).argb);
}

TEST(CharacterArtTest, RejectsPicturesThatDoNotExist) {
  const struct {
    int character, variant, size;
  } cases[] = {{9, 0, 64}, {-1, 0, 64}, {0, 9, 64}, {0, -1, 64}, {0, 0, 4}};
  for (const auto& c : cases) {
    EXPECT_THROW(DrawCharacter(c.character, c.variant, c.size), std::invalid_argument)
        << c.character << " " << c.variant << " " << c.size;
  }
}

}  // namespace

}  // namespace mergeduel
