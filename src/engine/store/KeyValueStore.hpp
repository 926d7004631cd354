#pragma once
// A small typed preference store in one SQLite file (WAL, synchronous=FULL): every change is its own
// transaction and is on disk when the call returns. All values are also held in memory, so reads never touch
// the disk and the running game stays consistent when a write fails (disk full, file removed): the failure is
// logged and the value lives on in memory. A file that is not ours or is damaged is moved aside next to itself
// and replaced by a fresh store; a folder we cannot write to gives a store that lives in memory only.

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

class KeyValueStore {
 public:
  // Never throws and never returns null; `label` names the store in the log ("settings", "save").
  static std::unique_ptr<KeyValueStore> Open(const std::filesystem::path& file, std::string label);
  ~KeyValueStore();
  KeyValueStore(const KeyValueStore&) = delete;
  KeyValueStore& operator=(const KeyValueStore&) = delete;

  // A key stored with the other type reads as the default, like a typed preference store.
  int GetInt(std::string_view key, int defaultValue = 0) const;
  void SetInt(std::string_view key, int value);
  float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
  void SetFloat(std::string_view key, float value);
  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);

  std::filesystem::path file() const { return file_; }
  const std::string& label() const { return label_; }
  // Where a bad file found at open was moved to.
  std::optional<std::filesystem::path> keptAside() const { return keptAside_; }
  // False once the store lives in memory only (folder not writable, file removed while running).
  bool persistent() const { return db_ != nullptr; }

  static constexpr int kSchemaVersion = 1;

 private:
  enum class Type { Int = 1, Float = 2 };
  struct Value {
    Type type;
    int i = 0;
    float f = 0.0f;
    bool operator==(const Value& o) const;
  };
  using Values = std::map<std::string, Value, std::less<>>;
  struct Db;
  struct Attempt;

  KeyValueStore(std::filesystem::path file, std::string label);
  void OpenOrRecover();
  void TryOpen(Attempt& attempt);
  void Inspect(Attempt& attempt, const std::string& name, int openFlags);
  void Adopt(Attempt& attempt);
  void RunFromMemory(std::string_view why);
  void Put(std::string_view key, std::optional<Value> value);
  void Flush();
  const Value* Find(std::string_view key) const;

  std::filesystem::path file_;
  std::string label_;
  std::optional<std::filesystem::path> keptAside_;
  std::unique_ptr<Db> db_;
  Values values_;
  // Changes not yet on disk because a write failed; retried with the next change. Empty = deleted.
  std::map<std::string, std::optional<Value>, std::less<>> unsaved_;
};

}  // namespace eng
