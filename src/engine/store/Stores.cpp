/*
 * Opens the settings and save stores as one bundle and turns that bundle into an engine service.
 * Stores::Open does the file work without touching the engine; the constructors then take
 * ownership of the result. Both InstallStores overloads first look for an existing service, and
 * Get throws until one is installed.
 */
#include "engine/store/Stores.hpp"

#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "engine/core/Assert.hpp"
#include "engine/core/Escape.hpp"
#include "engine/core/Log.hpp"
#include "engine/platform/Platform.hpp"

namespace eng {
namespace fs = std::filesystem;

fs::path DefaultDataDir() { return platform::DataDir(); }

Stores::Files Stores::Open(fs::path dataDir) {
  // The parameter is moved from here, so the opens below must read files.dataDir.
  Files files{std::move(dataDir), nullptr, nullptr};
  files.settings = KeyValueStore::Open(files.dataDir / "settings.db", "settings");
  files.save = KeyValueStore::Open(files.dataDir / "save.db", "save");
  return files;
}

Stores::Stores(fs::path dataDir) : Stores(Open(std::move(dataDir))) {}

Stores::Stores(Files files)
    : dataDir_(std::move(files.dataDir)), settings_(std::move(files.settings)), save_(std::move(files.save)) {
  MD_ASSERT(settings_ && save_, "both stores are open");
  Log::Info("data in {}", OneLine(dataDir_.string()));
}

Stores& Stores::Get() {
  auto* s = Engine::Get().GetSystem<Stores>();
  if (!s) throw std::logic_error("stores are not installed");
  return *s;
}

namespace {
// True when the engine has its stores already (from `dataDir`, or it is told).
bool AlreadyOpen(Engine& engine, const fs::path& dataDir) {
  const auto* existing = engine.GetSystem<Stores>();
  // Paths compare as written: "data" and "./data" differ and log the warning, though the result is
  // true either way.
  if (existing && existing->dataDir() != dataDir) {
    Log::Warn("stores already open in {}; not opening {}", OneLine(existing->dataDir().string()),
              OneLine(dataDir.string()));
  }
  return existing != nullptr;
}
}  // namespace

void InstallStores(Engine& engine, fs::path dataDir) {
  if (AlreadyOpen(engine, dataDir)) return;
  // No per-frame work; the phase only decides where it sits in the list.
  engine.AddSystem<Stores>(Phase::Late, std::move(dataDir));
}

void InstallStores(Engine& engine, Stores::Files files) {
  // On this return `files` is destroyed, and its unique_ptrs take the stores opened beforehand
  // with it.
  if (AlreadyOpen(engine, files.dataDir)) return;
  engine.AddSystem<Stores>(Phase::Late, std::move(files));
}

}  // namespace eng
