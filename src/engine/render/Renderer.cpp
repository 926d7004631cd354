#include "engine/render/Renderer.hpp"

#include <SDL_image.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "engine/core/Assert.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Parallel.hpp"
#include "engine/platform/Platform.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Drawable.hpp"
#include "engine/render/PictureCache.hpp"
#include "engine/render/Texture.hpp"
#include "engine/render/WindowPlacement.hpp"
#include "engine/render/internal/Band.hpp"
#include "engine/render/internal/KeyHasher.hpp"

namespace eng {

namespace {

// The live renderer, kept here because cameras ask for the screen size many times a frame.
Renderer* g_renderer = nullptr;

Uint8 ToByte(float v) { return static_cast<Uint8>(std::lround(Clamp01(v) * 255.0f)); }

SDL_BlendMode ToSdlBlend(BlendMode b) { return b == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND; }

// The active ones of `all` into `out`, in a stable order.
template <typename T>
void ActiveSorted(const std::vector<T*>& all, std::vector<T*>& out, auto&& order) {
  out.clear();
  for (T* d : all) {
    if (d->isActiveAndEnabled()) out.push_back(d);
  }
  // Insertion sort: stable, needs no buffer (std::stable_sort takes one from the heap), and the lists are
  // already in order but for the few drawables made since the last frame.
  for (std::size_t i = 1; i < out.size(); ++i) {
    T* item = out[i];
    const auto key = order(item);
    std::size_t j = i;
    for (; j > 0 && key < order(out[j - 1]); --j) out[j] = out[j - 1];
    out[j] = item;
  }
}

bool DrawnBy(const WorldDrawable& d, const Camera& camera) {
  const int layer = d.gameObject().layer();
  return !(layer >= 0 && layer < 32 && !(camera.cullingMask & (1u << layer)));
}

// The name of the OpenGL implementation behind `renderer` when it is one that runs on the processor (Mesa's
// llvmpipe, softpipe or swrast); empty for a GPU or a renderer that is not OpenGL.
std::string SoftwareGl(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name || std::strncmp(info.name, "opengl", 6) != 0) return {};
  using GetString = const unsigned char* (*)(unsigned int);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (!getString) return {};
  constexpr unsigned int kGlRenderer = 0x1F01;
  const unsigned char* name = getString(kGlRenderer);
  if (!name) return {};
  std::string gl(reinterpret_cast<const char*>(name));
  for (const char* soft : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"}) {
    if (gl.find(soft) != std::string::npos) return gl;
  }
  return {};
}

// Whether the machine has a device a GPU draws through (a DRM render node or card, or NVIDIA's own); a
// driver can only draw on the processor without one.
bool HasRenderDevice() {
#if !defined(__linux__)
  return true;  // elsewhere the driver is asked
#endif
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("renderD") || name.starts_with("card")) return true;
  }
  return std::filesystem::exists("/dev/nvidia0", ec) || std::filesystem::exists("/dev/nvidiactl", ec);
}

// The whole pixels a drawing inside x0..x1, y0..y1 can touch, with `margin` pixels to spare for how SDL
// rounds.
SDL_Rect Outer(float x0, float y0, float x1, float y1, int margin) {
  const int left = static_cast<int>(std::floor(x0)) - margin;
  const int top = static_cast<int>(std::floor(y0)) - margin;
  return SDL_Rect{left, top, static_cast<int>(std::ceil(x1)) + margin - left,
                  static_cast<int>(std::ceil(y1)) + margin - top};
}

// Narrows `bounds` to where the visible pixels of `texture` land when it is drawn into `drawn`, with room
// for linear filtering; false when it has none. A wholly transparent pixel blended or added leaves the output
// as it was, so what moves under a label's or a panel's clear margin does not draw them again.
bool ClipToVisible(const Texture& texture, const SDL_FRect& drawn, SDL_Rect& bounds) {
  const SDL_Rect o = texture.OpaqueBounds();
  if (o.w <= 0 || o.h <= 0) return false;
  const float kx = drawn.w / static_cast<float>(texture.width());
  const float ky = drawn.h / static_cast<float>(texture.height());
  // A picture copied pixel for pixel onto whole pixels (a label) lands exactly; anything else is filtered
  // and rounded.
  const bool exact = kx == 1.0f && ky == 1.0f && drawn.x == std::floor(drawn.x) && drawn.y == std::floor(drawn.y);
  const int margin = exact ? 0 : 1 + static_cast<int>(std::ceil(std::max(kx, ky)));
  const auto x = static_cast<float>(o.x), y = static_cast<float>(o.y);
  const auto w = static_cast<float>(o.w), h = static_cast<float>(o.h);
  const SDL_Rect ink =
      Outer(drawn.x + x * kx, drawn.y + y * ky, drawn.x + (x + w) * kx, drawn.y + (y + h) * ky, margin);
  return SDL_IntersectRect(&bounds, &ink, &bounds) == SDL_TRUE;
}

// Where the wholly opaque middle of `texture` lands when it is drawn into `drawn` without a tint's alpha:
// those output pixels are the picture's whatever lay under them. A scaled copy's pixels mix in their
// neighbours', so a margin stays out on every side where the band does not reach the picture's edge (at
// the edge the filter reads the edge pixels again).
void SolidWhereDrawn(const Texture& texture, const SDL_FRect& drawn, std::array<SDL_Rect, 2>& solid) {
  const float kx = drawn.w / static_cast<float>(texture.width());
  const float ky = drawn.h / static_cast<float>(texture.height());
  const bool exact = kx == 1.0f && ky == 1.0f;
  const int margin = exact ? 0 : 1 + static_cast<int>(std::ceil(std::max(kx, ky)));
  const std::array<SDL_Rect, 2>& bands = texture.SolidBands();
  for (std::size_t i = 0; i < bands.size(); ++i) {
    const SDL_Rect& b = bands[i];
    solid[i] = SDL_Rect{0, 0, 0, 0};
    if (b.w <= 0 || b.h <= 0) continue;
    const int left = static_cast<int>(std::ceil(drawn.x + static_cast<float>(b.x) * kx)) + (b.x > 0 ? margin : 0);
    const int top = static_cast<int>(std::ceil(drawn.y + static_cast<float>(b.y) * ky)) + (b.y > 0 ? margin : 0);
    const int right = static_cast<int>(std::floor(drawn.x + static_cast<float>(b.x + b.w) * kx)) -
                      (b.x + b.w < texture.width() ? margin : 0);
    const int bottom = static_cast<int>(std::floor(drawn.y + static_cast<float>(b.y + b.h) * ky)) -
                       (b.y + b.h < texture.height() ? margin : 0);
    if (right > left && bottom > top) solid[i] = SDL_Rect{left, top, right - left, bottom - top};
  }
}

bool SameRect(const SDL_Rect& a, const SDL_Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

bool SameBits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

bool SameFRect(const SDL_FRect& a, const SDL_FRect& b) {
  return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.w, b.w) && SameBits(a.h, b.h);
}

