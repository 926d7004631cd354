#pragma once
// Where the game keeps its data, and the service that opens the settings and save stores there.

#include <filesystem>
#include <memory>

#include "engine/core/Engine.hpp"
#include "engine/store/KeyValueStore.hpp"

namespace eng {

// $XDG_DATA_HOME/mergeduel when XDG_DATA_HOME is set and absolute, else ~/.local/share/mergeduel.
std::filesystem::path DefaultDataDir();

// Opens "settings.db" and "save.db" in the data folder (made if missing). Each is opened on its own: a bad
// settings file never touches the save file, and the other way round.
class Stores : public System {
 public:
  // Both stores opened, on any thread (what they log goes where that thread's lines go); the service is then
  // made from them on the engine's.
  struct Files {
    std::filesystem::path dataDir;
    std::unique_ptr<KeyValueStore> settings;
    std::unique_ptr<KeyValueStore> save;
  };
  static Files Open(std::filesystem::path dataDir);

  explicit Stores(std::filesystem::path dataDir);
  explicit Stores(Files files);

  const std::filesystem::path& dataDir() const { return dataDir_; }
  KeyValueStore& settings() { return *settings_; }
  KeyValueStore& save() { return *save_; }

  static Stores& Get();
  static KeyValueStore& Settings() { return Get().settings(); }
  static KeyValueStore& Save() { return Get().save(); }

 private:
  std::filesystem::path dataDir_;
  std::unique_ptr<KeyValueStore> settings_;
  std::unique_ptr<KeyValueStore> save_;
};

// Adds the Stores service (once; a second call keeps the first).
void InstallStores(Engine& engine, std::filesystem::path dataDir);
// The same with stores opened beforehand (Stores::Open).
void InstallStores(Engine& engine, Stores::Files files);

}  // namespace eng
