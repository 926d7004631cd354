#include "engine/render/internal/TintedBlend.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace eng::blend {

namespace {

// x / 255 rounded down, for 0 <= x <= 255 * 255, the way SDL divides.
constexpr std::uint32_t Div255(std::uint32_t x) { return x / 255u; }

std::uint32_t OnePixel(std::uint32_t s, std::uint32_t d, Tint t, bool dstAlpha) {
  std::uint32_t sA = s >> 24, sR = (s >> 16) & 0xFF, sG = (s >> 8) & 0xFF, sB = s & 0xFF;
  std::uint32_t dA = d >> 24, dR = (d >> 16) & 0xFF, dG = (d >> 8) & 0xFF, dB = d & 0xFF;
  // Colour tint, alpha tint, then straight alpha multiplied in and blended over.
  sR = Div255(sR * t.r);
  sG = Div255(sG * t.g);
  sB = Div255(sB * t.b);
  sA = Div255(sA * t.a);
  if (sA < 255) {
    sR = Div255(sR * sA);
    sG = Div255(sG * sA);
    sB = Div255(sB * sA);
  }
  dR = sR + Div255((255 - sA) * dR);
  dG = sG + Div255((255 - sA) * dG);
  dB = sB + Div255((255 - sA) * dB);
  if (!dstAlpha) return (dR << 16) | (dG << 8) | dB;
  dA = sA + Div255((255 - sA) * dA);
  return (dA << 24) | (dR << 16) | (dG << 8) | dB;
}

#if defined(__SSE2__)
// x / 255 rounded down in every 16-bit lane, exact for 0 <= x <= 255 * 255.
inline __m128i Div255(__m128i x) {
  const __m128i one = _mm_set1_epi16(1);
  return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, one), _mm_srli_epi16(x, 8)), 8);
}

// Two pixels, one channel a 16-bit lane (b, g, r, a, b, g, r, a).
inline __m128i TwoPixels(__m128i s, __m128i d, __m128i tint, __m128i alphaOne, __m128i full) {
  s = Div255(_mm_mullo_epi16(s, tint));
  // Each pixel's alpha in all its lanes; its own alpha lane is multiplied by 255 (kept as it is).
  __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
  const __m128i inverse = _mm_sub_epi16(full, a);
  a = _mm_or_si128(a, alphaOne);
  // Multiplying by an alpha of 255 changes nothing, so the test SDL makes for it is not needed.
  s = Div255(_mm_mullo_epi16(s, a));
  return _mm_add_epi16(s, Div255(_mm_mullo_epi16(d, inverse)));
}
#endif

}  // namespace

bool TargetSupported(Uint32 format) { return format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888; }

void BlitTintedOneByOne(const std::uint32_t* src, int srcPitch, std::uint32_t* dst, int dstPitch, int w, int h,
                        Tint tint, bool dstAlpha) {
  for (int y = 0; y < h; ++y) {
    const std::uint32_t* s = src + static_cast<std::ptrdiff_t>(y) * srcPitch;
    std::uint32_t* d = dst + static_cast<std::ptrdiff_t>(y) * dstPitch;
    for (int x = 0; x < w; ++x) d[x] = OnePixel(s[x], d[x], tint, dstAlpha);
  }
}

void BlitTinted(const std::uint32_t* src, int srcPitch, std::uint32_t* dst, int dstPitch, int w, int h, Tint tint,
                bool dstAlpha) {
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i tints = _mm_setr_epi16(tint.b, tint.g, tint.r, tint.a, tint.b, tint.g, tint.r, tint.a);
  const __m128i alphaOne = _mm_setr_epi16(0, 0, 0, 255, 0, 0, 0, 255);
  const __m128i full = _mm_set1_epi16(255);
  // An output without alpha gets a top byte of 0, as SDL writes it.
  const __m128i keep = dstAlpha ? _mm_set1_epi32(-1) : _mm_set1_epi32(0x00FFFFFF);
  const __m128i alphas = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  for (int y = 0; y < h; ++y) {
    const std::uint32_t* s = src + static_cast<std::ptrdiff_t>(y) * srcPitch;
    std::uint32_t* d = dst + static_cast<std::ptrdiff_t>(y) * dstPitch;
    int x = 0;
    for (; x + 4 <= w; x += 4) {
      const __m128i sp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
      // Four clear pixels leave the output as it was (but for the top byte SDL clears on an output
      // without alpha): most of a label's picture is the room between its letters.
      if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(sp, alphas), zero)) == 0xFFFF) {
        if (!dstAlpha) {
          const __m128i dp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
          _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), _mm_and_si128(dp, keep));
        }
        continue;
      }
      const __m128i dp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
      const __m128i lo = TwoPixels(_mm_unpacklo_epi8(sp, zero), _mm_unpacklo_epi8(dp, zero), tints, alphaOne, full);
      const __m128i hi = TwoPixels(_mm_unpackhi_epi8(sp, zero), _mm_unpackhi_epi8(dp, zero), tints, alphaOne, full);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), _mm_and_si128(_mm_packus_epi16(lo, hi), keep));
    }
    for (; x < w; ++x) d[x] = OnePixel(s[x], d[x], tint, dstAlpha);
  }
