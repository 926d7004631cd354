#pragma once
// A texture kept at the size and turn one drawable shows it at, so that a frame copies it pixel for pixel
// instead of scaling and turning it again. Made again only when the texture, the size in whole pixels, the
// angle or the flip change; in between, drawing it needs no heap. Belongs to one drawable; the renderer
// fills it (Renderer::DrawPicture). Unturned pictures need none: the renderer keeps scaled copies itself.

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace eng {

class PictureCache {
 public:
  PictureCache() = default;
  ~PictureCache();
  PictureCache(const PictureCache&) = delete;
  PictureCache& operator=(const PictureCache&) = delete;

  // How many times the picture was scaled or turned anew, for tests and benchmarks.
  std::uint64_t rebuilds() const { return rebuilds_; }

 private:
  friend class Renderer;
  void Release();

  // The source at the on-screen size.
  std::uint64_t textureId_ = 0;
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint32_t> scaled_;

  // The scaled picture turned, in a square that holds it at any angle; `bounds_` is its visible part.
  float angle_ = 0.0f;
  int flip_ = 0;
  bool turnedValid_ = false;
  int side_ = 0;
  SDL_Texture* turnedTexture_ = nullptr;
  std::uint32_t* turned_ = nullptr;  // the texture's own pixels, side_ a row, turned into in place
  SDL_Rect bounds_{};
  std::uint64_t version_ = 0;        // the renderer's name for what the turned texture holds now
  std::uint64_t recordedFrame_ = 0;  // the frame that last drew it (1 + frames rendered before)

  // The renderer that owns the SDL texture, and whether it still lives.
  SDL_Renderer* owner_ = nullptr;
  std::weak_ptr<const void> ownerLife_;
  std::uint64_t rebuilds_ = 0;
};

// Turns a straight-alpha 0xAARRGGBB `width` x `height` picture clockwise on screen by `angleDegrees` about
// its centre (flipped first when asked), sampling bilinearly, into the middle of a `side` x `side` square
// (`out` gets side * side pixels). Returns the smallest rectangle of `out` holding every visible pixel
// (empty when none is).
SDL_Rect TurnPicture(const std::uint32_t* pixels, int width, int height, float angleDegrees, bool flipX, bool flipY,
                     int side, std::uint32_t* out);

// The part of TurnPicture's square that a width x height picture turned by `angleDegrees` can cover (its
// visible pixels always lie inside), clamped to the square.
SDL_Rect TurnedBounds(int width, int height, float angleDegrees, int side);

}  // namespace eng
