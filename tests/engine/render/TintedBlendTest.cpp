#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "engine/render/internal/TintedBlend.hpp"

namespace {

using eng::blend::Tint;

struct Surface {
  SDL_Surface* s;
  explicit Surface(int w, int h, Uint32 format) : s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format)) {}
  ~Surface() { SDL_FreeSurface(s); }
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;
  std::uint32_t* px() const { return static_cast<std::uint32_t*>(s->pixels); }
  int pitch() const { return s->pitch / 4; }
};

// Pixels with every kind of alpha a label has: clear, opaque and in between.
void Fill(const Surface& surface, std::mt19937& rng) {
  for (int y = 0; y < surface.s->h; ++y) {
    for (int x = 0; x < surface.s->w; ++x) {
      std::uint32_t p = rng();
      const std::uint32_t pick = rng() % 4;
      if (pick == 0) p &= 0x00FFFFFFu;
      if (pick == 1) p |= 0xFF000000u;
      surface.px()[static_cast<std::ptrdiff_t>(y) * surface.pitch() + x] = p;
    }
  }
}

std::vector<std::uint32_t> Pixels(const Surface& surface) {
  std::vector<std::uint32_t> out;
  for (int y = 0; y < surface.s->h; ++y) {
    const std::uint32_t* row = surface.px() + static_cast<std::ptrdiff_t>(y) * surface.pitch();
    out.insert(out.end(), row, row + surface.s->w);
  }
  return out;
}

TEST(TintedBlendTest, DividesBy255AsSdlDoesForEveryProduct) {
  // The four-at-a-time blend divides with a shift; every product of two bytes must come out as x / 255.
  std::vector<std::uint32_t> src(256 * 256), dst(256 * 256), want(256 * 256);
  for (std::uint32_t a = 0; a < 256; ++a) {
    for (std::uint32_t v = 0; v < 256; ++v) {
      src[a * 256 + v] = (a << 24) | (v << 16) | (v << 8) | v;
      dst[a * 256 + v] = (v << 24) | (a << 16) | (255 - a) << 8 | v;
    }
  }
  // Untinted, every alpha meets every channel value in the source and in the output; then a tint.
  for (const Tint tint : {Tint{255, 255, 255, 255}, Tint{200, 17, 255, 91}}) {
    std::vector<std::uint32_t> got = dst;
    want = dst;
    eng::blend::BlitTintedOneByOne(src.data(), 256, want.data(), 256, 256, 256, tint, true);
    eng::blend::BlitTinted(src.data(), 256, got.data(), 256, 256, 256, tint, true);
    EXPECT_EQ(got, want);
  }
}

// Random pictures, tints, parts, places and clips, onto both kinds of output: SDL's blit and ours leave
// every pixel of the output the same (the clipping included: pixels outside the part must stay as they were).
// Tinted blends, untinted ones (SDL's blitter for pictures with their own alpha) and plain copies.
TEST(TintedBlendTest, BlendsAndClipsAsSdlBlitSurface) {
  enum class Way { Tinted, Blended, Copied };
  struct Case {
    Way way;
    Uint32 format;
    bool alpha;
  };
  const Case cases[] = {{Way::Tinted, SDL_PIXELFORMAT_ARGB8888, true},
                        {Way::Tinted, SDL_PIXELFORMAT_RGB888, false},
                        {Way::Blended, SDL_PIXELFORMAT_ARGB8888, true},
                        {Way::Blended, SDL_PIXELFORMAT_RGB888, false},
                        {Way::Copied, SDL_PIXELFORMAT_RGB888, false}};
  std::mt19937 rng(7);
  for (const Case& k : cases) {
    for (int round = 0; round < 300; ++round) {
      Surface picture(1 + static_cast<int>(rng() % 40), 1 + static_cast<int>(rng() % 30), SDL_PIXELFORMAT_ARGB8888);
      Surface bySdl(50, 40, k.format);
      Surface byUs(50, 40, k.format);
      Fill(picture, rng);
      Fill(bySdl, rng);
      std::memcpy(byUs.px(), bySdl.px(), static_cast<std::size_t>(bySdl.s->pitch) * bySdl.s->h);
      // Colour only, alpha only, or both.
      Tint tint{static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(rng()),
                static_cast<std::uint8_t>(rng())};
      if (round % 3 == 0) tint.a = 255;
      if (round % 3 == 1) tint.r = tint.g = tint.b = 255;
      if (k.way != Way::Tinted) tint = Tint{};
      const auto at = [&](int span) { return static_cast<int>(rng() % static_cast<unsigned>(span + 20)) - 10; };
      SDL_Rect part{at(picture.s->w), at(picture.s->h), at(picture.s->w) + 10, at(picture.s->h) + 10};
      SDL_Rect clip{at(50), at(40), at(50) + 10, at(40) + 10};
      int x = at(50), y = at(40);

      SDL_SetClipRect(bySdl.s, &clip);
      SDL_SetClipRect(byUs.s, &clip);
      SDL_SetSurfaceColorMod(picture.s, tint.r, tint.g, tint.b);
      SDL_SetSurfaceAlphaMod(picture.s, tint.a);
      SDL_SetSurfaceBlendMode(picture.s, k.way == Way::Copied ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
      SDL_Rect where{x, y, 0, 0};
      SDL_Rect sdlPart = part;
      SDL_BlitSurface(picture.s, &sdlPart, bySdl.s, &where);

      if (eng::blend::ClipBlit(part, picture.s->w, picture.s->h, x, y, byUs.s->clip_rect)) {
        const std::uint32_t* from = picture.px() + static_cast<std::ptrdiff_t>(part.y) * picture.pitch() + part.x;
        std::uint32_t* to = byUs.px() + static_cast<std::ptrdiff_t>(y) * byUs.pitch() + x;
        switch (k.way) {
          case Way::Tinted:
            eng::blend::BlitTinted(from, picture.pitch(), to, byUs.pitch(), part.w, part.h, tint, k.alpha);
            break;
          case Way::Blended:
            eng::blend::BlitBlended(from, picture.pitch(), to, byUs.pitch(), part.w, part.h);
            break;
          case Way::Copied:
            eng::blend::CopyWithoutAlpha(from, picture.pitch(), to, byUs.pitch(), part.w, part.h);
            break;
        }
      }
      ASSERT_EQ(Pixels(bySdl), Pixels(byUs))
          << "case " << (&k - cases) << ", round " << round << (k.alpha ? ", ARGB8888" : ", RGB888");
    }
  }
}

}  // namespace
