#pragma once
// What differs from one operating system to another, in one place: where the data lives, where the
// program's own file is, opening a file by its path, a move that never replaces, the local time. Everything
// else goes through SDL or the standard library.

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>
#include <system_error>

namespace eng::platform {

// The folder SDL gives this game for its data (SDL_GetPrefPath), made if missing; nullopt when SDL has none.
std::optional<std::filesystem::path> SdlPrefDir();

// Where the settings and the save data live. On systems that follow the XDG rules: $XDG_DATA_HOME/mergeduel
// when XDG_DATA_HOME is set and absolute, else ~/.local/share/mergeduel, which is where SdlPrefDir() puts it
// too. Elsewhere SdlPrefDir().
std::filesystem::path DataDir();

// The running program's file, for starting more of itself.
std::filesystem::path ProgramFile();

// Moves a file without ever replacing what is at `to`: false with file_exists (or the system's reason) in
// `ec` when it did not move. Atomic where the system can do it.
bool MoveNoReplace(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& ec);

// std::fopen for a path, whatever characters it holds (Windows opens wide names only with its own call).
std::FILE* OpenFile(const std::filesystem::path& path, const char* mode);

// The calendar date and time of day of `t` where the player is.
std::tm LocalTime(std::time_t t);

}  // namespace eng::platform
