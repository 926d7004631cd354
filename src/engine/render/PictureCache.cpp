#include "engine/render/PictureCache.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/core/Math.hpp"

namespace eng {

PictureCache::~PictureCache() { Release(); }

void PictureCache::Release() {
  // A renderer that is gone has freed its textures itself.
  if (!ownerLife_.expired() && turnedTexture_) SDL_DestroyTexture(turnedTexture_);
  turnedTexture_ = nullptr;
  turned_ = nullptr;
  turnedValid_ = false;
  side_ = 0;
  owner_ = nullptr;
  ownerLife_.reset();
}

namespace {

// Texel (x, y) of the picture; outside it, the nearest edge colour at zero alpha, so that filtering at the
// rim fades the colour out instead of mixing in black.
inline std::uint32_t Texel(const std::uint32_t* px, int w, int h, int x, int y) {
  if (x >= 0 && y >= 0 && x < w && y < h) return px[static_cast<std::size_t>(y) * w + x];
  const int cx = std::clamp(x, 0, w - 1);
  const int cy = std::clamp(y, 0, h - 1);
  return px[static_cast<std::size_t>(cy) * w + cx] & 0x00FFFFFFu;
}

// The four channels of a pixel spread to 16 bits each, so that one 64-bit multiply weighs them all.
inline std::uint64_t Spread(std::uint32_t p) {
  const std::uint64_t v = p;
  return (v & 0xFFu) | ((v & 0xFF00u) << 8) | ((v & 0xFF0000u) << 16) | ((v & 0xFF000000u) << 24);
}

inline std::uint32_t Gather(std::uint64_t v) {
  return static_cast<std::uint32_t>((v & 0xFFu) | ((v >> 8) & 0xFF00u) | ((v >> 16) & 0xFF0000u) |
                                    ((v >> 24) & 0xFF000000u));
}

// Bilinear mix in two steps of 1/256ths, across and then down; each channel stays within its 16 bits.
inline std::uint32_t MixSpread(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d, std::uint32_t fx,
                               std::uint32_t fy) {
  constexpr std::uint64_t kLanes = 0x00FF00FF00FF00FFull;
  constexpr std::uint64_t kHalf = 0x0080008000800080ull;
  const std::uint64_t top = ((Spread(a) * (256 - fx) + Spread(b) * fx + kHalf) >> 8) & kLanes;
  const std::uint64_t bottom = ((Spread(c) * (256 - fx) + Spread(d) * fx + kHalf) >> 8) & kLanes;
  return Gather(((top * (256 - fy) + bottom * fy + kHalf) >> 8) & kLanes);
}

// MixSpread for a texel and its right neighbour at `top`, and the two below them `stride` further on: the
// same sums, on SSE2's 16-bit lanes.
inline std::uint32_t MixRows(const std::uint32_t* top, int stride, std::uint32_t fx, std::uint32_t fy) {
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i half = _mm_set1_epi16(128);
  const auto x = static_cast<short>(fx);
  const auto y = static_cast<short>(fy);
  const __m128i wx = _mm_set_epi16(x, x, x, x, static_cast<short>(256 - x), static_cast<short>(256 - x),
                                   static_cast<short>(256 - x), static_cast<short>(256 - x));
  const __m128i wy = _mm_set_epi16(y, y, y, y, static_cast<short>(256 - y), static_cast<short>(256 - y),
                                   static_cast<short>(256 - y), static_cast<short>(256 - y));
  const __m128i ab = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(top)), zero);
  const __m128i cd = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(top + stride)), zero);
  __m128i pab = _mm_mullo_epi16(ab, wx);
  __m128i pcd = _mm_mullo_epi16(cd, wx);
  pab = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(pab, _mm_srli_si128(pab, 8)), half), 8);
  pcd = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(pcd, _mm_srli_si128(pcd, 8)), half), 8);
  __m128i v = _mm_mullo_epi16(_mm_unpacklo_epi64(pab, pcd), wy);
  v = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(v, _mm_srli_si128(v, 8)), half), 8);
  return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(v, zero)));
#else
  return MixSpread(top[0], top[1], top[stride], top[stride + 1], fx, fy);
#endif
}

}  // namespace