#else
  BlitTintedOneByOne(src, srcPitch, dst, dstPitch, w, h, tint, dstAlpha);
#endif
}

namespace {

std::uint32_t BlendedPixel(std::uint32_t s, std::uint32_t d) {
  const std::uint32_t a = s >> 24;
  if (a == 0) return d;
  if (a == 255) return s;
  std::uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const std::uint32_t sc = (s >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
    // The alpha channel takes the source's alpha whole, the colours that much of the source.
    const std::uint32_t keep = shift == 24 ? 255 : a;
    out |= (((sc * keep) >> 8) + ((dc * (255 - a)) >> 8)) << shift;
  }
  return out;
}

}  // namespace

void BlitBlendedOneByOne(const std::uint32_t* src, int srcPitch, std::uint32_t* dst, int dstPitch, int w, int h) {
  for (int y = 0; y < h; ++y) {
    const std::uint32_t* s = src + static_cast<std::ptrdiff_t>(y) * srcPitch;
    std::uint32_t* d = dst + static_cast<std::ptrdiff_t>(y) * dstPitch;
    for (int x = 0; x < w; ++x) d[x] = BlendedPixel(s[x], d[x]);
  }
}

void BlitBlended(const std::uint32_t* src, int srcPitch, std::uint32_t* dst, int dstPitch, int w, int h) {
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i alphas = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  const __m128i alphaLane = _mm_setr_epi16(0, 0, 0, 255, 0, 0, 0, 255);
  const __m128i full = _mm_set1_epi16(255);
  const auto two = [&](__m128i s, __m128i d) {
    const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    const __m128i fromS = _mm_srli_epi16(_mm_mullo_epi16(s, _mm_or_si128(a, alphaLane)), 8);
    const __m128i fromD = _mm_srli_epi16(_mm_mullo_epi16(d, _mm_xor_si128(a, full)), 8);
    return _mm_add_epi16(fromS, fromD);
  };
  for (int y = 0; y < h; ++y) {
    const std::uint32_t* s = src + static_cast<std::ptrdiff_t>(y) * srcPitch;
    std::uint32_t* d = dst + static_cast<std::ptrdiff_t>(y) * dstPitch;
    int x = 0;
    for (; x + 4 <= w; x += 4) {
      const __m128i sp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
      const __m128i alpha = _mm_and_si128(sp, alphas);
      const __m128i clear = _mm_cmpeq_epi32(alpha, zero);
      if (_mm_movemask_epi8(clear) == 0xFFFF) continue;  // the room between a picture's shapes
      const __m128i opaque = _mm_cmpeq_epi32(alpha, alphas);
      const __m128i dp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
      __m128i mixed = _mm_packus_epi16(two(_mm_unpacklo_epi8(sp, zero), _mm_unpacklo_epi8(dp, zero)),
                                       two(_mm_unpackhi_epi8(sp, zero), _mm_unpackhi_epi8(dp, zero)));
      mixed = _mm_or_si128(_mm_and_si128(opaque, sp), _mm_andnot_si128(opaque, mixed));
      mixed = _mm_or_si128(_mm_and_si128(clear, dp), _mm_andnot_si128(clear, mixed));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), mixed);
    }
    for (; x < w; ++x) d[x] = BlendedPixel(s[x], d[x]);
  }
#else
  BlitBlendedOneByOne(src, srcPitch, dst, dstPitch, w, h);
#endif
}

void CopyWithoutAlpha(const std::uint32_t* src, int srcPitch, std::uint32_t* dst, int dstPitch, int w, int h) {
  for (int y = 0; y < h; ++y) {
    const std::uint32_t* s = src + static_cast<std::ptrdiff_t>(y) * srcPitch;
    std::uint32_t* d = dst + static_cast<std::ptrdiff_t>(y) * dstPitch;
    int x = 0;
#if defined(__SSE2__)
    const __m128i colours = _mm_set1_epi32(0x00FFFFFF);
    for (; x + 8 <= w; x += 8) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x + 4));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), _mm_and_si128(a, colours));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x + 4), _mm_and_si128(b, colours));
    }
#endif
    for (; x < w; ++x) d[x] = s[x] & 0x00FFFFFFu;
  }
}

bool ClipBlit(SDL_Rect& src, int srcW, int srcH, int& x, int& y, const SDL_Rect& clip) {
  // The source to its picture, the destination moving with it.
  if (src.x < 0) {
    src.w += src.x;
    x -= src.x;
    src.x = 0;
  }
  if (src.y < 0) {
    src.h += src.y;
    y -= src.y;
    src.y = 0;
  }
  if (srcW - src.x < src.w) src.w = srcW - src.x;
  if (srcH - src.y < src.h) src.h = srcH - src.y;
  // Then the destination to the clip.
  if (const int dx = clip.x - x; dx > 0) {
    src.w -= dx;
    src.x += dx;
    x += dx;
  }
  if (const int dx = x + src.w - clip.x - clip.w; dx > 0) src.w -= dx;
  if (const int dy = clip.y - y; dy > 0) {
    src.h -= dy;
    src.y += dy;
    y += dy;
  }
  if (const int dy = y + src.h - clip.y - clip.h; dy > 0) src.h -= dy;
  return src.w > 0 && src.h > 0;
}

}  // namespace eng::blend