bool SameColor(const SDL_Color& a, const SDL_Color& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

bool Overlap(const SDL_Rect& a, const SDL_Rect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// The output is kept in tiles of this many pixels a side when telling what changed.
constexpr int kTile = 8;

}  // namespace

SDL_Color ToSdl(Color c) { return SDL_Color{ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}; }

Renderer::Renderer(RenderOptions options) : options_(std::move(options)) {
  Construct();
  previous_ = g_renderer;
  g_renderer = this;
}

void Renderer::Construct() {
  if (options_.width <= 0 || options_.height <= 0) {
    throw std::runtime_error("the output size must be positive, not " + std::to_string(options_.width) + "x" +
                             std::to_string(options_.height));
  }
  // Smooth scaling for every texture made from here on (SDL_SetTextureScaleMode covers the rest).
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  if (options_.headless) {
    CreateOffscreen(options_.width, options_.height);
    return;
  }
  // The program paces its own frames.
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  // SDL finds the display itself, on any system; only an invisible offscreen window, which a window nobody
  // can see would be, is refused below.
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  const bool askedForDriver = asked && *asked;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    throw std::runtime_error(std::string("no display: ") + SDL_GetError());
  }
  videoInitialised_ = true;
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if (!askedForDriver && (driver == "offscreen" || driver == "dummy")) {
    DestroyOutput();
    throw std::runtime_error("no display: SDL found only its \"" + driver + "\" video driver");
  }

  windowed_ = InitialWindowRect();
  Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI;
  if (options_.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (options_.placeLater) flags |= SDL_WINDOW_HIDDEN;
  window_ = SDL_CreateWindow(options_.title.c_str(), windowed_.x, windowed_.y, windowed_.w, windowed_.h, flags);
  if (!window_) {
    const std::string reason = std::string("cannot open a window: ") + SDL_GetError();
    DestroyOutput();
    throw std::runtime_error(reason);
  }
  // Without a render device there is no GPU to draw with, and GL would be drawn by the processor: asking GL
  // its name would cost loading and starting it (about 0.1 s) only to be told so.
  const bool gpu = HasRenderDevice();
  if (gpu) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
  if (!gpu) {
    Log::Debug("no render device, so no GPU: drawing with SDL's software renderer");
  } else if (!renderer_) {
    Log::Debug("no accelerated renderer ({}), drawing in software", SDL_GetError());
  } else if (const std::string gl = SoftwareGl(renderer_); !gl.empty()) {
    // OpenGL drawn by the processor redraws every pixel of every frame and sends them through the GL
    // stack; SDL's own software renderer into the window's framebuffer draws only what changed.
    Log::Debug("OpenGL is drawn in software here ({}): drawing with SDL's software renderer", gl);
    SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
  }
  if (!renderer_) {
    // The window's pixels straight to the display, not through a GL texture.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!renderer_) {
    const std::string reason = std::string("cannot draw into the window: ") + SDL_GetError();
    DestroyOutput();
    throw std::runtime_error(reason);
  }
  SDL_SetWindowMinimumSize(window_, kMinimumWindow.x, kMinimumWindow.y);
  SDL_AddEventWatch(&Renderer::WatchWindow, this);
  token_ = std::make_shared<int>(0);
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer_, &info) == 0) {
    Log::Debug("renderer: {}", info.name);
    software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  }
  RefreshSize();
}

Renderer::~Renderer() {
  DestroyOutput();
  if (g_renderer == this) g_renderer = previous_;
}

void Renderer::CreateOffscreen(int width, int height) {
  surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface_) throw std::runtime_error(std::string("cannot make the offscreen target: ") + SDL_GetError());
  renderer_ = SDL_CreateSoftwareRenderer(surface_);
  if (!renderer_) {
    const std::string reason = std::string("cannot draw offscreen: ") + SDL_GetError();
    SDL_FreeSurface(surface_);
    surface_ = nullptr;
    throw std::runtime_error(reason);
  }
  token_ = std::make_shared<int>(0);
  software_ = true;
  width_ = width;
  height_ = height;
  hasClip_ = false;
  frameKept_ = false;
}

void Renderer::DestroyOutput() {
  DropCaches();
  frameKept_ = false;
  lastCommands_.clear();
  token_.reset();  // textures see their copies are gone with the renderer
  if (renderer_) SDL_DestroyRenderer(renderer_);
  renderer_ = nullptr;
  if (surface_) SDL_FreeSurface(surface_);
  surface_ = nullptr;
  if (window_) {
    SDL_DelEventWatch(&Renderer::WatchWindow, this);
    SDL_DestroyWindow(window_);
  }
  window_ = nullptr;
  if (videoInitialised_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  videoInitialised_ = false;
}

Renderer& Renderer::Get() {
  Renderer* r = TryGet();
  if (!r) throw std::logic_error("no renderer is installed");
  return *r;
}

Renderer* Renderer::TryGet() { return Engine::TryGet() ? g_renderer : nullptr; }

void Renderer::Resize(int width, int height) {
  if (width <= 0 || height <= 0) return;
  if (options_.headless) {
    if (width == width_ && height == height_) return;
    DropCaches();
    token_.reset();
    SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    SDL_FreeSurface(surface_);
    surface_ = nullptr;
    CreateOffscreen(width, height);
    return;
  }
  const Vec2 scale = WindowToOutputScale();
  SDL_SetWindowSize(window_, std::max(1, static_cast<int>(std::lround(static_cast<float>(width) / scale.x))),
                    std::max(1, static_cast<int>(std::lround(static_cast<float>(height) / scale.y))));
  RefreshSize();
}

void Renderer::RefreshSize() {
  if (options_.headless || !renderer_) return;
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) == 0) {
    width_ = w;
    height_ = h;
  }
}

Vec2 Renderer::WindowToOutputScale() const {
  if (!window_) return {1.0f, 1.0f};
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  if (ww <= 0 || wh <= 0 || width_ <= 0 || height_ <= 0) return {1.0f, 1.0f};
  return {static_cast<float>(width_) / static_cast<float>(ww), static_cast<float>(height_) / static_cast<float>(wh)};
}

void Renderer::Frame(Engine&) {
  if (options_.headless) {
    if (pendingShots_.empty()) return;
    RenderLaidOutAhead();
  } else {
    FitFrame();
    RefreshSize();
    if (width_ <= 0 || height_ <= 0 || (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED)) return;
    RenderLaidOutAhead();
  }
  std::vector<std::filesystem::path> shots;
  shots.swap(pendingShots_);
  for (const auto& p : shots) {
    std::string error;
    if (!Save(p, error)) Log::Error("screenshot {}: {}", p.string(), error);
  }
  if (!options_.headless) Present();
}

int Renderer::WatchWindow(void* self, SDL_Event* event) {
  auto* r = static_cast<Renderer*>(self);
  if (event->type == SDL_WINDOWEVENT && event->window.windowID == SDL_GetWindowID(r->window_)) {
    switch (event->window.event) {
      case SDL_WINDOWEVENT_RESIZED:
      case SDL_WINDOWEVENT_SIZE_CHANGED:
        // SDL makes the window's pixels anew: none of the last frame is left in them.
        r->frameKept_ = false;
        [[fallthrough]];
      case SDL_WINDOWEVENT_SHOWN:
      case SDL_WINDOWEVENT_EXPOSED:
      case SDL_WINDOWEVENT_RESTORED:
      case SDL_WINDOWEVENT_MAXIMIZED:
        // What the display shows of the window may be gone or stale: send it all next time.
        r->windowStale_ = true;
        break;
      default:
        break;
    }
  }
  return 0;
}

void Renderer::Present() {
  if (!keptWindow_) {
    SDL_RenderPresent(renderer_);
    ++presents_.whole;
    presents_.pixels += static_cast<std::uint64_t>(width_) * height_;
    return;
  }
  // The software renderer draws into the window's surface; only the parts drawn again go to the display.
  SDL_RenderFlush(renderer_);
  if (presentWhole_) {
    SDL_UpdateWindowSurface(window_);
    ++presents_.whole;
    presents_.pixels += static_cast<std::uint64_t>(width_) * height_;
  } else if (!presentAreas_.empty()) {
    // The window's surface is in window pixels, which are the output's on the software renderer.
    SDL_UpdateWindowSurfaceRects(window_, presentAreas_.data(), static_cast<int>(presentAreas_.size()));
    ++presents_.partial;
    for (const SDL_Rect& a : presentAreas_) presents_.pixels += static_cast<std::uint64_t>(a.w) * a.h;
  } else {
    ++presents_.none;
  }
}

void Renderer::RequestScreenshot(std::filesystem::path png) { pendingShots_.push_back(std::move(png)); }

bool Renderer::RenderAndSave(const std::filesystem::path& png, std::string& error) {
  RefreshSize();
  RenderLaidOutAhead();
  return Save(png, error);
}

