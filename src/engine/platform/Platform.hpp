#pragma once
// What differs from one operating system to another, in one place: where the data lives and where the
// program's own file is. Everything else goes through SDL or the standard library.

#include <filesystem>
#include <optional>

namespace eng::platform {

// The folder SDL gives this game for its data (SDL_GetPrefPath), made if missing; nullopt when SDL has none.
std::optional<std::filesystem::path> SdlPrefDir();

// Where the settings and the save data live. On systems that follow the XDG rules: $XDG_DATA_HOME/mergeduel
// when XDG_DATA_HOME is set and absolute, else ~/.local/share/mergeduel, which is where SdlPrefDir() puts it
// too. Elsewhere SdlPrefDir().
std::filesystem::path DataDir();

// The running program's file, for starting more of itself.
std::filesystem::path ProgramFile();

}  // namespace eng::platform
