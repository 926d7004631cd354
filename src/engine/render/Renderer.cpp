#include "engine/render/Renderer.hpp"

#include <SDL_image.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "engine/core/Log.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Drawable.hpp"
#include "engine/render/Texture.hpp"

namespace eng {

namespace {

// The live renderer, kept here because cameras ask for the screen size many times a frame.
Renderer* g_renderer = nullptr;

Uint8 ToByte(float v) { return static_cast<Uint8>(std::lround(Clamp01(v) * 255.0f)); }

SDL_BlendMode ToSdlBlend(BlendMode b) { return b == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND; }

template <typename T>
std::vector<T*> ActiveSorted(const std::vector<T*>& all, auto&& order) {
  std::vector<T*> out;
  out.reserve(all.size());
  for (T* d : all) {
    if (d->isActiveAndEnabled()) out.push_back(d);
  }
  std::stable_sort(out.begin(), out.end(), [&](T* a, T* b) { return order(a) < order(b); });
  return out;
}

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
  // SDL would fall back to an invisible offscreen window; a window nobody can see is no window.
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  const bool askedForDriver = asked && *asked;
  if (!askedForDriver && !SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY")) {
    throw std::runtime_error("no display: neither DISPLAY nor WAYLAND_DISPLAY is set (SDL_VIDEODRIVER picks another)");
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    throw std::runtime_error(std::string("no video device: ") + SDL_GetError());
  }
  videoInitialised_ = true;
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if (!askedForDriver && (driver == "offscreen" || driver == "dummy")) {
    DestroyOutput();
    throw std::runtime_error("no display: SDL found only its \"" + driver + "\" video driver");
  }

  // Fit the asked-for size on the display, keeping its shape.
  int w = options_.width, h = options_.height;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
    const float fit = std::min({1.0f, 0.95f * static_cast<float>(usable.w) / static_cast<float>(w),
                                0.9f * static_cast<float>(usable.h) / static_cast<float>(h)});
    w = std::max(1, static_cast<int>(std::lround(static_cast<float>(w) * fit)));
    h = std::max(1, static_cast<int>(std::lround(static_cast<float>(h) * fit)));
  }
  Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI;
  if (options_.resizable) flags |= SDL_WINDOW_RESIZABLE;
  window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
  if (!window_) {
    const std::string reason = std::string("cannot open a window: ") + SDL_GetError();
    DestroyOutput();
    throw std::runtime_error(reason);
  }
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
  if (!renderer_) {
    Log::Debug("no accelerated renderer ({}), drawing in software", SDL_GetError());
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!renderer_) {
    const std::string reason = std::string("cannot draw into the window: ") + SDL_GetError();
    DestroyOutput();
    throw std::runtime_error(reason);
  }
  SDL_SetWindowMinimumSize(window_, 180, 380);
  token_ = std::make_shared<int>(0);
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer_, &info) == 0) Log::Debug("renderer: {}", info.name);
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
  width_ = width;
  height_ = height;
  hasClip_ = false;
}

void Renderer::DestroyOutput() {
  token_.reset();  // textures see their copies are gone with the renderer
  if (renderer_) SDL_DestroyRenderer(renderer_);
  renderer_ = nullptr;
  if (surface_) SDL_FreeSurface(surface_);
  surface_ = nullptr;
  if (window_) SDL_DestroyWindow(window_);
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
    RenderNow();
  } else {
    RefreshSize();
    if (width_ <= 0 || height_ <= 0 || (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED)) return;
    RenderNow();
  }
  std::vector<std::filesystem::path> shots;
  shots.swap(pendingShots_);
  for (const auto& p : shots) {
    std::string error;
    if (!Save(p, error)) Log::Error("screenshot {}: {}", p.string(), error);
  }
  if (!options_.headless) SDL_RenderPresent(renderer_);
}

void Renderer::RequestScreenshot(std::filesystem::path png) { pendingShots_.push_back(std::move(png)); }

bool Renderer::RenderAndSave(const std::filesystem::path& png, std::string& error) {
  RefreshSize();
  RenderNow();
  return Save(png, error);
}

namespace {
// IMG_SavePNG closes its own file and drops what the close says, so a full disk went unnoticed: the file is
// ours here, and every write, the flush and the close are checked.
bool WritePng(SDL_Surface* surface, const std::filesystem::path& png, std::string& error) {
  std::FILE* file = std::fopen(png.c_str(), "wb");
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
  if (!shot) {
    error = SDL_GetError();
  } else if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels, shot->pitch) != 0) {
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
                                                static_cast<std::ptrdiff_t>(y) * surface_->pitch + x * 4);
  } else {
    RenderNow();
    const SDL_Rect one{x, y, 1, 1};
    if (SDL_RenderReadPixels(renderer_, &one, SDL_PIXELFORMAT_ARGB8888, &p, 4) != 0) return Color::Clear();
  }
  return Color{static_cast<float>((p >> 16) & 0xFF) / 255.0f, static_cast<float>((p >> 8) & 0xFF) / 255.0f,
               static_cast<float>(p & 0xFF) / 255.0f, static_cast<float>(p >> 24) / 255.0f};
}