namespace {
// IMG_SavePNG closes its own file and drops what the close says, so a full disk went unnoticed: the file is
// ours here, and every write, the flush and the close are checked.
bool WritePng(SDL_Surface* surface, const std::filesystem::path& png, std::string& error) {
  std::FILE* file = platform::OpenFile(png, "wb");
  if (!file) {
    error = std::strerror(errno);
    return false;
  }
  SDL_RWops* rw = SDL_RWFromFP(file, SDL_FALSE);
  bool ok = rw && IMG_SavePNG_RW(surface, rw, 0) == 0;
  if (!ok) error = SDL_GetError();
  if (rw) SDL_RWclose(rw);
  if (std::fflush(file) != 0 || std::ferror(file)) {
    if (ok) error = std::strerror(errno);
    ok = false;
  }
  if (std::fclose(file) != 0 && ok) {
    error = std::strerror(errno);
    ok = false;
  }
  // Half a picture is no picture; a device named as the file (/dev/full) is not ours to remove.
  std::error_code ec;
  if (!ok && std::filesystem::is_regular_file(png, ec)) std::filesystem::remove(png, ec);
  return ok;
}
}  // namespace

bool Renderer::Save(const std::filesystem::path& png, std::string& error) {
  if (surface_) return WritePng(surface_, png, error);
  SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_ARGB8888);
  bool ok = false;
  if (!shot || SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels, shot->pitch) != 0) {
    error = SDL_GetError();
  } else {
    ok = WritePng(shot, png, error);
  }
  if (shot) SDL_FreeSurface(shot);
  return ok;
}

Color Renderer::ReadPixel(int x, int y) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color::Clear();
  std::uint32_t p = 0;
  if (surface_) {
    if (framesRendered_ == 0) RenderNow();
    p = *reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(surface_->pixels) +
                                                static_cast<std::ptrdiff_t>(y) * surface_->pitch +
                                                static_cast<std::ptrdiff_t>(x) * 4);
  } else {
    RenderNow();
    const SDL_Rect one{x, y, 1, 1};
    if (SDL_RenderReadPixels(renderer_, &one, SDL_PIXELFORMAT_ARGB8888, &p, 4) != 0) return Color::Clear();
  }
  return Color{static_cast<float>((p >> 16) & 0xFF) / 255.0f, static_cast<float>((p >> 8) & 0xFF) / 255.0f,
               static_cast<float>(p & 0xFF) / 255.0f, static_cast<float>(p >> 24) / 255.0f};
}

void Renderer::ReadPixels(std::vector<std::uint32_t>& out) {
  out.assign(static_cast<std::size_t>(width_) * height_, 0);
  if (surface_) {
    for (int y = 0; y < height_; ++y) {
      std::memcpy(out.data() + static_cast<std::size_t>(y) * width_,
                  static_cast<const std::uint8_t*>(surface_->pixels) + static_cast<std::ptrdiff_t>(y) * surface_->pitch,
                  static_cast<std::size_t>(width_) * 4);
    }
  } else if (renderer_) {
    SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, out.data(), width_ * 4);
  }
}

void Renderer::RenderNow() {
  if (!renderer_) return;
  SDL_RenderSetViewport(renderer_, nullptr);
  commands_.clear();
  vertices_.clear();
  indices_.clear();
  recording_ = true;
  SetClip(nullptr);
  ClearScreen(Color::Black());

  Camera::AllActive(cameras_);
  for (Camera* cam : cameras_) DrawCameraPass(*cam);

  // Canvases go over every camera, kept inside the main camera's picture.
  SDL_Rect area{0, 0, width_, height_};
  if (Camera* main = Camera::main()) area = main->pixelRectRounded();
  const SDL_Rect full{0, 0, width_, height_};
  SDL_Rect clipped;
  if (SDL_IntersectRect(&area, &full, &clipped)) {
    SetClip(&clipped);
    ActiveSorted(ScreenLayer::All(), layers_, [](ScreenLayer* l) { return l->layerOrder(); });
    for (ScreenLayer* layer : layers_) {
      if (layer->isActiveAndEnabled()) layer->DrawScreen(*this);
    }
  }
  SetClip(nullptr);
  FlushClear();
  recording_ = false;
  if (deferring_) return;  // only walked for the work drawables hand over (LayOutAhead)
  TurnPending();
  Replay();
  ++framesRendered_;
  if (framesRendered_ % 64 == 0) ForgetUnusedCopies();
}

void Renderer::RenderLaidOutAhead() {
  LayOutAhead();
  RenderNow();
  aheadCopies_.clear();
}

void Renderer::LayOutAhead() {
  const Scene* scene = Engine::TryGet() ? Engine::Get().scene() : nullptr;
  const bool fresh = framesRendered_ == 0 || scene != aheadScene_;
  aheadScene_ = scene;
  if (!fresh || !layOutAhead_ || !renderer_) return;
  deferring_ = true;
  RenderNow();
  deferring_ = false;
  // New pictures first (labels' and copies' sources among them), each once; then the scaled copies and what
  // the drawables handed over.
  std::sort(toPaint_.begin(), toPaint_.end());
  toPaint_.erase(std::unique(toPaint_.begin(), toPaint_.end()), toPaint_.end());
  madeAhead_ = toPaint_.size() + aheadCopies_.size() + deferred_.size();
  ParallelFor(toPaint_.size(), [this](std::size_t i) { toPaint_[i]->OpaqueBounds(); });
  toPaint_.clear();
  const std::size_t copies = aheadCopies_.size();
  ParallelFor(copies + deferred_.size(), [this, copies](std::size_t i) {
    if (i >= copies) return deferred_[i - copies]();
    AheadCopy& c = aheadCopies_[i];
    c.pixels.resize(static_cast<std::size_t>(c.width) * c.height);
    if (!StretchLinear(*c.texture, c.width, c.height, c.pixels.data())) c.pixels = {};
  });
  deferred_.clear();
}

void Renderer::NeedAhead(Texture& texture, const SDL_Rect* scaledTo) {
  if (!texture.hasPixels()) toPaint_.push_back(&texture);
  if (!scaledTo || scaledCopies_.contains(ScaledKey{texture.id(), scaledTo->w, scaledTo->h})) return;
  for (const AheadCopy& c : aheadCopies_) {
    if (c.texture == &texture && c.width == scaledTo->w && c.height == scaledTo->h) return;
  }
  aheadCopies_.push_back(AheadCopy{&texture, scaledTo->w, scaledTo->h, {}});
}

void Renderer::TurnPending() {
  if (pendingTurns_.empty()) return;
  // Pictures are turned straight into their textures: what SDL still has to draw from them goes first.
  SDL_RenderFlush(renderer_);
  std::size_t pixels = 0;
  for (const TurnJob& j : pendingTurns_) pixels += static_cast<std::size_t>(j.side) * j.side;
  const auto turn = [this](std::size_t i) {
    const TurnJob& j = pendingTurns_[i];
    [[maybe_unused]] const SDL_Rect visible =
        TurnPicture(j.cache->scaled_.data(), j.width, j.height, j.angle, j.flipX, j.flipY, j.side, j.cache->turned_);
    [[maybe_unused]] const SDL_Rect& part = j.cache->bounds_;
    MD_ASSERT(visible.w <= 0 || (visible.x >= part.x && visible.y >= part.y &&
                                 visible.x + visible.w <= part.x + part.w && visible.y + visible.h <= part.y + part.h),
              "a turned picture stays inside the part that is copied");
  };
  // A few small pictures are turned sooner here than the other cores can be woken.
  constexpr std::size_t kWorthSharing = 40000;
  if (pendingTurns_.size() > 2 && pixels >= kWorthSharing) {
    ParallelFor(pendingTurns_.size(), turn);
  } else {
    for (std::size_t i = 0; i < pendingTurns_.size(); ++i) turn(i);
  }
  pendingTurns_.clear();
}

void Renderer::Emit(Command& c) {
  if (c.kind == Command::Kind::Clear) {
    c.hasClip = false;
    c.bounds = SDL_Rect{0, 0, width_, height_};
  } else {
    c.hasClip = hasClip_;
    c.clip = clip_;
    const SDL_Rect full{0, 0, width_, height_};
    if (!SDL_IntersectRect(&c.bounds, &full, &c.bounds)) return;  // off the output: draws nothing
    if (c.hasClip && !SDL_IntersectRect(&c.bounds, &c.clip, &c.bounds)) return;
    for (SDL_Rect& s : c.solid) {
      if (s.w > 0 && !SDL_IntersectRect(&s, &c.bounds, &s)) s = SDL_Rect{0, 0, 0, 0};
    }
  }
  if (immediate()) {
    Execute(c, nullptr, vertices_.data(), indices_.data());
    // Carried out with its own clip; drawing goes on under the one set.
    if (c.kind == Command::Kind::Clear) SDL_RenderSetClipRect(renderer_, hasClip_ ? &clip_ : nullptr);
    return;
  }
  commands_.push_back(c);
}

