// ---- the renderer's frame list carried out in bands, one core each ----
//
// A frame drawn again over a large part of a big window is mostly SDL blending pictures, one pixel after
// another. The output is cut into horizontal bands of about equal work, and each band carries out the whole
// list clipped to its rows, on its own core. Each command is drawn by the very blitter SDL's software renderer
// would choose for it, or by one of ours that makes the same pixels faster (blend::), with the same
// rectangles, so every pixel comes out as SDL's renderer draws it on one thread; commands only SDL's renderer can draw
// (turned copies, triangles, scaled or blended fills) send the frame back to it.

#include <SDL.h>

#include <algorithm>
#include <thread>

#include "engine/core/Assert.hpp"
#include "engine/core/Parallel.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/render/internal/Band.hpp"
#include "engine/render/internal/TintedBlend.hpp"

namespace eng {

namespace {

// At most this many bands, and no band for less than this many pixels: waking a core costs more than
// blending a few thousand.
constexpr std::size_t kMostBands = 8;
constexpr std::uint64_t kPixelsPerBand = 40000;

// The index of a blend mode among a band's source views; -1 for one drawn only through SDL's renderer.
int BlendIndex(SDL_BlendMode blend) {
  switch (blend) {
    case SDL_BLENDMODE_NONE:
      return 0;
    case SDL_BLENDMODE_BLEND:
      return 1;
    case SDL_BLENDMODE_ADD:
      return 2;
    case SDL_BLENDMODE_MOD:
      return 3;
    default:
      return -1;
  }
}

// SDL blends a picture with its own alpha with SSE2 where it can, as BlitBlended does; elsewhere with other
// arithmetic, which is left to SDL.
#if defined(__SSE2__)
constexpr bool kBlendedLikeSdl = true;
#else
constexpr bool kBlendedLikeSdl = false;
#endif

// A float rectangle in whole pixels, as SDL's software renderer takes one (cut towards zero).
SDL_Rect Truncated(const SDL_FRect& r) {
  return SDL_Rect{static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.w), static_cast<int>(r.h)};
}

bool Overlap(const SDL_Rect& a, const SDL_Rect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

}  // namespace

Renderer::Band::Band(SDL_Surface* output)
    : target(SDL_CreateRGBSurfaceWithFormatFrom(output->pixels, output->w, output->h, 32, output->pitch,
                                                output->format->format)) {}

Renderer::Band::~Band() {
  for (SDL_Surface* s : sources) {
    if (s) SDL_FreeSurface(s);
  }
  if (target) SDL_FreeSurface(target);
}

SDL_Surface* Renderer::Band::Source(SDL_BlendMode blend, bool colorMod, bool alphaMod) {
  const int index = BlendIndex(blend) * 4 + (colorMod ? 2 : 0) + (alphaMod ? 1 : 0);
  MD_ASSERT(index >= 0 && static_cast<std::size_t>(index) < sources.size(), "a blend mode a band can draw");
  SDL_Surface*& s = sources[static_cast<std::size_t>(index)];
  if (!s) {
    // Pointed at each picture's pixels in turn; never owns any.
    static std::uint32_t nothing = 0;
    s = SDL_CreateRGBSurfaceWithFormatFrom(&nothing, 1, 1, 32, 4, SDL_PIXELFORMAT_ARGB8888);
  }
  return s;
}

SDL_Surface* Renderer::OutputSurface() {
  if (!software_ || !renderer_) return nullptr;
  SDL_Surface* out = options_.headless ? surface_ : SDL_GetWindowSurface(window_);
  if (!out || out->w != width_ || out->h != height_ || out->format->BytesPerPixel != 4 || SDL_MUSTLOCK(out)) {
    return nullptr;
  }
  const bool same = !bands_.empty() && bandPixels_ == out->pixels && bandPitch_ == out->pitch &&
                    bands_.front()->target->w == out->w && bands_.front()->target->h == out->h &&
                    bands_.front()->target->format->format == out->format->format;
  if (!same) {
    bands_.clear();
    bandPixels_ = out->pixels;
    bandPitch_ = out->pitch;
    for (std::size_t i = 0; i < kMostBands; ++i) {
      bands_.push_back(std::make_unique<Band>(out));
      if (!bands_.back()->target) {
        bands_.clear();
        return nullptr;
      }
    }
  }
  return out;
}

bool Renderer::SourceRect(const Command& c, SDL_Rect& src) {
  src = SDL_Rect{0, 0, c.textureWidth, c.textureHeight};
  return !c.hasSrc || SDL_IntersectRect(&c.src, &src, &src) == SDL_TRUE;
}

bool Renderer::BandDraws(const Command& c) {
  using Kind = Command::Kind;
  switch (c.kind) {
    case Kind::Clear:
      return true;
    case Kind::Fill:
      return c.blend == SDL_BLENDMODE_NONE;
    case Kind::Copy:
    case Kind::CopyFloat: {
      if (!c.pixels || BlendIndex(c.blend) < 0) return false;
      SDL_Rect src;
      if (!SourceRect(c, src)) return true;  // draws nothing
      const SDL_Rect dst = c.kind == Kind::Copy ? c.dstWhole : Truncated(c.dst);
      return src.w == dst.w && src.h == dst.h;  // SDL scales any other
    }
    case Kind::CopyTurned:
    case Kind::Geometry:
      return false;
  }
  return false;
}

bool Renderer::BandsCanDraw() const {
  for (const Command& c : commands_) {
    if (!BandDraws(c) && (stats_.whole || TouchesChanged(c.bounds))) return false;
  }
  return true;
}

void Renderer::DrawBands() {
  // Whatever SDL's renderer still holds for the output lands first.
  SDL_RenderFlush(renderer_);
  std::uint64_t total = 0;
  if (stats_.whole) {
    total = static_cast<std::uint64_t>(width_) * height_;
  } else {
    for (const SDL_Rect& a : areas_) total += static_cast<std::uint64_t>(a.w) * a.h;
  }
  static const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t n = std::clamp<std::size_t>(static_cast<std::size_t>(total / kPixelsPerBand), 1,
                                                std::min({kMostBands, cores, bands_.size()}));
  // Rows cut where each band gets about the same number of pixels to draw.
  // (How many pixels a row has to draw changes by rowWork_[y] at row y.)
  rowWork_.assign(static_cast<std::size_t>(height_) + 1, 0);
  if (stats_.whole) {
    rowWork_[0] = width_;
  } else {
    for (const SDL_Rect& a : areas_) {
      rowWork_[static_cast<std::size_t>(a.y)] += a.w;
      rowWork_[static_cast<std::size_t>(a.y + a.h)] -= a.w;
    }
  }
  std::int64_t perRow = 0;
  std::uint64_t done = 0;
  std::size_t band = 0;
  bands_[0]->top = 0;
  for (int y = 0; y < height_ && band + 1 < n; ++y) {
    perRow += rowWork_[static_cast<std::size_t>(y)];
    done += static_cast<std::uint64_t>(perRow);
    if (done * n >= total * (band + 1)) {
      bands_[band]->bottom = y + 1;
      bands_[++band]->top = y + 1;
    }
  }
  bands_[band]->bottom = height_;
  stats_.bands = band + 1;
  if (stats_.bands == 1) {
    DrawBand(*bands_[0]);
  } else {
    ParallelFor(stats_.bands, [this](std::size_t i) { DrawBand(*bands_[i]); });
  }
}

void Renderer::DrawBand(Band& band) {
  using Kind = Command::Kind;
  const SDL_Rect rows{0, band.top, width_, band.bottom - band.top};
  if (rows.h <= 0) return;
  SDL_Surface* target = band.target;
  const bool ownBlits = blend::TargetSupported(target->format->format) && target->pitch % 4 == 0;
  const bool outAlpha = target->format->format == SDL_PIXELFORMAT_ARGB8888;
  auto* outPixels = static_cast<std::uint32_t*>(target->pixels);
  const int outPitch = target->pitch / 4;
  const auto draw = [&](const SDL_Rect& area) {
    for (const Command& c : commands_) {
      if (!Overlap(c.bounds, area)) continue;
      SDL_Rect clip = area;
      if (c.kind != Kind::Clear && c.hasClip && !SDL_IntersectRect(&clip, &c.clip, &clip)) continue;
      // Fills are clipped to the surface's clip as much as copies are.
      SDL_SetClipRect(target, &clip);
      if (c.kind == Kind::Clear) {
        SDL_FillRect(target, &clip, SDL_MapRGBA(target->format, c.color.r, c.color.g, c.color.b, 255));
        continue;
      }
      if (c.kind == Kind::Fill) {
        SDL_Rect r = Truncated(c.dst);
        r.w = std::max(r.w, 1);
        r.h = std::max(r.h, 1);
        SDL_FillRect(target, &r, SDL_MapRGBA(target->format, c.color.r, c.color.g, c.color.b, c.color.a));
        continue;
      }
      SDL_Rect src;
      if (!SourceRect(c, src)) continue;
      SDL_Rect dst = c.kind == Kind::Copy ? c.dstWhole : Truncated(c.dst);
      const bool colorMod = (c.color.r & c.color.g & c.color.b) != 0xFF;
      const bool alphaMod = c.color.a != 0xFF;
      // SDL's generic blitter, one channel at a time, is the slowest part of a label, and its others go one
      // pixel at a time; ours give the same pixels four at a time.
      const bool tinted = c.blend == SDL_BLENDMODE_BLEND && (colorMod || alphaMod);
      const bool blended = c.blend == SDL_BLENDMODE_BLEND && !colorMod && !alphaMod && kBlendedLikeSdl;
      const bool copied = c.blend == SDL_BLENDMODE_NONE && !colorMod && !alphaMod && !outAlpha;
      if (ownBlits && (tinted || blended || copied)) {
        int x = dst.x, y = dst.y;
        if (blend::ClipBlit(src, c.textureWidth, c.textureHeight, x, y, target->clip_rect)) {
          const std::uint32_t* from = c.pixels + static_cast<std::ptrdiff_t>(src.y) * c.pitch + src.x;
          std::uint32_t* to = outPixels + static_cast<std::ptrdiff_t>(y) * outPitch + x;
          if (tinted) {
            blend::BlitTinted(from, c.pitch, to, outPitch, src.w, src.h,
                              blend::Tint{c.color.r, c.color.g, c.color.b, c.color.a}, outAlpha);
          } else if (blended) {
            blend::BlitBlended(from, c.pitch, to, outPitch, src.w, src.h);
          } else {
            blend::CopyWithoutAlpha(from, c.pitch, to, outPitch, src.w, src.h);
          }
        }
        continue;
      }
      SDL_Surface* from = band.Source(c.blend, colorMod, alphaMod);
      from->pixels = const_cast<std::uint32_t*>(c.pixels);
      from->w = c.textureWidth;
      from->h = c.textureHeight;
      from->pitch = c.pitch * 4;
      SDL_SetSurfaceColorMod(from, c.color.r, c.color.g, c.color.b);
      SDL_SetSurfaceAlphaMod(from, c.color.a);
      SDL_SetSurfaceBlendMode(from, c.blend);
      SDL_BlitSurface(from, &src, target, &dst);
    }
  };
  if (stats_.whole) {
    draw(rows);
  } else {
    for (const SDL_Rect& area : areas_) {
      SDL_Rect part;
      if (SDL_IntersectRect(&area, &rows, &part)) draw(part);
    }
  }
}

}  // namespace eng