void Renderer::RenderNow() {
  if (!renderer_) return;
  SDL_RenderSetViewport(renderer_, nullptr);
  SetClip(nullptr);
  ClearScreen(Color::Black());

  for (Camera* cam : Camera::AllActive()) DrawCameraPass(*cam);

  // Canvases go over every camera, kept inside the main camera's picture.
  SDL_Rect area{0, 0, width_, height_};
  if (Camera* main = Camera::main()) area = main->pixelRectRounded();
  const SDL_Rect full{0, 0, width_, height_};
  SDL_Rect clipped;
  if (SDL_IntersectRect(&area, &full, &clipped)) {
    SetClip(&clipped);
    const auto layers = ActiveSorted(ScreenLayer::All(), [](ScreenLayer* l) { return l->layerOrder(); });
    for (ScreenLayer* layer : layers) {
      if (layer->isActiveAndEnabled()) layer->DrawScreen(*this);
    }
  }
  SetClip(nullptr);
  ++framesRendered_;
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
  const Color bg = camera.backgroundColor;
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, ToByte(bg.r), ToByte(bg.g), ToByte(bg.b), 255);
  SDL_RenderFillRect(renderer_, &view);

  const auto drawables = ActiveSorted(WorldDrawable::All(), [](WorldDrawable* d) { return d->sortingOrder; });
  for (WorldDrawable* d : drawables) {
    if (!d->isActiveAndEnabled()) continue;
    const int layer = d->gameObject().layer();
    if (layer >= 0 && layer < 32 && !(camera.cullingMask & (1u << layer))) continue;
    d->DrawWorld(*this, camera);
  }
  SetClip(nullptr);
}

void Renderer::ClearScreen(Color color) {
  if (!renderer_) return;
  const bool had = hasClip_;
  const SDL_Rect keep = clip_;
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, ToByte(color.r), ToByte(color.g), ToByte(color.b), 255);
  SDL_RenderClear(renderer_);
  if (had) SDL_RenderSetClipRect(renderer_, &keep);
}

void Renderer::SetClip(const SDL_Rect* clip) {
  hasClip_ = clip != nullptr;
  if (clip) clip_ = *clip;
  if (renderer_) SDL_RenderSetClipRect(renderer_, clip);
}

void Renderer::FillRect(const SDL_FRect& rect, Color color, BlendMode blend) {
  if (color.a <= 0.0f || rect.w <= 0.0f || rect.h <= 0.0f) return;
  SDL_SetRenderDrawBlendMode(renderer_, ToSdlBlend(blend));
  SDL_SetRenderDrawColor(renderer_, ToByte(color.r), ToByte(color.g), ToByte(color.b), ToByte(color.a));
  SDL_RenderFillRectF(renderer_, &rect);
}

SDL_Texture* Renderer::Upload(Texture& texture) { return texture.Upload(renderer_, token_); }

void Renderer::DrawTexture(Texture& texture, const SDL_FRect& dst, Color tint, float angleDegrees, const SDL_Rect* src,
                           SDL_RendererFlip flip, BlendMode blend) {
  if (tint.a <= 0.0f || dst.w <= 0.0f || dst.h <= 0.0f) return;
  SDL_Texture* t = Upload(texture);
  if (!t) return;
  SDL_SetTextureColorMod(t, ToByte(tint.r), ToByte(tint.g), ToByte(tint.b));
  SDL_SetTextureAlphaMod(t, ToByte(tint.a));
  SDL_SetTextureBlendMode(t, ToSdlBlend(blend));
  if (angleDegrees == 0.0f && flip == SDL_FLIP_NONE) {
    SDL_RenderCopyF(renderer_, t, src, &dst);
  } else {
    SDL_RenderCopyExF(renderer_, t, src, &dst, angleDegrees, nullptr, flip);
  }
}

void Renderer::DrawTriangles(Texture* texture, std::span<const SDL_Vertex> vertices, std::span<const int> indices,
                             BlendMode blend) {
  if (vertices.empty()) return;
  SDL_Texture* t = texture ? Upload(*texture) : nullptr;
  if (texture && !t) return;
  if (t) {
    SDL_SetTextureColorMod(t, 255, 255, 255);
    SDL_SetTextureAlphaMod(t, 255);
    SDL_SetTextureBlendMode(t, ToSdlBlend(blend));
  }
  SDL_SetRenderDrawBlendMode(renderer_, ToSdlBlend(blend));
  SDL_RenderGeometry(renderer_, t, vertices.data(), static_cast<int>(vertices.size()),
                     indices.empty() ? nullptr : indices.data(), static_cast<int>(indices.size()));
}

std::shared_ptr<Texture> Renderer::WhiteTexture() {
  static const std::shared_ptr<Texture> white =
      std::make_shared<Texture>(1, 1, std::vector<std::uint32_t>{0xFFFFFFFFu}, "white");
  return white;
}

std::shared_ptr<Texture> Renderer::SoftDotTexture() {
  static const std::shared_ptr<Texture> dot = [] {
    constexpr int kSize = 64;
    std::vector<std::uint32_t> px(kSize * kSize);
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        const float dx = (static_cast<float>(x) + 0.5f) / (kSize / 2.0f) - 1.0f;
        const float dy = (static_cast<float>(y) + 0.5f) / (kSize / 2.0f) - 1.0f;
        const float d = std::sqrt(dx * dx + dy * dy);
        // A solid core with a soft rim: reads as a round dot at any size.
        const float t = Clamp01((1.0f - d) / 0.45f);
        const float a = t * t * (3.0f - 2.0f * t);
        px[static_cast<std::size_t>(y) * kSize + x] = (static_cast<std::uint32_t>(std::lround(a * 255.0f)) << 24) | 0xFFFFFFu;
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