void Renderer::ApplySdlClip(const SDL_Rect* clip) { SDL_RenderSetClipRect(renderer_, clip); }

void Renderer::Execute(const Command& c, const SDL_Rect* area, const SDL_Vertex* vertices, const int* indices) {
  using Kind = Command::Kind;
  if (c.kind == Kind::Clear) {
    SDL_SetRenderDrawColor(renderer_, c.color.r, c.color.g, c.color.b, 255);
    if (!area) {
      ApplySdlClip(nullptr);
      SDL_RenderClear(renderer_);
    } else {
      ApplySdlClip(area);
      SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
      SDL_RenderFillRect(renderer_, area);
    }
    return;
  }
  if (area) {
    SDL_Rect clip = *area;
    if (c.hasClip && !SDL_IntersectRect(&clip, &c.clip, &clip)) return;
    ApplySdlClip(&clip);
  } else {
    ApplySdlClip(c.hasClip ? &c.clip : nullptr);
  }
  if (c.texture) {
    SDL_SetTextureColorMod(c.texture, c.color.r, c.color.g, c.color.b);
    SDL_SetTextureAlphaMod(c.texture, c.color.a);
    SDL_SetTextureBlendMode(c.texture, c.blend);
  }
  const SDL_Rect* src = c.hasSrc ? &c.src : nullptr;
  switch (c.kind) {
    case Kind::Fill:
      SDL_SetRenderDrawBlendMode(renderer_, c.blend);
      SDL_SetRenderDrawColor(renderer_, c.color.r, c.color.g, c.color.b, c.color.a);
      SDL_RenderFillRectF(renderer_, &c.dst);
      break;
    case Kind::Copy:
      SDL_RenderCopy(renderer_, c.texture, src, &c.dstWhole);
      break;
    case Kind::CopyFloat:
      SDL_RenderCopyF(renderer_, c.texture, src, &c.dst);
      break;
    case Kind::CopyTurned:
      SDL_RenderCopyExF(renderer_, c.texture, src, &c.dst, c.angle, nullptr, c.flip);
      break;
    case Kind::Geometry:
      SDL_SetRenderDrawBlendMode(renderer_, c.blend);
      SDL_RenderGeometry(renderer_, c.texture, vertices + c.firstVertex, c.vertexCount,
                         c.indexCount > 0 ? indices + c.firstIndex : nullptr, c.indexCount);
      break;
    case Kind::Clear:
      break;
  }
}

bool Renderer::SameCommand(const Command& a, const Command& b) const {
  if (a.kind != b.kind || a.blend != b.blend || a.flip != b.flip || a.hasSrc != b.hasSrc || a.hasClip != b.hasClip ||
      a.content != b.content || !SameColor(a.color, b.color) || !SameRect(a.bounds, b.bounds)) {
    return false;
  }
  if (a.hasSrc && !SameRect(a.src, b.src)) return false;
  if (a.hasClip && !SameRect(a.clip, b.clip)) return false;
  switch (a.kind) {
    case Command::Kind::Clear:
      return true;
    case Command::Kind::Copy:
      return SameRect(a.dstWhole, b.dstWhole);
    case Command::Kind::Fill:
    case Command::Kind::CopyFloat:
      return SameFRect(a.dst, b.dst);
    case Command::Kind::CopyTurned:
      return SameFRect(a.dst, b.dst) && SameBits(a.angle, b.angle);
    case Command::Kind::Geometry:
      return a.vertexCount == b.vertexCount && a.indexCount == b.indexCount &&
             std::memcmp(vertices_.data() + a.firstVertex, lastVertices_.data() + b.firstVertex,
                         sizeof(SDL_Vertex) * static_cast<std::size_t>(a.vertexCount)) == 0 &&
             (a.indexCount == 0 || std::memcmp(indices_.data() + a.firstIndex, lastIndices_.data() + b.firstIndex,
                                               sizeof(int) * static_cast<std::size_t>(a.indexCount)) == 0);
  }
  return false;
}

void Renderer::CoverTiles(const SDL_Rect& solid) {
  SDL_Rect s;
  if (solid.w <= 0 || solid.h <= 0 || !SDL_IntersectRect(&solid, &coverArea_, &s)) return;
  // Only tiles wholly inside; the output's last row and column of tiles may be cut short by its edge.
  const int right = s.x + s.w;
  const int bottom = s.y + s.h;
  const int x0 = (s.x + kTile - 1) / kTile;
  const int y0 = (s.y + kTile - 1) / kTile;
  const int x1 = right >= width_ ? tilesX_ : right / kTile;
  const int y1 = bottom >= height_ ? tilesY_ : bottom / kTile;
  for (int y = y0; y < y1; ++y) {
    std::uint8_t* row = covered_.data() + static_cast<std::ptrdiff_t>(y) * tilesX_;
    for (int x = x0; x < x1; ++x) row[x] = 1;
  }
}

void Renderer::MarkUncovered(const SDL_Rect& r) {
  const int x0 = std::max(0, r.x / kTile);
  const int y0 = std::max(0, r.y / kTile);
  const int x1 = std::min(tilesX_ - 1, (r.x + r.w - 1) / kTile);
  const int y1 = std::min(tilesY_ - 1, (r.y + r.h - 1) / kTile);
  if (x1 < x0 || y1 < y0) return;
  for (int y = y0; y <= y1; ++y) {
    const auto at = static_cast<std::ptrdiff_t>(y) * tilesX_;
    std::uint8_t* row = tiles_.data() + at;
    const std::uint8_t* hidden = covered_.data() + at;
    for (int x = x0; x <= x1; ++x) {
      if (hidden[x]) continue;
      markedTiles_ += row[x] ^ 1u;
      row[x] = 1;
      markedTop_ = std::min(markedTop_, y);
      markedBottom_ = std::max(markedBottom_, y);
    }
  }
}

bool Renderer::TouchesChanged(const SDL_Rect& r) const {
  if (r.w <= 0 || r.h <= 0) return false;
  const int x0 = std::max(0, r.x / kTile);
  const int y0 = std::max(0, r.y / kTile);
  const int x1 = std::min(tilesX_ - 1, (r.x + r.w - 1) / kTile);
  const int y1 = std::min(tilesY_ - 1, (r.y + r.h - 1) / kTile);
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      if (tiles_[static_cast<std::size_t>(y) * tilesX_ + x]) return true;
    }
  }
  return false;
}

