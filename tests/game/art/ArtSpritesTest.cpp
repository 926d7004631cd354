/*
 * Checks how finished pictures become sprites, from two sides. The character set is compared
 * picture by picture with single drawings, in the order character first, then variant. Board art
 * is followed through a counter inside its paint callback, which shows when the painting happens
 * and that it happens once.
 */
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "engine/render/Texture.hpp"
#include "game/art/ArtSprites.hpp"
#include "game/art/BoardArt.hpp"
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
  // A second call must hand back the same set rather than draw it again.
  EXPECT_EQ(&mergeduel::CharacterSprites(), &all);
}

// Board and panel art that is not on screen yet costs nothing: it is painted when first shown.
TEST(ArtSpritesTest, BoardArtIsPaintedWhenFirstShown) {
  int paints = 0;
  // The callback paints only the left 2 of 4 columns, so a painted and an unpainted pixel can both
  // be checked.
  const auto sprite = board::DrawSprite("half red", 4, 2, 4.0f, [&paints](cairo_t* cr) {
    ++paints;
    cairo_rectangle(cr, 0, 0, 2, 2);
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_fill(cr);
  });
  ASSERT_TRUE(sprite && sprite->texture);
  EXPECT_EQ(sprite->texture->width(), 4);
  EXPECT_EQ(sprite->texture->height(), 2);
  EXPECT_EQ(sprite->pixelsPerUnit, 4.0f);
  EXPECT_EQ(paints, 0);
  // This first pixel read sets off the painting; reading the sizes above did not. The value is
  // ARGB, so opaque red has both alpha and red at FF.
  EXPECT_EQ(sprite->texture->PixelAt(0, 1), 0xFFFF0000u);
  EXPECT_EQ(sprite->texture->PixelAt(3, 0) >> 24, 0u) << "unpainted parts stay transparent";
  EXPECT_EQ(paints, 1);
  (void)sprite->texture->pixels();
  EXPECT_EQ(paints, 1) << "painted once";
}

}  // namespace

}  // namespace mergeduel
