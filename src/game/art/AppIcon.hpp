#pragma once
// The game's icon: one of its characters, smiling. The same picture marks the window, the desktop entry and
// the package, drawn by the game's own art at whatever size is asked.

#include <filesystem>
#include <string>

#include "game/art/CharacterArt.hpp"

namespace mergeduel {

// The icon in pixels, sizePx square (8 px and up).
ArtPicture IconPicture(int sizePx);

// Writes the icon to `file`: a PNG of sizePx square, or, for a name ending in .svg, the same drawing as
// shapes on a sizePx square page. False with the reason in `error` when the file could not be written.
bool WriteIcon(const std::filesystem::path& file, int sizePx, std::string& error);

}  // namespace mergeduel