void Renderer::ChangedAreas() {
  // Every command that differs from the one at its place in the last frame's list marks where it was and
  // where it is. Wherever nothing is marked, the same commands touch every pixel in the same order, so the
  // pixel is what it was.
  tilesX_ = (width_ + kTile - 1) / kTile;
  tilesY_ = (height_ + kTile - 1) / kTile;
  tiles_.assign(static_cast<std::size_t>(tilesX_) * tilesY_, 0);
  markedTiles_ = 0;
  markedTop_ = tilesY_;
  markedBottom_ = -1;
  // The two lists are matched in order; a command drawn anew or no longer drawn (a burst, a label that came
  // or went) only marks itself instead of shifting every command after it out of place.
  constexpr std::size_t kLookAhead = 12;
  const std::size_t n = commands_.size();
  const std::size_t m = lastCommands_.size();
  matched_.assign(n, 0);
  marks_.clear();
  // What differs, and the first command of this frame drawn over it.
  const auto note = [this](const SDL_Rect& r, std::size_t coveredFrom) {
    if (r.w > 0 && r.h > 0) marks_.push_back(Mark{r, coveredFrom});
  };
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < n && j < m) {
    if (SameCommand(commands_[i], lastCommands_[j])) {
      matched_[i] = 1;
      ++i;
      ++j;
      continue;
    }
    std::size_t gone = 0;  // last frame's commands not drawn any more before commands_[i]
    for (std::size_t d = 1; d <= kLookAhead && j + d < m; ++d) {
      if (SameCommand(commands_[i], lastCommands_[j + d])) {
        gone = d;
        break;
      }
    }
    std::size_t added = 0;  // new commands before lastCommands_[j]
    for (std::size_t d = 1; d <= kLookAhead && i + d < n && (gone == 0 || d < gone); ++d) {
      if (SameCommand(commands_[i + d], lastCommands_[j])) {
        added = d;
        break;
      }
    }
    if (added > 0) {
      for (; added > 0; --added, ++i) note(commands_[i].bounds, i + 1);
    } else if (gone > 0) {
      for (; gone > 0; --gone) note(lastCommands_[j++].bounds, i);
    } else {
      note(commands_[i].bounds, i + 1);
      note(lastCommands_[j++].bounds, i + 1);
      ++i;
    }
  }
  for (; i < n; ++i) note(commands_[i].bounds, i + 1);
  for (; j < m; ++j) note(lastCommands_[j].bounds, n);

  // A tile that a command drawn over the change, the same in both frames, covers with opaque pixels shows
  // what it showed (a word passing behind a button). From the last change down, the covering commands
  // above it are gathered as it goes.
  if (!marks_.empty()) {
    int x0 = width_, y0 = height_, x1 = 0, y1 = 0;
    for (const Mark& mk : marks_) {
      x0 = std::min(x0, mk.rect.x);
      y0 = std::min(y0, mk.rect.y);
      x1 = std::max(x1, mk.rect.x + mk.rect.w);
      y1 = std::max(y1, mk.rect.y + mk.rect.h);
    }
    x0 = std::max(0, x0) / kTile * kTile;
    y0 = std::max(0, y0) / kTile * kTile;
    x1 = std::min(width_, (x1 + kTile - 1) / kTile * kTile);
    y1 = std::min(height_, (y1 + kTile - 1) / kTile * kTile);
    coverArea_ = SDL_Rect{x0, y0, x1 - x0, y1 - y0};
    covered_.assign(tiles_.size(), 0);
    std::size_t k = n;
    for (auto it = marks_.rbegin(); it != marks_.rend(); ++it) {
      for (; k > it->coveredFrom; --k) {
        if (!matched_[k - 1]) continue;
        for (const SDL_Rect& s : commands_[k - 1].solid) CoverTiles(s);
      }
      MarkUncovered(it->rect);
    }
  }

  areas_.clear();
  if (markedTiles_ == 0) {
    stats_.whole = false;  // the picture is what it was: nothing to draw or send
    return;
  }
  if (markedTiles_ * 4 > tiles_.size() * 3) {
    stats_.whole = true;  // most of it: one pass over the whole output is as cheap
    return;
  }
  for (const Command& c : commands_) {
    if (c.wholeOnly && TouchesChanged(c.bounds)) {
      stats_.whole = true;
      return;
    }
  }
  stats_.whole = false;
  // Runs of changed tiles in a row, grown downwards while the next row has the very same run.
  openAreas_.clear();
  std::vector<SDL_Rect>& open = openAreas_;
  for (int y = markedTop_; y <= markedBottom_; ++y) {
    std::size_t keep = 0;
    int x = 0;
    while (x < tilesX_) {
      if (!tiles_[static_cast<std::size_t>(y) * tilesX_ + x]) {
        ++x;
        continue;
      }
      int end = x;
      while (end < tilesX_ && tiles_[static_cast<std::size_t>(y) * tilesX_ + end]) ++end;
      const SDL_Rect run{x * kTile, y * kTile, (end - x) * kTile, kTile};
      bool grown = false;
      for (std::size_t k = keep; k < open.size(); ++k) {
        if (open[k].x == run.x && open[k].w == run.w) {
          open[k].h += kTile;
          std::swap(open[k], open[keep]);
          ++keep;
          grown = true;
          break;
        }
      }
      if (!grown) {
        open.push_back(run);
        std::swap(open.back(), open[keep]);
        ++keep;
      }
      x = end;
    }
    // Those not grown this row are finished.
    for (std::size_t k = keep; k < open.size(); ++k) areas_.push_back(open[k]);
    open.resize(keep);
  }
  for (const SDL_Rect& r : open) areas_.push_back(r);
  const SDL_Rect full{0, 0, width_, height_};
  for (SDL_Rect& r : areas_) SDL_IntersectRect(&r, &full, &r);
}

void Renderer::Replay() {
  stats_ = FrameStats{commands_.size(), 0, 0, true};
  const bool canKeep = changedOnly_ && software_;
  if (canKeep && frameKept_ && keptWidth_ == width_ && keptHeight_ == height_) ChangedAreas();
  SDL_Surface* output = inBands_ && (stats_.whole || !areas_.empty()) ? OutputSurface() : nullptr;
  if (output && BandsCanDraw()) {
    DrawBands();
  } else if (stats_.whole) {
    for (const Command& c : commands_) Execute(c, nullptr, vertices_.data(), indices_.data());
  } else {
    for (const SDL_Rect& area : areas_) {
      for (const Command& c : commands_) {
        if (Overlap(c.bounds, area)) Execute(c, &area, vertices_.data(), indices_.data());
      }
    }
  }
  if (stats_.whole) {
    stats_.pixelsDrawn = static_cast<std::uint64_t>(width_) * height_;
  } else {
    for (const SDL_Rect& area : areas_) stats_.pixelsDrawn += static_cast<std::uint64_t>(area.w) * area.h;
    stats_.areas = areas_.size();
  }
  ApplySdlClip(nullptr);
  // A window on the software renderer keeps its pixels between frames: what was drawn again is all the
  // display needs.
  keptWindow_ = !options_.headless && canKeep;
  if (keptWindow_) {
    presentWhole_ = stats_.whole || windowStale_;
    if (presentWhole_) windowStale_ = false;
    presentAreas_.clear();
    if (!presentWhole_) presentAreas_.insert(presentAreas_.end(), areas_.begin(), areas_.end());
  }
  std::swap(commands_, lastCommands_);
  std::swap(vertices_, lastVertices_);
  std::swap(indices_, lastIndices_);
  frameKept_ = canKeep;
  keptWidth_ = width_;
  keptHeight_ = height_;
  hasClip_ = false;
}

void Renderer::SetChangedAreasOnly(bool on) {
  changedOnly_ = on;
  frameKept_ = false;
}

void Renderer::DrawCameraPass(Camera& camera) {
  if (camera.onPreCull) {
    auto hook = camera.onPreCull;  // the hook may replace itself
    hook(camera);
  }
  if (!camera.isActiveAndEnabled()) return;
  const SDL_Rect full{0, 0, width_, height_};
  const SDL_Rect area = camera.pixelRectRounded();
  SDL_Rect view;
  if (!SDL_IntersectRect(&area, &full, &view)) return;
  SetClip(&view);
  ActiveSorted(WorldDrawable::All(), drawables_, [](WorldDrawable* d) { return d->sortingOrder; });
  // The leading run of static layers (drawables this camera skips do not break it).
  std::size_t leading = 0;
  std::size_t staticCount = 0;
  for (; leading < drawables_.size(); ++leading) {
    const WorldDrawable& d = *drawables_[leading];
    if (!DrawnBy(d, camera)) continue;
    if (!d.staticLayer) break;
    staticCount = leading + 1;
  }
  std::size_t next = 0;
  if (staticCount > 0 && staticLayerCache_ && SDL_RenderTargetSupported(renderer_) &&
      DrawStaticLayers(camera, view, staticCount)) {
    next = staticCount;
  } else {
    const Color bg = camera.backgroundColor;
    CoverOrFlush(view);
    Command fill;
    fill.kind = Command::Kind::Fill;
    fill.blend = SDL_BLENDMODE_NONE;
    fill.color = SDL_Color{ToByte(bg.r), ToByte(bg.g), ToByte(bg.b), 255};
    fill.dst = SDL_FRect{static_cast<float>(view.x), static_cast<float>(view.y), static_cast<float>(view.w),
                         static_cast<float>(view.h)};
    fill.bounds = view;
    Emit(fill);
    if (staticCount > 0) ++staticLayerDraws_;
  }
  for (std::size_t i = next; i < drawables_.size(); ++i) {
    WorldDrawable* d = drawables_[i];
    if (!d->isActiveAndEnabled() || !DrawnBy(*d, camera)) continue;
    d->DrawWorld(*this, camera);
  }
  SetClip(nullptr);
}

