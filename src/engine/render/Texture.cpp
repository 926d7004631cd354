/*
 * Holds a picture's pixels in memory, works out facts about them, and hands a renderer its SDL
 * copy. The factories turn their input into straight-alpha ARGB, or keep a painter that runs when
 * pixels() first finds nothing stored. OpaqueBounds and SolidBands scan those pixels once and
 * cache the answer until Repaint drops it. Upload reuses the SDL copy while its renderer lives,
 * refreshes it after a repaint, and otherwise makes a new one. The lazy parts fill mutable members
 * without a lock, so first use must not happen on two threads at once.
 */
#include "engine/render/Texture.hpp"

#include <algorithm>
#include <atomic>
#include <stdexcept>

#include "engine/core/Assert.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Parallel.hpp"

namespace eng {

namespace {

constexpr std::uint32_t Pack(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return (a << 24) | (r << 16) | (g << 8) | b;
}

// Counts from 1, so 0 is never an id; the atomic counter lets textures be made on several threads.
std::uint64_t NextId() {
  static std::atomic<std::uint64_t> next{0};
  return ++next;
}

}  // namespace

// The alpha of a filled texel stays 0, so the picture itself looks the same. The loops index
// unchecked: `argb` must hold width x height pixels.
void BleedTransparentEdges(int width, int height, std::vector<std::uint32_t>& argb) {
  // Two passes reach the texels that bilinear filtering can touch at up to 2x minification.
  std::vector<std::uint32_t> src;
  for (int pass = 0; pass < 2; ++pass) {
    // Reading from a snapshot makes each pass spread colour by exactly one texel; reading `argb`
    // itself would smear it along the scan direction.
    src = argb;
    bool changed = false;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const std::size_t i = static_cast<std::size_t>(y) * width + x;
        if ((src[i] >> 24) != 0 || (src[i] & 0xFFFFFFu) != 0) continue;  // opaque-ish or already bled
        std::uint32_t r = 0, g = 0, b = 0, n = 0;
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
            const std::uint32_t p = src[static_cast<std::size_t>(ny) * width + nx];
            // Skips neighbours without a colour. A clear texel filled by the first pass does
            // count, which is how the second pass gets one texel further.
            if ((p >> 24) == 0 && (p & 0xFFFFFFu) == 0) continue;
            r += (p >> 16) & 0xFF;
            g += (p >> 8) & 0xFF;
            b += p & 0xFF;
            ++n;
          }
        }
        if (n == 0) continue;
        // The plain mean of the neighbours that count: one red (0xFFFF0000) and one blue
        // (0xFF0000FF) give 255 / 2 = 127 each, so 0x007F007F.
        argb[i] = Pack(0, r / n, g / n, b / n);
        changed = true;
      }
    }
    if (!changed) break;
  }
}

Texture::Texture(int width, int height, std::vector<std::uint32_t> argb, std::string name)
    : id_(NextId()), width_(width), height_(height), pixels_(std::move(argb)), name_(std::move(name)) {
  // Counts `pixels_`, since `argb` has been moved from by now.
  CheckPixelCount(pixels_.size());
}

void Texture::CheckPixelCount(std::size_t count) const {
  // The sign tests come first because a negative size would turn into a huge std::size_t; the cast
  // keeps the product from overflowing int.
  if (width_ <= 0 || height_ <= 0 || count != static_cast<std::size_t>(width_) * height_) {
    throw std::invalid_argument("texture \"" + name_ + "\": pixel count does not match its size");
  }
}

Texture::Texture(int width, int height, Painter paint, std::string name)
    : id_(NextId()), width_(width), height_(height), paint_(std::move(paint)), name_(std::move(name)) {
  if (width_ <= 0 || height_ <= 0 || !paint_) {
    throw std::invalid_argument("texture \"" + name_ + "\": a painted texture needs a size and a painter");
  }
}

std::shared_ptr<Texture> Texture::Painted(int width, int height, Painter paint, std::string name) {
  return std::make_shared<Texture>(width, height, std::move(paint), std::move(name));
}

std::span<const std::uint32_t> Texture::pixels() const {
  // Empty can stand for "not painted yet" because the constructors refuse a size without pixels.
  if (pixels_.empty()) {
    pixels_ = paint_();
    if (pixels_.size() != static_cast<std::size_t>(width_) * height_) {
      // Emptied again so that hasPixels() stays false and the next call runs the painter anew.
      pixels_.clear();
      throw std::logic_error("texture \"" + name_ + "\": its painter made the wrong number of pixels");
    }
  }
  return pixels_;
}

