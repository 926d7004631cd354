#include "engine/platform/Platform.hpp"

#include <SDL_filesystem.h>
#include <SDL_stdinc.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#if defined(__unix__) && !defined(__APPLE__) && !defined(__EMSCRIPTEN__)
#define MERGEDUEL_XDG 1
#include <pwd.h>
#include <unistd.h>
#endif
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#define MERGEDUEL_RENAMEAT2 1
#include <fcntl.h>  // AT_FDCWD; renameat2 is in <cstdio>
#endif

namespace eng::platform {
namespace fs = std::filesystem;

namespace {
// With no organisation SDL puts the folder straight under the data home: $XDG_DATA_HOME/mergeduel.
constexpr const char* kOrg = "";
constexpr const char* kApp = "mergeduel";

#ifdef MERGEDUEL_XDG
fs::path HomeDir() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  // No HOME (a bare service environment): ask the user database.
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buf(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd pw{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir && *found->pw_dir) {
    return found->pw_dir;
  }
  return ".";
}
#endif
}  // namespace

std::optional<fs::path> SdlPrefDir() {
  char* raw = SDL_GetPrefPath(kOrg, kApp);
  if (!raw) return std::nullopt;
  std::string text(raw);
  SDL_free(raw);
  while (text.size() > 1 && (text.back() == '/' || text.back() == '\\')) text.pop_back();
  return fs::path(text);
}

fs::path DataDir() {
#if defined(__EMSCRIPTEN__)
  return "/save";  // the folder the page keeps in the browser's storage (web/page.js)
#elif defined(MERGEDUEL_XDG)
  // SDL_GetPrefPath gives the same folder for an ordinary environment, but it takes a relative XDG_DATA_HOME as
  // it is (the XDG rules say to ignore it), gives up without HOME, and makes the folder even for a run that
  // names its own with --data-dir. Saves have always been where these rules put them, so they stay here.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
    const fs::path base(xdg);
    if (base.is_absolute()) return base / kApp;
  }
  return HomeDir() / ".local" / "share" / kApp;
#else
  if (auto dir = SdlPrefDir()) return *dir;
  return fs::current_path() / kApp;
#endif
}

fs::path ProgramFile() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  return "/proc/self/exe";
#else
  // SDL knows the program's folder; the file in it is ours.
  char* raw = SDL_GetBasePath();
  fs::path dir = raw ? fs::path(raw) : fs::current_path();
  SDL_free(raw);
#ifdef _WIN32
  return dir / "mergeduel.exe";
#else
  return dir / "mergeduel";
#endif
#endif
}

bool MoveNoReplace(const fs::path& from, const fs::path& to, std::error_code& ec) {
#ifdef MERGEDUEL_RENAMEAT2  // a browser's file system has none, and one game alone on it
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  const int err = errno;
  if (err != EINVAL && err != ENOSYS) {
    ec.assign(err, std::generic_category());
    return false;
  }
#endif
  // No atomic way here (or the filesystem has no RENAME_NOREPLACE): check, then move.
  std::error_code statError;
  if (fs::exists(fs::symlink_status(to, statError))) {
    ec = std::make_error_code(std::errc::file_exists);
    return false;
  }
  fs::rename(from, to, ec);
  return !ec;
}

std::FILE* OpenFile(const fs::path& path, const char* mode) {
#ifdef _WIN32
  const std::string narrow(mode);
  return ::_wfopen(path.c_str(), std::wstring(narrow.begin(), narrow.end()).c_str());
#else
  return std::fopen(path.c_str(), mode);
#endif
}

std::tm LocalTime(std::time_t t) {
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &t);
#else
  localtime_r(&t, &local);
#endif
  return local;
}

}  // namespace eng::platform