bool Renderer::DrawStaticLayers(Camera& camera, const SDL_Rect& view, std::size_t count) {
  KeyHasher key;
  key.Add(width_).Add(height_).Add(view.x).Add(view.y).Add(view.w).Add(view.h);
  const Vec2 at = camera.transform().position();
  const Color bg = camera.backgroundColor;
  key.Add(at.x).Add(at.y).Add(camera.transform().rotation()).Add(camera.orthographicSize);
  key.Add(bg.r).Add(bg.g).Add(bg.b).Add(static_cast<std::uint64_t>(camera.cullingMask));
  for (std::size_t i = 0; i < count; ++i) {
    const WorldDrawable& d = *drawables_[i];
    if (!DrawnBy(d, camera)) continue;
    const Transform& t = d.transform();
    const Vec2 p = t.position();
    const Vec2 s = t.lossyScale();
    key.Add(d.serial()).Add(p.x).Add(p.y).Add(t.rotation()).Add(s.x).Add(s.y).Add(d.contentKey());
  }

  // One picture per camera; those of cameras that are gone are let go.
  StaticPicture* picture = nullptr;
  for (std::size_t i = 0; i < staticPictures_.size();) {
    StaticPicture& p = staticPictures_[i];
    if (!p.camera) {
      if (p.texture) SDL_DestroyTexture(p.texture);
      staticPictures_.erase(staticPictures_.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    if (p.camera.get() == &camera) picture = &p;
    ++i;
  }
  if (!picture) picture = &staticPictures_.emplace_back(StaticPicture{&camera, nullptr, 0, 0, 0, 0, nullptr});

  // Drawing in bands reads the picture's pixels. On SDL's software renderer the picture then lives in a
  // texture of the view's size whose pixels the bands read in place; it is drawn in a target texture made
  // for the drawing and let go after it, so the whole output's size is held only meanwhile.
  const bool streamed = software_ && inBands_;
  key.Add(static_cast<std::uint64_t>(streamed));  // drawing in bands or not changes where the picture is kept
  if (!picture->texture || picture->width != width_ || picture->height != height_ || picture->key != key.value()) {
    if (picture->texture && (streamed || picture->pixels || picture->width != width_ || picture->height != height_)) {
      SDL_DestroyTexture(picture->texture);
      picture->texture = nullptr;
      picture->pixels = nullptr;
    }
    SDL_Texture* target = picture->texture;
    if (!target)
      target = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width_, height_);
    picture->width = width_;
    picture->height = height_;
    // A clear waiting for the screen must not land in the picture.
    const bool clearWaits = clearPending_;
    clearPending_ = false;
    drawingStatic_ = true;  // drawn into the picture at once; a scaled copy kept for it would only cost memory
    if (!target || SDL_SetRenderTarget(renderer_, target) != 0) {
      drawingStatic_ = false;
      clearPending_ = clearWaits;
      Log::Warn("static layers drawn every frame: {}", SDL_GetError());
      SDL_SetRenderTarget(renderer_, nullptr);
      if (target) SDL_DestroyTexture(target);
      picture->texture = nullptr;
      SetClip(&view);
      SetStaticLayerCache(false);
      return false;
    }
    SetClip(&view);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, ToByte(bg.r), ToByte(bg.g), ToByte(bg.b), 255);
    SDL_RenderFillRect(renderer_, &view);
    for (std::size_t i = 0; i < count; ++i) {
      WorldDrawable* d = drawables_[i];
      if (DrawnBy(*d, camera)) d->DrawWorld(*this, camera);
    }
    picture->texture = target;
    if (streamed) {
      std::uint32_t* pixels = nullptr;
      SDL_Texture* kept = StreamingTexture(view.w, view.h, pixels);
      if (kept && SDL_RenderReadPixels(renderer_, &view, SDL_PIXELFORMAT_ARGB8888, pixels, view.w * 4) == 0) {
        SDL_DestroyTexture(target);
        picture->texture = kept;
        picture->pixels = pixels;
      } else if (kept) {
        SDL_DestroyTexture(kept);  // kept as it was drawn, for SDL's renderer alone
      }
    }
    SDL_SetRenderTarget(renderer_, nullptr);
    drawingStatic_ = false;
    clearPending_ = clearWaits;
    SetClip(&view);
    picture->key = key.value();
    picture->version = NextVersion();
    ++staticLayerDraws_;
  }
  CoverOrFlush(view);
  Command copy;
  copy.kind = Command::Kind::Copy;
  copy.blend = SDL_BLENDMODE_NONE;
  copy.color = SDL_Color{255, 255, 255, 255};
  copy.texture = picture->texture;
  copy.content = picture->version;
  copy.hasSrc = true;
  copy.src = picture->pixels ? SDL_Rect{0, 0, view.w, view.h} : view;
  copy.dstWhole = view;
  copy.bounds = view;
  if (picture->pixels) {
    copy.pixels = picture->pixels;
    copy.pitch = copy.textureWidth = view.w;
    copy.textureHeight = view.h;
  }
  Emit(copy);
  return true;
}

void Renderer::CoverOrFlush(const SDL_Rect& opaque) {
  if (opaque.x <= 0 && opaque.y <= 0 && opaque.x + opaque.w >= width_ && opaque.y + opaque.h >= height_) {
    clearPending_ = false;  // every pixel is about to be replaced
  } else {
    FlushClear();
  }
}

void Renderer::SetScaledCopies(bool on) {
  keepCopies_ = on;
  if (!on) {
    if (renderer_) {
      for (auto& [key, copy] : scaledCopies_) SDL_DestroyTexture(copy.texture);
    }
    scaledCopies_.clear();
  }
}

void Renderer::SetStaticLayerCache(bool on) {
  staticLayerCache_ = on;
  if (!on) DropCaches();
}

void Renderer::DropCaches() {
  // With the renderer gone its textures are gone too; with it alive they are freed here.
  if (renderer_) {
    for (StaticPicture& p : staticPictures_) {
      if (p.texture) SDL_DestroyTexture(p.texture);
    }
    for (auto& [key, copy] : scaledCopies_) SDL_DestroyTexture(copy.texture);
  }
  frameKept_ = false;
  staticPictures_.clear();
  scaledCopies_.clear();
  bands_.clear();
  bandPixels_ = nullptr;
}

void Renderer::ClearScreen(Color color) {
  // Held until something draws: a copy that covers the whole output makes it moot.
  clearColor_ = color;
  clearPending_ = true;
}

void Renderer::FlushClear() {
  if (!clearPending_ || !renderer_) return;
  clearPending_ = false;
  Command clear;
  clear.kind = Command::Kind::Clear;
  clear.color = SDL_Color{ToByte(clearColor_.r), ToByte(clearColor_.g), ToByte(clearColor_.b), 255};
  Emit(clear);
}

void Renderer::SetClip(const SDL_Rect* clip) {
  hasClip_ = clip != nullptr;
  if (clip) clip_ = *clip;
  if (renderer_ && immediate()) SDL_RenderSetClipRect(renderer_, clip);
}

void Renderer::FillRect(const SDL_FRect& rect, Color color, BlendMode blend) {
  if (color.a <= 0.0f || rect.w <= 0.0f || rect.h <= 0.0f) return;
  FlushClear();
  Command fill;
  fill.kind = Command::Kind::Fill;
  fill.blend = ToSdlBlend(blend);
  fill.color = ToSdl(color);
  fill.dst = rect;
  fill.bounds = Outer(rect.x, rect.y, rect.x + rect.w, rect.y + rect.h, 1);
  Emit(fill);
}

SDL_Texture* Renderer::Upload(Texture& texture) { return texture.Upload(renderer_, token_); }

