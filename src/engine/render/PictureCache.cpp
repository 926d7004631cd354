#include "engine/render/PictureCache.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/Math.hpp"

namespace eng {

PictureCache::~PictureCache() { Release(); }

void PictureCache::Release() {
  // A renderer that is gone has freed its textures itself.
  if (!ownerLife_.expired() && turnedTexture_) SDL_DestroyTexture(turnedTexture_);
  turnedTexture_ = nullptr;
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

inline std::uint32_t Mix(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d, std::uint32_t fx,
                         std::uint32_t fy) {
  // Weights in 1/256ths: (256 - fx)(256 - fy), fx(256 - fy), (256 - fx)fy, fx fy; they sum to 65536.
  const std::uint32_t wa = (256 - fx) * (256 - fy), wb = fx * (256 - fy), wc = (256 - fx) * fy, wd = fx * fy;
  std::uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const std::uint32_t v = ((a >> shift) & 0xFFu) * wa + ((b >> shift) & 0xFFu) * wb + ((c >> shift) & 0xFFu) * wc +
                            ((d >> shift) & 0xFFu) * wd;
    out |= ((v + 32768u) >> 16) << shift;
  }
  return out;
}

}  // namespace

SDL_Rect TurnPicture(const std::uint32_t* pixels, int width, int height, float angleDegrees, bool flipX, bool flipY,
                     int side, std::uint32_t* out) {
  const double r = static_cast<double>(angleDegrees) * (kPi / 180.0);
  const double c = std::cos(r), s = std::sin(r);
  const double half = side / 2.0;
  int minX = side, minY = side, maxX = -1, maxY = -1;
  for (int y = 0; y < side; ++y) {
    const double dy = y + 0.5 - half;
    std::uint32_t* row = out + static_cast<std::size_t>(y) * side;
    for (int x = 0; x < side; ++x) {
      const double dx = x + 0.5 - half;
      // Back from the screen to the picture: the inverse of a clockwise turn (y runs down).
      double u = c * dx + s * dy + width / 2.0;
      double v = -s * dx + c * dy + height / 2.0;
      if (flipX) u = width - u;
      if (flipY) v = height - v;
      u -= 0.5;
      v -= 0.5;
      if (u <= -1.0 || v <= -1.0 || u >= width || v >= height) {
        row[x] = 0;
        continue;
      }
      const int x0 = static_cast<int>(std::floor(u));
      const int y0 = static_cast<int>(std::floor(v));
      const auto fx = static_cast<std::uint32_t>(std::lround((u - x0) * 256.0));
      const auto fy = static_cast<std::uint32_t>(std::lround((v - y0) * 256.0));
      const std::uint32_t p =
          Mix(Texel(pixels, width, height, x0, y0), Texel(pixels, width, height, x0 + 1, y0),
              Texel(pixels, width, height, x0, y0 + 1), Texel(pixels, width, height, x0 + 1, y0 + 1), fx, fy);
      row[x] = p;
      if (p >> 24) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
      }
    }
  }
  if (maxX < 0) return SDL_Rect{0, 0, 0, 0};
  return SDL_Rect{minX, minY, maxX - minX + 1, maxY - minY + 1};
}

}  // namespace eng
