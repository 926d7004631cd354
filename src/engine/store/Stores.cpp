#include "engine/store/Stores.hpp"

#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "engine/core/Escape.hpp"
#include "engine/core/Log.hpp"
#include "engine/platform/Platform.hpp"

namespace eng {
namespace fs = std::filesystem;

fs::path DefaultDataDir() { return platform::DataDir(); }

Stores::Stores(fs::path dataDir)
    : dataDir_(std::move(dataDir)),
      settings_(KeyValueStore::Open(dataDir_ / "settings.db", "settings")),
      save_(KeyValueStore::Open(dataDir_ / "save.db", "save")) {
  Log::Info("data in {}", OneLine(dataDir_.string()));
}

Stores& Stores::Get() {
  auto* s = Engine::Get().GetSystem<Stores>();
  if (!s) throw std::logic_error("stores are not installed");
  return *s;
}

void InstallStores(Engine& engine, fs::path dataDir) {
  if (auto* existing = engine.GetSystem<Stores>()) {
    if (existing->dataDir() != dataDir) {
      Log::Warn("stores already open in {}; not opening {}", OneLine(existing->dataDir().string()),
                OneLine(dataDir.string()));
    }
    return;
  }
  // No per-frame work; the phase only decides where it sits in the list.
  engine.AddSystem<Stores>(Phase::Late, std::move(dataDir));
}

}  // namespace eng
