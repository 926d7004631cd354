#pragma once
// A small typed preference store in one SQLite file (WAL, synchronous=FULL): every change is its own
// transaction and is on disk when the call returns. A change may set several keys (Change): they reach the file
// together or not at all. Several processes may share one file: a change is worked out inside its transaction
// from the values the file holds at that moment, so what another process wrote is seen, never written over
// blindly.
//
// All values are also held in memory, once, so reads touch the file only for a key another process may have
// written since it was last read (and then once), and the running game stays consistent when a write fails
// (disk full, file removed): the failure is logged, the change lives on in memory and is tried again, worked out
// afresh, with the next change. A change costs the keys it reads and sets, whatever the store holds.
//
// A file that is not ours or is damaged is moved aside next to itself and replaced by a fresh store. A file that
// exists but cannot be read or written as a store (an I/O error, a full disk, no permission, a named pipe or a
// device in its place) is left exactly as it is: the store runs from memory, with whatever could be read from
// it, and says so once. So does a folder we cannot write to.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class KeyValueStore {
 public:
  // Never throws and never returns null; `label` names the store in the log ("settings", "save").
  static std::unique_ptr<KeyValueStore> Open(const std::filesystem::path& file, std::string label);
  ~KeyValueStore();
  KeyValueStore(const KeyValueStore&) = delete;
  KeyValueStore& operator=(const KeyValueStore&) = delete;

  class Batch;
  // Reads through `batch` and sets what it decides; returns false to change nothing. It runs inside the write
  // transaction on the values the file holds then, and may run again (with the next change, after a failed
  // write), so it must decide from the batch alone and keep no references to the caller's locals.
  using ChangeFn = std::function<bool(Batch& batch)>;

  // A key stored with the other type reads as the default, like a typed preference store.
  int GetInt(std::string_view key, int defaultValue = 0) const;
  float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
  bool HasKey(std::string_view key) const;
  // One key each, as Change with a single set.
  void SetInt(std::string_view key, int value);
  void SetFloat(std::string_view key, float value);
  void DeleteKey(std::string_view key);

  // Applies `change` as one transaction and returns what it returned, decided on the freshest values there are:
  // the file's when the write succeeds, the memory's otherwise (the change is then kept and retried). A change
  // that leaves every value as memory has it costs no write.
  bool Change(const ChangeFn& change);
  // Takes in what other processes have written since we last looked: each key is read from the file again the
  // next time it is used (cheap when nothing changed). Changes not yet saved stay on top. No-op for a store that
  // runs from memory.
  void Refresh();

  std::filesystem::path file() const { return file_; }
  const std::string& label() const { return label_; }
  // Where a bad file found at open was moved to.
  std::optional<std::filesystem::path> keptAside() const { return keptAside_; }
  // False once the store lives in memory only (folder not writable, file unreadable or not a regular file,
  // file removed while running).
  bool persistent() const { return db_ != nullptr; }
  // Changes that are in memory only because their write failed; they go out with the next change.
  std::size_t unsavedChanges() const { return pending_.size(); }

  static constexpr int kSchemaVersion = 1;
  // Changes kept through a run of failed writes before they are settled as plain values.
  static constexpr std::size_t kMaxPending = 64;

 private:
  enum class Type { Int = 1, Float = 2 };
  struct Value {
    Type type;
    int i = 0;
    float f = 0.0f;
    bool operator==(const Value& o) const;
  };
  using Values = std::map<std::string, Value, std::less<>>;
  // What changes set: each key's new value, or none for a key deleted.
  using Sets = std::map<std::string, std::optional<Value>, std::less<>>;
  struct Db;
  struct Attempt;

 public:
  // The view a change works on: every value with the sets of the changes before it and its own on top.
  class Batch {
   public:
    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    bool HasKey(std::string_view key) const;
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void DeleteKey(std::string_view key);

   private:
    friend class KeyValueStore;
    Batch(const KeyValueStore& store, const Sets& under, Sets& sets) : store_(store), under_(under), sets_(sets) {}
    const Value* Find(std::string_view key) const;
    void Put(std::string_view key, std::optional<Value> value);
    const KeyValueStore& store_;
    const Sets& under_;  // the changes before this one
    Sets& sets_;         // this change's
  };

 private:
  KeyValueStore(std::filesystem::path file, std::string label);
  void OpenOrRecover();
  void TryOpen(Attempt& attempt);
  void Inspect(Attempt& attempt, const std::string& name, int openFlags);
  void ReadAsItStands(Attempt& attempt);
  void Adopt(Attempt& attempt);
  void RunFromMemory(std::string_view why, bool sayMemory = true);
  // What reads see for `key`: unsaved_ over values_; null when missing.
  const Value* Find(std::string_view key) const;
  // values_'s entry for `key`, read from the file first when another connection may have written it since.
  const Value* Known(std::string_view key) const;
  // Runs `changes` in order, gathering what they set in `sets`; returns the last one's answer. A change that
  // declines sets nothing.
  bool Apply(const std::vector<ChangeFn>& changes, Sets& sets);
  // Writes pending_ in one transaction and sets `answer` to the last change's; false (with the reason in
  // `error`, or gone_ set) when nothing reached the file.
  bool Commit(bool& answer, std::string& error);
  // Notes whether another connection has committed since we last looked; inside the write transaction, nobody
  // can commit after it until we do.
  void NoteOtherWriters();
  // Every row of the file's kv table into `out`; SQLITE_DONE when all went well. Rows of no known type are
  // counted in `unreadable` and left out.
  static int ReadRows(Db& db, Values& out, int& unreadable);

  std::filesystem::path file_;
  std::string label_;
  std::optional<std::filesystem::path> keptAside_;
  std::unique_ptr<Db> db_;
  // The values as the file held them when we last read or wrote them (every value, for a store in memory).
  // Held once, and a change works only on the keys it reads and sets, so that its cost does not grow with the
  // store. Filled in as keys are read again after another connection's commit, hence mutable.
  mutable Values values_;
  // What the changes in pending_ set, on top of values_.
  Sets unsaved_;
  // The file's change counter when we last looked; it moves when another connection commits.
  std::int64_t dataVersion_ = -1;
  // Another connection has committed since values_ was read: any key may be out of date, and is read from the
  // file once before it is used (checked_ holds the keys read since the counter last moved).
  bool mayBeStale_ = false;
  mutable std::set<std::string, std::less<>> checked_;
  // Why the last read from the file failed: inside a change, it keeps the change from being written.
  mutable std::string readError_;
  // Changes not yet on disk because a write failed; worked out again and retried with the next change.
  std::vector<ChangeFn> pending_;
  bool gone_ = false;  // the file was removed or replaced under us
};

}  // namespace eng
