#pragma once
// Where a window may go: a remembered rectangle is put back on a display that exists now. Stored values can
// be anything (a display unplugged since, a hand-edited file), so the rectangle is only ever a wish.

#include <SDL_rect.h>

#include <span>

namespace eng {

// The smallest window the game allows, in screen points.
inline constexpr SDL_Point kMinimumWindow{180, 380};

// The display rectangle (usable bounds, in screen points) that `wanted` overlaps most; with no overlap, the
// one whose centre is nearest to its centre. `displays` must not be empty.
SDL_Rect ChooseDisplay(const SDL_Rect& wanted, std::span<const SDL_Rect> displays);

// `wanted` shrunk to fit on the display it overlaps most (never below `minimum`, unless the display itself is
// smaller) and moved so that it lies wholly on it. Any int values are taken, extreme ones included.
SDL_Rect FitOntoDisplays(const SDL_Rect& wanted, std::span<const SDL_Rect> displays, SDL_Point minimum);

}  // namespace eng