void Renderer::DrawTexture(Texture& texture, const SDL_FRect& dst, Color tint, float angleDegrees, const SDL_Rect* src,
                           SDL_RendererFlip flip, BlendMode blend) {
  if (tint.a <= 0.0f || dst.w <= 0.0f || dst.h <= 0.0f) return;
  FlushClear();
  SDL_Texture* t = nullptr;
  std::uint64_t content = texture.id();
  SDL_Rect whole{};
  const ScaledEntry* kept = nullptr;
  if (software_ && keepCopies_ && !drawingStatic_ && angleDegrees == 0.0f && flip == SDL_FLIP_NONE && !src) {
    // SDL's software copy scales into a scratch surface at every call; a copy already at the size lands
    // pixel for pixel instead, with the same pixels. Clipped, it is still the whole picture clipped: SDL
    // would scale the visible part alone, from a rounded part of the source, so a picture crossing an edge
    // shifted by a fraction of a pixel, and its pixels depended on the clip.
    whole =
        SDL_Rect{static_cast<int>(dst.x), static_cast<int>(dst.y), static_cast<int>(dst.w), static_cast<int>(dst.h)};
    const bool scaled = whole.w != texture.width() || whole.h != texture.height();
    if (deferring()) return NeedAhead(texture, scaled && whole.w > 0 && whole.h > 0 ? &whole : nullptr);
    if (scaled && whole.w > 0 && whole.h > 0) {
      kept = ScaledCopy(texture, whole.w, whole.h);
      if (kept) {
        t = kept->texture;
        content = kept->version;
      }
    }
  }
  if (deferring()) return NeedAhead(texture, nullptr);
  const bool copy = t != nullptr;
  if (!t) t = Upload(texture);
  if (!t) return;
  Command c;
  c.texture = t;
  c.content = content;
  if (software_) {
    if (copy) {
      c.pixels = kept->pixels;
      c.pitch = c.textureWidth = whole.w;
      c.textureHeight = whole.h;
    } else {
      c.pixels = texture.pixels().data();
      c.pitch = c.textureWidth = texture.width();
      c.textureHeight = texture.height();
    }
  }
  c.color = ToSdl(tint);
  c.blend = ToSdlBlend(blend);
  c.hasSrc = src != nullptr;
  if (src) c.src = *src;
  if (copy) {
    c.kind = Command::Kind::Copy;
    c.dstWhole = whole;
    c.bounds = whole;
  } else if (angleDegrees == 0.0f && flip == SDL_FLIP_NONE) {
    c.kind = Command::Kind::CopyFloat;
    c.dst = dst;
    c.bounds = Outer(dst.x, dst.y, dst.x + dst.w, dst.y + dst.h, 1);
    // SDL scales a copy after clipping it.
    const int fromW = src ? src->w : texture.width();
    const int fromH = src ? src->h : texture.height();
    c.wholeOnly = static_cast<int>(dst.w) != fromW || static_cast<int>(dst.h) != fromH;
  } else {
    c.kind = Command::Kind::CopyTurned;
    c.dst = dst;
    c.angle = angleDegrees;
    c.flip = flip;
    // The turned rectangle's extent about its centre, and a few pixels for SDL's rounding.
    const float rad = angleDegrees * (3.14159265358979f / 180.0f);
    const float co = std::fabs(std::cos(rad));
    const float si = std::fabs(std::sin(rad));
    const float hw = 0.5f * (dst.w * co + dst.h * si);
    const float hh = 0.5f * (dst.w * si + dst.h * co);
    const float cx = dst.x + dst.w * 0.5f;
    const float cy = dst.y + dst.h * 0.5f;
    c.bounds = Outer(cx - hw, cy - hh, cx + hw, cy + hh, 3);
  }
  if (!src && c.kind != Command::Kind::CopyTurned && (blend == BlendMode::Alpha || blend == BlendMode::Additive)) {
    const SDL_FRect drawn = copy ? SDL_FRect{static_cast<float>(whole.x), static_cast<float>(whole.y),
                                             static_cast<float>(whole.w), static_cast<float>(whole.h)}
                                 : dst;
    if (!ClipToVisible(texture, drawn, c.bounds)) return;
    // Blended at full alpha, the opaque middle of a copy pixel for pixel, or of a kept scaled one, hides
    // what lies under it.
    const bool onPixels = SameBits(drawn.x, std::floor(drawn.x)) && SameBits(drawn.y, std::floor(drawn.y)) &&
                          SameBits(drawn.w, std::floor(drawn.w)) && SameBits(drawn.h, std::floor(drawn.h));
    if (blend == BlendMode::Alpha && c.color.a == 255 && !c.wholeOnly && onPixels) {
      SolidWhereDrawn(texture, drawn, c.solid);
    }
  }
  Emit(c);
}

const Renderer::ScaledEntry* Renderer::ScaledCopy(Texture& texture, int w, int h) {
  const ScaledKey key{texture.id(), w, h};
  if (auto it = scaledCopies_.find(key); it != scaledCopies_.end()) {
    it->second.lastUsed = framesRendered_;
    return &it->second;
  }
  // Scaled straight into the texture's own pixels, which the bands then read: one copy in memory.
  std::uint32_t* pixels = nullptr;
  SDL_Texture* t = StreamingTexture(w, h, pixels);
  if (!t) return nullptr;
  bool made = false;
  for (AheadCopy& c : aheadCopies_) {
    if (c.texture == &texture && c.width == w && c.height == h && !c.pixels.empty()) {  // made ahead
      std::memcpy(pixels, c.pixels.data(), c.pixels.size() * 4);
      c.pixels = {};
      made = true;
    }
  }
  if (!made && !StretchLinear(texture, w, h, pixels)) {
    SDL_DestroyTexture(t);
    return nullptr;
  }
  return &scaledCopies_.emplace(key, ScaledEntry{t, framesRendered_, NextVersion(), pixels}).first->second;
}

SDL_Texture* Renderer::StreamingTexture(int w, int h, std::uint32_t*& pixels) {
  SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
  if (!t) return nullptr;
  // SDL's software renderer hands out the texture's own surface, which stays where it is for the texture's
  // life: its pixels are written and read there, with no copy to upload.
  void* at = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(t, nullptr, &at, &pitch) != 0 || pitch != w * 4) {
    if (at) SDL_UnlockTexture(t);
    SDL_DestroyTexture(t);
    return nullptr;
  }
  SDL_UnlockTexture(t);
  pixels = static_cast<std::uint32_t*>(at);
  return t;
}

void Renderer::ForgetUnusedCopies() {
  // A copy not drawn for a while (a size a tween passed through, a closed panel) goes.
  constexpr std::uint64_t kKeepFrames = 120;
  for (auto it = scaledCopies_.begin(); it != scaledCopies_.end();) {
    if (it->second.lastUsed + kKeepFrames < framesRendered_) {
      SDL_DestroyTexture(it->second.texture);
      it = scaledCopies_.erase(it);
    } else {
      ++it;
    }
  }
}

