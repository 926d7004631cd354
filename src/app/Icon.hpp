#pragma once
// `mergeduel icon`: writes the game's icon as the build installs it, and the window's icon.

#include <cstdint>
#include <string>
#include <vector>

struct SDL_Window;

namespace mergeduel {

// `mergeduel icon --size N --output FILE` (FILE ends in .png or .svg). Returns the exit status: 0 when
// written, 2 for bad words, 1 when the file could not be written.
int RunIcon(const std::vector<std::string>& args);

// The window's icon in straight-alpha ARGB, drawn on any thread (Cairo, a few milliseconds).
struct WindowIcon {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> argb;
};
WindowIcon DrawWindowIcon();

// Gives the window the game's icon, so that task bars and window lists show it; on the window's thread.
void SetWindowIcon(SDL_Window* window, WindowIcon& icon);

}  // namespace mergeduel
