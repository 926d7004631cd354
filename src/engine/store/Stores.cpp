#include "engine/store/Stores.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "engine/core/Log.hpp"

namespace eng {
namespace fs = std::filesystem;

#ifndef __EMSCRIPTEN__
namespace {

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

}  // namespace
#endif

fs::path DefaultDataDir() {
#ifdef __EMSCRIPTEN__
  return "/save";  // the folder the page keeps in the browser's storage (web/page.js)
#else
  // A relative XDG_DATA_HOME is invalid and is ignored, as the XDG base directory rules say.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
    const fs::path base(xdg);
    if (base.is_absolute()) return base / "mergeduel";
  }
  return HomeDir() / ".local" / "share" / "mergeduel";
#endif
}

Stores::Stores(fs::path dataDir)
    : dataDir_(std::move(dataDir)),
      settings_(KeyValueStore::Open(dataDir_ / "settings.db", "settings")),
      save_(KeyValueStore::Open(dataDir_ / "save.db", "save")) {
  Log::Info("data in {}", dataDir_.string());
}

Stores& Stores::Get() {
  auto* s = Engine::Get().GetSystem<Stores>();
  if (!s) throw std::logic_error("stores are not installed");
  return *s;
}

void InstallStores(Engine& engine, fs::path dataDir) {
  if (auto* existing = engine.GetSystem<Stores>()) {
    if (existing->dataDir() != dataDir) {
      Log::Warn("stores already open in {}; not opening {}", existing->dataDir().string(), dataDir.string());
    }
    return;
  }
  // No per-frame work; the phase only decides where it sits in the list.
  engine.AddSystem<Stores>(Phase::Late, std::move(dataDir));
}

}  // namespace eng