void Renderer::DrawPicture(PictureCache& cache, Texture& texture, const SDL_FRect& dst, Color tint, float angleDegrees,
                           SDL_RendererFlip flip) {
  if (tint.a <= 0.0f || dst.w <= 0.0f || dst.h <= 0.0f || !renderer_) return;
  float angle = std::fmod(angleDegrees, 360.0f);
  if (angle < 0.0f) angle += 360.0f;
  // Unturned it is an ordinary copy (kept at its size by DrawTexture); a GPU turns pictures for nothing; a
  // static layer is drawn once.
  if ((angle == 0.0f && flip == SDL_FLIP_NONE) || !software_ || !keepCopies_ || drawingStatic_) {
    return DrawTexture(texture, dst, tint, angle, nullptr, flip);
  }
  if (deferring()) return NeedAhead(texture, nullptr);
  // Whole pixels, as SDL takes a destination rectangle.
  const int w = static_cast<int>(dst.w);
  const int h = static_cast<int>(dst.h);
  if (w <= 0 || h <= 0) return;
  FlushClear();
  if (cache.owner_ != renderer_ || cache.ownerLife_.lock() != token_) {
    cache.Release();
    cache.owner_ = renderer_;
    cache.ownerLife_ = token_;
  }

  // A frame's list holds each kept picture once: a second drawing of it in the same frame that would
  // change it is turned by SDL instead.
  const std::uint64_t frame = framesRendered_ + 1;
  const int sideNeeded =
      static_cast<int>(std::ceil(std::sqrt(static_cast<double>(w) * w + static_cast<double>(h) * h))) + 2;
  // Turns that move the picture's rim by less than a quarter pixel look alike: the angle goes in steps of
  // that, so a settling piece rocking by hundredths of a degree keeps its picture and draws nothing new.
  const float step = 0.25f / (0.5f * static_cast<float>(sideNeeded - 2)) * kRadToDeg;
  angle = std::nearbyint(angle / step) * step;
  if (angle >= 360.0f) angle -= 360.0f;
  if (!immediate() && cache.recordedFrame_ == frame &&
      (cache.textureId_ != texture.id() || cache.width_ != w || cache.height_ != h || cache.side_ != sideNeeded ||
       !cache.turnedValid_ || cache.angle_ != angle || cache.flip_ != flip)) {
    return DrawTexture(texture, dst, tint, angle, nullptr, flip);
  }
  if (!immediate()) cache.recordedFrame_ = frame;

  // At the on-screen size, filtered as SDL scales a copy.
  if (cache.textureId_ != texture.id() || cache.width_ != w || cache.height_ != h) {
    cache.scaled_.resize(static_cast<std::size_t>(w) * h);
    if (!StretchLinear(texture, w, h, cache.scaled_.data())) {
      return DrawTexture(texture, dst, tint, angleDegrees, nullptr, flip);
    }
    cache.textureId_ = texture.id();
    cache.width_ = w;
    cache.height_ = h;
    cache.turnedValid_ = false;
    ++cache.rebuilds_;
  }

  // Turned, in a square that holds the picture at any angle, centred where dst is.
  const int side = sideNeeded;
  if (cache.side_ != side) {
    if (cache.turnedTexture_) SDL_DestroyTexture(cache.turnedTexture_);
    cache.turned_ = nullptr;
    cache.turnedTexture_ = StreamingTexture(side, side, cache.turned_);
    cache.side_ = side;
    cache.turnedValid_ = false;
  }
  if (!cache.turnedTexture_) return DrawTexture(texture, dst, tint, angleDegrees, nullptr, flip);
  if (!cache.turnedValid_ || cache.angle_ != angle || cache.flip_ != flip) {
    const bool flipX = (flip & SDL_FLIP_HORIZONTAL) != 0;
    const bool flipY = (flip & SDL_FLIP_VERTICAL) != 0;
    if (immediate()) {
      SDL_RenderFlush(renderer_);
      cache.bounds_ = TurnPicture(cache.scaled_.data(), w, h, angle, flipX, flipY, side, cache.turned_);
    } else {
      // Turned with the frame's other pictures once the list is written, on every core; the copy takes the
      // part the turned picture can cover (what lies outside its visible pixels there is clear).
      cache.bounds_ = TurnedBounds(w, h, angle, side);
      pendingTurns_.push_back(TurnJob{&cache, w, h, angle, flipX, flipY, side});
    }
    cache.angle_ = angle;
    cache.flip_ = flip;
    cache.turnedValid_ = true;
    cache.version_ = NextVersion();
    ++cache.rebuilds_;
  }
  if (cache.bounds_.w <= 0) return;
  // The square's corner in whole pixels, so that the copy lands pixel for pixel.
  const float left = std::floor(dst.x + dst.w * 0.5f - static_cast<float>(side) * 0.5f);
  const float top = std::floor(dst.y + dst.h * 0.5f - static_cast<float>(side) * 0.5f);
  const SDL_Rect& part = cache.bounds_;
  const SDL_FRect to{left + static_cast<float>(part.x), top + static_cast<float>(part.y), static_cast<float>(part.w),
                     static_cast<float>(part.h)};
  Command c;
  c.kind = Command::Kind::CopyFloat;
  c.texture = cache.turnedTexture_;
  c.content = cache.version_;
  c.color = ToSdl(tint);
  c.blend = SDL_BLENDMODE_BLEND;
  c.hasSrc = true;
  c.src = part;
  c.dst = to;
  c.bounds = Outer(to.x, to.y, to.x + to.w, to.y + to.h, 1);
  c.pixels = cache.turned_;
  c.pitch = c.textureWidth = c.textureHeight = side;
  Emit(c);
}

bool Renderer::StretchLinear(Texture& texture, int w, int h, std::uint32_t* out) {
  const std::span<const std::uint32_t> source = texture.pixels();
  SDL_Surface* from =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(source.data()), texture.width(), texture.height(),
                                         32, texture.width() * 4, SDL_PIXELFORMAT_ARGB8888);
  SDL_Surface* to = SDL_CreateRGBSurfaceWithFormatFrom(out, w, h, 32, w * 4, SDL_PIXELFORMAT_ARGB8888);
  const bool done = from && to && SDL_SoftStretchLinear(from, nullptr, to, nullptr) == 0;
  if (from) SDL_FreeSurface(from);
  if (to) SDL_FreeSurface(to);
  return done;
}

void Renderer::DrawTriangles(Texture* texture, std::span<const SDL_Vertex> vertices, std::span<const int> indices,
                             BlendMode blend) {
  if (vertices.empty()) return;
  if (deferring()) {
    if (texture) NeedAhead(*texture, nullptr);
    return;
  }
  FlushClear();
  SDL_Texture* t = texture ? Upload(*texture) : nullptr;
  if (texture && !t) return;
  Command c;
  c.kind = Command::Kind::Geometry;
  c.texture = t;
  c.content = texture ? texture->id() : 0;
  c.color = SDL_Color{255, 255, 255, 255};
  c.blend = ToSdlBlend(blend);
  float x0 = vertices[0].position.x, x1 = x0, y0 = vertices[0].position.y, y1 = y0;
  for (const SDL_Vertex& v : vertices) {
    x0 = std::min(x0, v.position.x);
    x1 = std::max(x1, v.position.x);
    y0 = std::min(y0, v.position.y);
    y1 = std::max(y1, v.position.y);
  }
  c.bounds = Outer(x0, y0, x1, y1, 1);
  c.vertexCount = static_cast<int>(vertices.size());
  c.indexCount = static_cast<int>(indices.size());
  if (immediate()) {
    c.hasClip = hasClip_;
    c.clip = clip_;
    Execute(c, nullptr, vertices.data(), indices.data());
    return;
  }
  // The list keeps its own copy of the triangles.
  c.firstVertex = static_cast<int>(vertices_.size());
  c.firstIndex = static_cast<int>(indices_.size());
  vertices_.insert(vertices_.end(), vertices.begin(), vertices.end());
  indices_.insert(indices_.end(), indices.begin(), indices.end());
  Emit(c);
}

std::shared_ptr<Texture> Renderer::WhiteTexture() {
  static const std::shared_ptr<Texture> white =
      std::make_shared<Texture>(1, 1, std::vector<std::uint32_t>{0xFFFFFFFFu}, "white");
  return white;
}

std::shared_ptr<Texture> Renderer::SoftDotTexture() {
  static const std::shared_ptr<Texture> dot = [] {
    constexpr int kSize = 64;
    std::vector<std::uint32_t> px(std::size_t{kSize} * kSize);
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        const float dx = (static_cast<float>(x) + 0.5f) / (kSize / 2.0f) - 1.0f;
        const float dy = (static_cast<float>(y) + 0.5f) / (kSize / 2.0f) - 1.0f;
        const float d = std::sqrt(dx * dx + dy * dy);
        // A solid core with a soft rim: reads as a round dot at any size.
        const float t = Clamp01((1.0f - d) / 0.45f);
        const float a = t * t * (3.0f - 2.0f * t);
        px[static_cast<std::size_t>(y) * kSize + x] =
            (static_cast<std::uint32_t>(std::lround(a * 255.0f)) << 24) | 0xFFFFFFu;
      }
    }
    return std::make_shared<Texture>(kSize, kSize, std::move(px), "soft-dot");
  }();
  return dot;
}

bool InstallRenderer(Engine& engine, RenderOptions options, std::string* error) {
  try {
    engine.AddSystem<Renderer>(Phase::Render, std::move(options));
    return true;
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return false;
  }
}

namespace Screen {
int width() {
  const Renderer* r = Renderer::TryGet();
  return r ? r->width() : 0;
}
int height() {
  const Renderer* r = Renderer::TryGet();
  return r ? r->height() : 0;
}
}  // namespace Screen

}  // namespace eng
