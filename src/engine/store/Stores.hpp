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
  explicit Stores(std::filesystem::path dataDir);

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

}  // namespace eng
