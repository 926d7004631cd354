#include <gtest/gtest.h>

#include <algorithm>

#include "game/art/ArtSprites.hpp"
#include "game/art/CharacterArt.hpp"

namespace mergeduel {

namespace {

using mergeduel::kCharacterCount;
using mergeduel::kVariantCount;

// Start-up draws the set on every core; each picture must come out exactly as when drawn alone.
TEST(ArtSpritesTest, SetDrawnInParallelMatchesEachPictureDrawnAlone) {
  const auto& all = mergeduel::CharacterSprites();
  ASSERT_EQ(all.size(), static_cast<std::size_t>(kCharacterCount * kVariantCount));
  for (int c = 0; c < kCharacterCount; ++c) {
    for (int v = 0; v < kVariantCount; ++v) {
      const auto& got = all[static_cast<std::size_t>(c * kVariantCount + v)];
      const auto alone = mergeduel::CharacterSprite(c, v);
      SCOPED_TRACE(alone->name);
      ASSERT_TRUE(got && got->texture);
      EXPECT_EQ(got->name, mergeduel::PictureKey(c, v));
      EXPECT_EQ(got->name, got->texture->name());
      EXPECT_EQ(got->pixelsPerUnit, alone->pixelsPerUnit);
      ASSERT_EQ(got->texture->width(), alone->texture->width());
      ASSERT_EQ(got->texture->height(), alone->texture->height());
      EXPECT_TRUE(std::ranges::equal(got->texture->pixels(), alone->texture->pixels()));
    }
  }
  EXPECT_EQ(&mergeduel::CharacterSprites(), &all);
}

}  // namespace

}  // namespace mergeduel
