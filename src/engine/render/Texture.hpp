#pragma once
// A picture in memory that the renderer uploads when it first draws it. Pixels are kept (straight alpha,
// 0xAARRGGBB) so that a new renderer (a resize of the offscreen target, the next test's engine) can upload
// them again; the GPU copy belongs to the renderer that made it.
// A painted texture makes its pixels on first use instead (a picture that is never shown costs nothing).

#include <SDL.h>
#include <cairo.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace eng {

class Texture {
 public:
  // Straight-alpha RGBA bytes, row by row, 4 bytes a pixel.
  static std::shared_ptr<Texture> FromRGBA(int width, int height, std::span<const std::uint8_t> rgba,
                                           std::string name = {});
  // Cairo's ARGB32 is premultiplied; it is converted to straight alpha here.
  static std::shared_ptr<Texture> FromCairo(cairo_surface_t* surface, std::string name = {});
  // Straight-alpha 0xAARRGGBB pixels.
  static std::shared_ptr<Texture> FromARGB(int width, int height, std::vector<std::uint32_t> argb,
                                           std::string name = {});

  // Makes width x height straight-alpha pixels; called on the thread that first needs them.
  using Painter = std::function<std::vector<std::uint32_t>()>;
  static std::shared_ptr<Texture> Painted(int width, int height, Painter paint, std::string name = {});
  // Paints those of `textures` that have no pixels yet, on every core (nothing else may use them meanwhile).
  static void PaintAll(std::span<const std::shared_ptr<Texture>> textures);

  Texture(int width, int height, std::vector<std::uint32_t> argb, std::string name);
  Texture(int width, int height, Painter paint, std::string name);
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  const std::string& name() const { return name_; }
  // Unique among all textures the process ever makes (an address can be reused, this cannot).
  std::uint64_t id() const { return id_; }
  // Straight-alpha 0xAARRGGBB.
  std::uint32_t PixelAt(int x, int y) const { return pixels()[static_cast<std::size_t>(y) * width_ + x]; }
  // Straight-alpha 0xAARRGGBB, row by row (a painted texture paints them here if it has none).
  std::span<const std::uint32_t> pixels() const;
  // False for a painted texture that has not been painted yet.
  bool hasPixels() const { return !pixels_.empty(); }
  // The smallest rectangle, in pixels, that holds every pixel not wholly transparent (empty when there is
  // none). Worked out on first use, and again after a repaint.
  SDL_Rect OpaqueBounds() const;
  // Two rectangles, in pixels, of wholly opaque pixels through the middle: the widest band across it and
  // the tallest one down it (empty where the middle pixel is not opaque). What is drawn under them does not
  // show. Worked out on first use, and again after a repaint.
  const std::array<SDL_Rect, 2>& SolidBands() const;

  // New pixels of the same size, in place of the old (a label whose text changed): the picture counts as
  // a new one (a new id), and a renderer's copy takes them on its next use, without being made again.
  void Repaint(std::span<const std::uint32_t> argb);

  // The renderer's copy, made on first use. `owner` tells whether that renderer still lives.
  SDL_Texture* Upload(SDL_Renderer* renderer, const std::shared_ptr<const void>& owner);

 private:
  // Throws std::invalid_argument unless the size is positive and `count` pixels fill it.
  void CheckPixelCount(std::size_t count) const;

  std::uint64_t id_;
  int width_;
  int height_;
  mutable std::vector<std::uint32_t> pixels_;
  mutable std::optional<SDL_Rect> opaque_;
  mutable std::optional<std::array<SDL_Rect, 2>> solid_;
  Painter paint_;
  std::string name_;
  SDL_Texture* sdl_ = nullptr;
  bool sdlStale_ = false;  // repainted since the renderer's copy was made
  SDL_Renderer* sdlOwner_ = nullptr;
  std::weak_ptr<const void> owner_;
};

// Linear filtering smooths scaled pictures, but transparent pixels still carry a colour that the filter mixes
// in; giving them their neighbours' colour keeps edges free of dark fringes.
void BleedTransparentEdges(int width, int height, std::vector<std::uint32_t>& argb);

// A cairo ARGB32 surface's pixels as a texture holds them: straight alpha, edges bled. Throws
// std::invalid_argument for another kind of surface (`name` goes in the message).
std::vector<std::uint32_t> PixelsFromCairo(cairo_surface_t* surface, const std::string& name);

}  // namespace eng
