#pragma once
// A tinted picture blended onto the output, pixel for pixel as SDL 2's software blitter blends it, only
// faster. SDL sends a copy with a colour or alpha tint (every label, a fading word) through its generic
// blitter, one channel after another; this one does the very same integer arithmetic on four pixels at
// once. Source pixels are ARGB8888 with straight alpha; the output is ARGB8888 (an offscreen target) or
// XRGB8888 (a window's surface, whose top byte SDL writes as 0).

#include <SDL.h>

#include <cstdint>

namespace eng::blend {

struct Tint {
  std::uint8_t r = 255;
  std::uint8_t g = 255;
  std::uint8_t b = 255;
  std::uint8_t a = 255;
};

// Whether BlitTinted draws onto `format` (the target's) as SDL does.
bool TargetSupported(Uint32 format);

// Blends w x h pixels of `src` (`srcPitch` pixels a row), tinted, onto `dst` (`dstPitch` pixels a row). The
// rectangles are already clipped. `dstAlpha`: the target keeps an alpha channel (ARGB8888).
void BlitTinted(const std::uint32_t* src, int srcPitch, std::uint32_t* dst, int dstPitch, int w, int h, Tint tint,
                bool dstAlpha);
// The same one pixel at a time, as written in SDL's blitter: the reference, and what other processors run.
void BlitTintedOneByOne(const std::uint32_t* src, int srcPitch, std::uint32_t* dst, int dstPitch, int w, int h,
                        Tint tint, bool dstAlpha);

// An untinted picture blended onto the output (ARGB8888 or XRGB8888) as SDL 2's blitter for pictures with
// their own alpha does it: clear pixels leave the output alone, opaque ones replace it whole, the rest mix in
// 1/256ths. Four pixels at a time, and one by one for the reference.
void BlitBlended(const std::uint32_t* src, int srcPitch, std::uint32_t* dst, int dstPitch, int w, int h);
void BlitBlendedOneByOne(const std::uint32_t* src, int srcPitch, std::uint32_t* dst, int dstPitch, int w, int h);
// An untinted, unblended copy onto an XRGB8888 output, as SDL copies one: the alpha byte cleared.
void CopyWithoutAlpha(const std::uint32_t* src, int srcPitch, std::uint32_t* dst, int dstPitch, int w, int h);

// SDL_BlitSurface's clipping of an unscaled blit: `src` (inside a picture of srcW x srcH) to the picture,
// then the destination (x, y) and its size to `clip`. False when nothing is left; otherwise `src` is the
// part drawn and (x, y) where its corner lands.
bool ClipBlit(SDL_Rect& src, int srcW, int srcH, int& x, int& y, const SDL_Rect& clip);

}  // namespace eng::blend