SDL_Rect TurnPicture(const std::uint32_t* pixels, int width, int height, float angleDegrees, bool flipX, bool flipY,
                     int side, std::uint32_t* out) {
  const double r = static_cast<double>(angleDegrees) * (kPi / 180.0);
  const double c = std::cos(r), s = std::sin(r);
  const double half = side / 2.0;
  // How u and v (below) change from one pixel of a row to the next.
  const double du = flipX ? -c : c;
  const double dv = flipY ? s : -s;
  int minX = side, minY = side, maxX = -1, maxY = -1;
  for (int y = 0; y < side; ++y) {
    const double dy = y + 0.5 - half;
    std::uint32_t* row = out + static_cast<std::size_t>(y) * side;
    // The pixels of the row that can land on the picture: where -1 < u < width and -1 < v < height, u and v
    // being linear in x; a pixel to spare on each side, and each pixel is still checked.
    double lo = 0.0;
    double hi = side;
    const auto within = [&](double at0, double step, double limit) {
      // at0 + step * x in (-1, limit)
      if (std::fabs(step) < 1e-9) {
        if (at0 <= -1.0 || at0 >= limit) hi = lo - 1.0;
        return;
      }
      double a = (-1.0 - at0) / step;
      double b = (limit - at0) / step;
      if (a > b) std::swap(a, b);
      lo = std::max(lo, a);
      hi = std::min(hi, b);
    };
    {
      const double dx0 = 0.5 - half;
      double u0 = c * dx0 + s * dy + width / 2.0;
      double v0 = -s * dx0 + c * dy + height / 2.0;
      if (flipX) u0 = width - u0;
      if (flipY) v0 = height - v0;
      within(u0 - 0.5, du, width);
      within(v0 - 0.5, dv, height);
    }
    const int first = hi < lo ? side : std::clamp(static_cast<int>(std::floor(lo)) - 1, 0, side);
    const int last = hi < lo ? side : std::clamp(static_cast<int>(std::ceil(hi)) + 1, first, side);
    std::fill(row, row + first, 0u);
    std::fill(row + last, row + side, 0u);
    if (first >= last) continue;
    // u and v along the row in 16.16 fixed point, two pixels clear of zero so that a shift floors them.
    constexpr double kOne = 65536.0;
    const double dx = first + 0.5 - half;
    double u = c * dx + s * dy + width / 2.0;
    double v = -s * dx + c * dy + height / 2.0;
    if (flipX) u = width - u;
    if (flipY) v = height - v;
    std::int64_t uf = std::llround((u - 0.5 + 2.0) * kOne);
    std::int64_t vf = std::llround((v - 0.5 + 2.0) * kOne);
    const std::int64_t duf = std::llround(du * kOne);
    const std::int64_t dvf = std::llround(dv * kOne);
    const std::int64_t uMin = static_cast<std::int64_t>(1.0 * kOne);  // u > -1
    const std::int64_t vMin = uMin;
    const std::int64_t uMax = static_cast<std::int64_t>((width + 2.0) * kOne);  // u < width
    const std::int64_t vMax = static_cast<std::int64_t>((height + 2.0) * kOne);
    for (int x = first; x < last; ++x, uf += duf, vf += dvf) {
      if (uf <= uMin || vf <= vMin || uf >= uMax || vf >= vMax) {
        row[x] = 0;
        continue;
      }
      const int x0 = static_cast<int>(uf >> 16) - 2;
      const int y0 = static_cast<int>(vf >> 16) - 2;
      // The fractions rounded to the nearest 1/256th.
      const auto fx = static_cast<std::uint32_t>(((uf & 0xFFFF) + 128) >> 8);
      const auto fy = static_cast<std::uint32_t>(((vf & 0xFFFF) + 128) >> 8);
      std::uint32_t p;
      if (x0 >= 0 && y0 >= 0 && x0 + 1 < width && y0 + 1 < height) {
        p = MixRows(pixels + static_cast<std::size_t>(y0) * width + x0, width, fx, fy);
      } else {
        p = MixSpread(Texel(pixels, width, height, x0, y0), Texel(pixels, width, height, x0 + 1, y0),
                      Texel(pixels, width, height, x0, y0 + 1), Texel(pixels, width, height, x0 + 1, y0 + 1), fx, fy);
      }
      row[x] = p;
    }
    int left = first;
    while (left < last && !(row[left] >> 24)) ++left;
    if (left == last) continue;
    int right = last - 1;
    while (!(row[right] >> 24)) --right;
    minX = std::min(minX, left);
    maxX = std::max(maxX, right);
    minY = std::min(minY, y);
    maxY = y;
  }
  if (maxX < 0) return SDL_Rect{0, 0, 0, 0};
  return SDL_Rect{minX, minY, maxX - minX + 1, maxY - minY + 1};
}

SDL_Rect TurnedBounds(int width, int height, float angleDegrees, int side) {
  // A pixel is sampled when its centre falls within half a pixel of the picture, so the turned rectangle is
  // one pixel larger each way; one more pixel spares the rounding.
  const double r = static_cast<double>(angleDegrees) * (kPi / 180.0);
  const double c = std::fabs(std::cos(r)), s = std::fabs(std::sin(r));
  const double hx = 0.5 * ((width + 1.0) * c + (height + 1.0) * s);
  const double hy = 0.5 * ((width + 1.0) * s + (height + 1.0) * c);
  const double half = side / 2.0;
  const int x0 = std::clamp(static_cast<int>(std::floor(half - hx - 0.5)) - 1, 0, side);
  const int y0 = std::clamp(static_cast<int>(std::floor(half - hy - 0.5)) - 1, 0, side);
  const int x1 = std::clamp(static_cast<int>(std::ceil(half + hx - 0.5)) + 1, x0, side);
  const int y1 = std::clamp(static_cast<int>(std::ceil(half + hy - 0.5)) + 1, y0, side);
  return SDL_Rect{x0, y0, x1 - x0, y1 - y0};
}

}  // namespace eng
