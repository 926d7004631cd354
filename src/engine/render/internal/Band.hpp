#pragma once
// One horizontal band of the output, drawn on its own core: SDL's blitters run on surfaces of the band's own
// (the output's pixels and the pictures' pixels seen through them), since a surface keeps the state of its
// last blit and two threads must never share one.

#include <SDL.h>

#include <array>

#include "engine/render/Renderer.hpp"

namespace eng {

struct Renderer::Band {
  explicit Band(SDL_Surface* output);
  ~Band();
  Band(const Band&) = delete;
  Band& operator=(const Band&) = delete;

  // A view of a picture's pixels that blits the way asked, made on first use. One view for each way keeps its
  // blit routine from frame to frame: SDL chooses one again (and allocates) whenever a surface's copy flags
  // change.
  SDL_Surface* Source(SDL_BlendMode blend, bool colorMod, bool alphaMod);

  SDL_Surface* target = nullptr;  // the output's pixels
  std::array<SDL_Surface*, 16> sources{};
  int top = 0;  // the rows this band draws this frame
  int bottom = 0;
};

}  // namespace eng