SDL_Rect Texture::OpaqueBounds() const {
  if (opaque_) return *opaque_;
  const std::span<const std::uint32_t> px = pixels();
  // Starts inside out, so the first visible pixel sets all four edges, and x1 still at -1
  // afterwards means there was none.
  int x0 = width_, y0 = height_, x1 = -1, y1 = -1;
  for (int y = 0; y < height_; ++y) {
    const std::uint32_t* row = px.data() + static_cast<std::size_t>(y) * width_;
    for (int x = 0; x < width_; ++x) {
      if ((row[x] >> 24) == 0) continue;
      x0 = std::min(x0, x);
      x1 = std::max(x1, x);
      y0 = std::min(y0, y);
      y1 = std::max(y1, y);
    }
  }
  // The edges are inclusive, hence the + 1: visible columns 3 to 7 give x = 3, w = 5.
  opaque_ = x1 < 0 ? SDL_Rect{0, 0, 0, 0} : SDL_Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
  return *opaque_;
}

const std::array<SDL_Rect, 2>& Texture::SolidBands() const {
  if (solid_) return *solid_;
  const std::span<const std::uint32_t> px = pixels();
  const auto solid = [&](int x, int y) { return (px[static_cast<std::size_t>(y) * width_ + x] >> 24) == 0xFF; };
  std::array<SDL_Rect, 2> bands{};
  const int cx = width_ / 2;
  const int cy = height_ / 2;
  if (width_ > 0 && height_ > 0 && solid(cx, cy)) {
    // Across: the middle row's opaque run, grown up and down while every pixel of it stays opaque.
    int x0 = cx, x1 = cx;
    while (x0 > 0 && solid(x0 - 1, cy)) --x0;
    while (x1 + 1 < width_ && solid(x1 + 1, cy)) ++x1;
    // Tests the whole run x0..x1: the band grows by full rows only and never narrows to fit one.
    const auto rowSolid = [&](int y) {
      for (int x = x0; x <= x1; ++x) {
        if (!solid(x, y)) return false;
      }
      return true;
    };
    int y0 = cy, y1 = cy;
    while (y0 > 0 && rowSolid(y0 - 1)) --y0;
    while (y1 + 1 < height_ && rowSolid(y1 + 1)) ++y1;
    bands[0] = SDL_Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
    // Down: the same with the middle column.
    int t = cy, b = cy;
    while (t > 0 && solid(cx, t - 1)) --t;
    while (b + 1 < height_ && solid(cx, b + 1)) ++b;
    const auto columnSolid = [&](int x) {
      for (int y = t; y <= b; ++y) {
        if (!solid(x, y)) return false;
      }
      return true;
    };
    int l = cx, r = cx;
    while (l > 0 && columnSolid(l - 1)) --l;
    while (r + 1 < width_ && columnSolid(r + 1)) ++r;
    // On a 5 x 5 plus sign with arms one pixel thick, the bands are {0, 2, 5, 1} and {2, 0, 1, 5}.
    bands[1] = SDL_Rect{l, t, r - l + 1, b - t + 1};
  }
  solid_ = bands;
  return *solid_;
}

void Texture::PaintAll(std::span<const std::shared_ptr<Texture>> textures) {
  // Each texture once (a list may name one twice), and only those still to paint.
  std::vector<Texture*> due;
  for (const auto& t : textures) {
    if (t && !t->hasPixels()) due.push_back(t.get());
  }
  // Sorting puts equal pointers side by side, as std::unique needs. A texture left in twice could
  // be painted by two threads at once.
  std::sort(due.begin(), due.end());
  due.erase(std::unique(due.begin(), due.end()), due.end());
  ParallelFor(due.size(), [&due](std::size_t i) { due[i]->pixels(); });
}

Texture::~Texture() {
  // A renderer that is gone has freed its textures itself.
  if (sdl_ && !owner_.expired()) SDL_DestroyTexture(sdl_);
}

std::shared_ptr<Texture> Texture::FromARGB(int width, int height, std::vector<std::uint32_t> argb, std::string name) {
  BleedTransparentEdges(width, height, argb);
  return std::make_shared<Texture>(width, height, std::move(argb), std::move(name));
}

