#pragma once
// `mergeduel icon`: writes the game's icon as the build installs it, and the window's icon.

#include <string>
#include <vector>

struct SDL_Window;

namespace mergeduel {

// `mergeduel icon --size N --output FILE` (FILE ends in .png or .svg). Returns the exit status: 0 when
// written, 2 for bad words, 1 when the file could not be written.
int RunIcon(const std::vector<std::string>& args);

// Gives the window the game's icon, so that task bars and window lists show it.
void SetWindowIcon(SDL_Window* window);

}  // namespace mergeduel
