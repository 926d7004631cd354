#include "engine/render/WindowPlacement.hpp"

#include <algorithm>
#include <cstdint>

#include "engine/core/Assert.hpp"

namespace eng {

namespace {

// 64-bit throughout: stored corners near INT_MAX must not wrap round.
struct Box {
  std::int64_t x, y, w, h;
};
Box ToBox(const SDL_Rect& r) { return {r.x, r.y, std::max<std::int64_t>(0, r.w), std::max<std::int64_t>(0, r.h)}; }

std::int64_t Overlap(const Box& a, const Box& b) {
  const std::int64_t w = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
  const std::int64_t h = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
  return w > 0 && h > 0 ? w * h : 0;
}

double CentreDistance(const Box& a, const Box& b) {
  const double dx = static_cast<double>(2 * a.x + a.w - 2 * b.x - b.w);
  const double dy = static_cast<double>(2 * a.y + a.h - 2 * b.y - b.h);
  return dx * dx + dy * dy;
}

}  // namespace

SDL_Rect ChooseDisplay(const SDL_Rect& wanted, std::span<const SDL_Rect> displays) {
  MD_ASSERT(!displays.empty(), "callers place a window only when there is a display");
  const Box w = ToBox(wanted);
  const SDL_Rect* best = &displays.front();
  std::int64_t bestOverlap = -1;
  for (const SDL_Rect& d : displays) {
    const std::int64_t o = Overlap(w, ToBox(d));
    if (o > bestOverlap) {
      bestOverlap = o;
      best = &d;
    }
  }
  if (bestOverlap > 0) return *best;
  for (const SDL_Rect& d : displays) {
    if (CentreDistance(w, ToBox(d)) < CentreDistance(w, ToBox(*best))) best = &d;
  }
  return *best;
}

SDL_Rect FitOntoDisplays(const SDL_Rect& wanted, std::span<const SDL_Rect> displays, SDL_Point minimum) {
  const Box d = ToBox(ChooseDisplay(wanted, displays));
  const Box w = ToBox(wanted);
  const std::int64_t width = std::min(std::max<std::int64_t>(w.w, minimum.x), d.w);
  const std::int64_t height = std::min(std::max<std::int64_t>(w.h, minimum.y), d.h);
  const std::int64_t x = std::clamp(w.x, d.x, d.x + d.w - width);
  const std::int64_t y = std::clamp(w.y, d.y, d.y + d.h - height);
  return {static_cast<int>(x), static_cast<int>(y), static_cast<int>(width), static_cast<int>(height)};
}

}  // namespace eng

// ---- the renderer's window: where it opens, fullscreen and back ----

#include <cmath>
#include <vector>

#include "engine/core/Log.hpp"
#include "engine/render/Renderer.hpp"

namespace eng {

namespace {

std::vector<SDL_Rect> UsableDisplays() {
  std::vector<SDL_Rect> out;
  const int n = SDL_GetNumVideoDisplays();
  for (int i = 0; i < n; ++i) {
    SDL_Rect r;
    if (SDL_GetDisplayUsableBounds(i, &r) == 0 && r.w > 0 && r.h > 0) out.push_back(r);
  }
  return out;
}

}  // namespace

SDL_Rect Renderer::InitialWindowRect() const {
  // Fit the asked-for size on the first display, keeping its shape, centred.
  const std::vector<SDL_Rect> displays = UsableDisplays();
  int w = options_.width, h = options_.height;
  if (!displays.empty()) {
    const SDL_Rect& usable = displays.front();
    const float fit = std::min({1.0f, 0.95f * static_cast<float>(usable.w) / static_cast<float>(w),
                                0.9f * static_cast<float>(usable.h) / static_cast<float>(h)});
    w = std::max(1, static_cast<int>(std::lround(static_cast<float>(w) * fit)));
    h = std::max(1, static_cast<int>(std::lround(static_cast<float>(h) * fit)));
  }
  return {static_cast<int>(SDL_WINDOWPOS_CENTERED), static_cast<int>(SDL_WINDOWPOS_CENTERED), w, h};
}

void Renderer::PlaceWindow(std::optional<SDL_Rect> placement, bool fullscreen) {
  if (!window_) {
    fullscreen_ = fullscreen;
    return;
  }
  const std::vector<SDL_Rect> displays = UsableDisplays();
  if (placement && !displays.empty()) {
    windowed_ = FitOntoDisplays(*placement, displays, kMinimumWindow);
    SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
    SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
  }
  SDL_ShowWindow(window_);
  // Once shown, the window manager puts its frame round the window (soon, not at once: a busy or late window
  // manager may take seconds), where the picture was asked to be, which moves the picture by the frame's
  // size; and the frame has to fit on the display as well. Nothing waits for it: every frame looks whether
  // it has come (FitFrame), for as long as it takes, and without a window manager none comes.
  fitPending_ = placement && !displays.empty();
  FitFrame();
  SetFullscreen(fullscreen);
  RefreshSize();
}

void Renderer::FitFrame() {
  if (!fitPending_ || !window_) return;
  // SDL learns the frame's size from the window manager's frame event (read as the frame's events are);
  // asking it costs nothing.
  int top = 0, left = 0, bottom = 0, right = 0;
  const bool framed =
      SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) == 0 && (top | left | bottom | right) != 0;
  if (!framed) return;
  fitPending_ = false;
  const std::vector<SDL_Rect> displays = UsableDisplays();
  if (displays.empty()) return;
  // Positions are the picture's corner; SDL moves the frame round it from now on. A window that went
  // fullscreen meanwhile keeps the fitted place for its way back.
  const SDL_Rect frame =
      FitOntoDisplays({windowed_.x - left, windowed_.y - top, windowed_.w + left + right, windowed_.h + top + bottom},
                      displays, {kMinimumWindow.x + left + right, kMinimumWindow.y + top + bottom});
  windowed_ = {frame.x + left, frame.y + top, frame.w - left - right, frame.h - top - bottom};
  if (!fullscreen_) {
    SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
    SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
  }
}

void Renderer::SetFullscreen(bool on) {
  if (on == fullscreen_) return;
  if (!window_) {
    fullscreen_ = on;
    return;
  }
  if (on) {
    if (const auto placement = windowedPlacement()) windowed_ = *placement;
  }
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    Log::Warn("cannot {} fullscreen: {}", on ? "go" : "leave", SDL_GetError());
    return;
  }
  fullscreen_ = on;
  if (!on) {
    // Some window systems forget the old rectangle on the way back.
    SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
    SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
  }
  // The new size arrives as a window event, like any other resize, so a recording sees it where the game does.
}

std::optional<SDL_Rect> Renderer::windowedPlacement() const {
  if (!window_) return std::nullopt;
  if (fullscreen_ || (SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED)) != 0) {
    return windowed_;
  }
  SDL_Rect r{};
  SDL_GetWindowPosition(window_, &r.x, &r.y);
  SDL_GetWindowSize(window_, &r.w, &r.h);
  return r;
}

}  // namespace eng
