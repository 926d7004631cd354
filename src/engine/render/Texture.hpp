#pragma once
// A picture in memory that the renderer uploads when it first draws it. Pixels are kept (straight alpha,
// 0xAARRGGBB) so that a new renderer (a resize of the offscreen target, the next test's engine) can upload
// them again; the GPU copy belongs to the renderer that made it.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <SDL.h>
#include <cairo.h>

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

  Texture(int width, int height, std::vector<std::uint32_t> argb, std::string name);
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  const std::string& name() const { return name_; }
  // Straight-alpha 0xAARRGGBB.
  std::uint32_t PixelAt(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }
  std::span<const std::uint32_t> pixels() const { return pixels_; }

  // The renderer's copy, made on first use. `owner` tells whether that renderer still lives.
  SDL_Texture* Upload(SDL_Renderer* renderer, const std::shared_ptr<const void>& owner);

 private:
  int width_;
  int height_;
  std::vector<std::uint32_t> pixels_;
  std::string name_;
  SDL_Texture* sdl_ = nullptr;
  SDL_Renderer* sdlOwner_ = nullptr;
  std::weak_ptr<const void> owner_;
};

// Linear filtering smooths scaled pictures, but transparent pixels still carry a colour that the filter mixes
// in; giving them their neighbours' colour keeps edges free of dark fringes.
void BleedTransparentEdges(int width, int height, std::vector<std::uint32_t>& argb);

}  // namespace eng