std::shared_ptr<Texture> Texture::FromRGBA(int width, int height, std::span<const std::uint8_t> rgba,
                                           std::string name) {
  // Surplus bytes are allowed and ignored; too few would be read past the end below.
  if (width <= 0 || height <= 0 || rgba.size() < static_cast<std::size_t>(width) * height * 4) {
    throw std::invalid_argument("texture \"" + name + "\": not enough RGBA bytes for its size");
  }
  std::vector<std::uint32_t> argb(static_cast<std::size_t>(width) * height);
  for (std::size_t i = 0; i < argb.size(); ++i) {
    const std::uint8_t* p = &rgba[i * 4];
    // A clear pixel loses whatever colour it had, because BleedTransparentEdges fills only texels
    // that are wholly 0.
    argb[i] = p[3] == 0 ? 0u : Pack(p[3], p[0], p[1], p[2]);
  }
  return FromARGB(width, height, std::move(argb), std::move(name));
}

std::vector<std::uint32_t> PixelsFromCairo(cairo_surface_t* surface, const std::string& name) {
  if (!surface || cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32) {
    throw std::invalid_argument("texture \"" + name + "\": needs a cairo ARGB32 image surface");
  }
  // Cairo may still hold drawing back; the flush brings it into the pixel memory before that is
  // read.
  cairo_surface_flush(surface);
  const int w = cairo_image_surface_get_width(surface);
  const int h = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  std::vector<std::uint32_t> argb(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    // The stride is in bytes and can exceed w * 4, so it is applied to the byte pointer before the
    // cast.
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < w; ++x) {
      const std::uint32_t p = row[x];
      const std::uint32_t a = p >> 24;
      std::uint32_t out = 0;
      if (a == 255) {
        out = p;
      } else if (a != 0) {
        // Undo the premultiplication, rounding to nearest.
        auto un = [a](std::uint32_t c) { return std::min<std::uint32_t>(255u, (c * 255u + a / 2) / a); };
        // For example, alpha 128 with a stored red of 64 gives (64 * 255 + 64) / 128 = 128.
        out = Pack(a, un((p >> 16) & 0xFF), un((p >> 8) & 0xFF), un(p & 0xFF));
      }
      argb[static_cast<std::size_t>(y) * w + x] = out;
    }
  }
  BleedTransparentEdges(w, h, argb);
  return argb;
}

std::shared_ptr<Texture> Texture::FromCairo(cairo_surface_t* surface, std::string name) {
  // Comes first because it rejects a null or non-ARGB32 surface before the size is read. Its
  // pixels are already bled, so the constructor is used directly instead of FromARGB, which would
  // bleed them again.
  std::vector<std::uint32_t> argb = PixelsFromCairo(surface, name);
  const int w = cairo_image_surface_get_width(surface);
  const int h = cairo_image_surface_get_height(surface);
  return std::make_shared<Texture>(w, h, std::move(argb), std::move(name));
}

void Texture::Repaint(std::span<const std::uint32_t> argb) {
  // Throws before anything has changed, so a wrong count leaves the old picture whole.
  CheckPixelCount(argb.size());
  MD_ASSERT(!paint_, "a painted texture paints its own pixels");
  pixels_.assign(argb.begin(), argb.end());  // in the room the old pixels had
  opaque_.reset();
  solid_.reset();
  id_ = NextId();
  // Without a copy there is nothing to refresh: Upload will make one from the new pixels.
  sdlStale_ = sdl_ != nullptr;
}

SDL_Texture* Texture::Upload(SDL_Renderer* renderer, const std::shared_ptr<const void>& owner) {
  // The renderer's address alone could be reused by a later one, so the owner must match too. An
  // expired owner locks to null, which would equal a null `owner`, hence the separate test.
  if (sdl_ && sdlOwner_ == renderer && !owner_.expired() && owner_.lock() == owner) {
    if (sdlStale_) {
      SDL_UpdateTexture(sdl_, nullptr, pixels_.data(), width_ * 4);
      sdlStale_ = false;
    }
    return sdl_;
  }
  sdlStale_ = false;
  if (sdl_ && !owner_.expired()) SDL_DestroyTexture(sdl_);
  // Forgotten before the new copy is tried, so a failure leaves no dangling pointer and the next
  // call tries again.
  sdl_ = nullptr;
  sdlOwner_ = nullptr;
  owner_.reset();
  SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, width_, height_);
  if (!t) {
    Log::Warn("texture \"{}\" ({}x{}): {}", name_, width_, height_, SDL_GetError());
    return nullptr;
  }
  // Goes through pixels(), not `pixels_`, because this may be the first use of a painted texture.
  SDL_UpdateTexture(t, nullptr, pixels().data(), width_ * 4);
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  sdl_ = t;
  sdlOwner_ = renderer;
  owner_ = owner;
  return sdl_;
}

}  // namespace eng
