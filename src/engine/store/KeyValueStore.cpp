#include "engine/store/KeyValueStore.hpp"

#include <fcntl.h>  // AT_FDCWD
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif
#include <fmt/format.h>
#include <fmt/ranges.h>
#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>  // renameat2
#include <ctime>
#include <functional>
#include <limits>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "engine/core/Log.hpp"

namespace eng {
namespace fs = std::filesystem;

namespace {

constexpr const char* kCreateSchema =
    "BEGIN IMMEDIATE;"
    "CREATE TABLE kv(key TEXT PRIMARY KEY, type INTEGER NOT NULL, ival INTEGER, fval REAL);"
    "PRAGMA user_version = 1;"
    "COMMIT;";
// What PRAGMA table_info(kv) reads for the table above: name, declared type, not null, primary key.
const std::vector<std::string> kColumns = {"key TEXT 0 1", "type INTEGER 1 0", "ival INTEGER 0 0", "fval REAL 0 0"};
constexpr const char* kUpsert =
    "INSERT INTO kv(key, type, ival, fval) VALUES(?1, ?2, ?3, ?4) "
    "ON CONFLICT(key) DO UPDATE SET type = excluded.type, ival = excluded.ival, fval = excluded.fval";
constexpr const char* kDelete = "DELETE FROM kv WHERE key = ?1";
// A journal left next to a bad file belongs to it, and would be replayed into the fresh one.
constexpr const char* kSidecars[] = {"-wal", "-shm", "-journal"};

struct StmtDeleter {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, StmtDeleter>;

struct RunResult {
  int rc = SQLITE_OK;
  std::string message;
  bool ok() const { return rc == SQLITE_DONE || rc == SQLITE_OK; }
};

std::string Text(sqlite3_stmt* s, int column) {
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
  return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(s, column))) : std::string();
}

// Runs one statement, handing each result row to `row`.
RunResult Run(sqlite3* db, const char* sql, const std::function<void(sqlite3_stmt*)>& row = {}) {
  sqlite3_stmt* raw = nullptr;
  RunResult r;
  r.rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
  Stmt stmt(raw);
  if (r.rc == SQLITE_OK) {
    while ((r.rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
      if (row) row(stmt.get());
    }
  }
  if (!r.ok()) r.message = sqlite3_errmsg(db);
  return r;
}

RunResult Exec(sqlite3* db, const char* sql) {
  RunResult r;
  r.rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  if (r.rc != SQLITE_OK) r.message = sqlite3_errmsg(db);
  return r;
}

bool IsDamage(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

bool Exists(const fs::path& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec));
}

fs::path WithSuffix(const fs::path& p, std::string_view suffix) { return fs::path(p.string() + std::string(suffix)); }

// A WAL file with something in it: the database file alone is not the whole story.
bool HasJournal(const fs::path& file) {
  std::error_code ec;
  const fs::path wal = WithSuffix(file, "-wal");
  if (!Exists(wal)) return false;
  const auto size = fs::file_size(wal, ec);
  return ec || size > 0;
}

// Moves a file without ever replacing what is at `to`.
bool MoveNoReplace(const fs::path& from, const fs::path& to, std::error_code& ec) {
#ifndef __EMSCRIPTEN__  // a browser's file system has no renameat2, and one game alone on it
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  const int err = errno;
  if (err != EINVAL && err != ENOSYS) {
    ec.assign(err, std::generic_category());
    return false;
  }
#endif
  // The filesystem has no RENAME_NOREPLACE: check, then move.
  if (Exists(to)) {
    ec = std::make_error_code(std::errc::file_exists);
    return false;
  }
  fs::rename(from, to, ec);
  return !ec;
}

std::string Stamp() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&now, &local);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
  return buf;
}

// Moves `file` and its journals to "<name>.corrupt-<stamp>[-N]" next to it, under a name nothing uses yet.
std::optional<fs::path> KeepAside(const fs::path& file, std::string& error) {
  const fs::path base = WithSuffix(file, ".corrupt-" + Stamp());
  for (int n = 0; n < 1000; ++n) {
    const fs::path target = n == 0 ? base : WithSuffix(base, "-" + std::to_string(n));
    bool taken = Exists(target);
    for (const char* s : kSidecars) taken = taken || Exists(WithSuffix(target, s));
    if (taken) continue;
    std::error_code ec;
    if (!MoveNoReplace(file, target, ec)) {
      if (ec == std::errc::file_exists) continue;  // someone took the name just now
      error = ec.message();
      return std::nullopt;
    }
    for (const char* s : kSidecars) {
      const fs::path from = WithSuffix(file, s);
      if (!Exists(from)) continue;
      if (!MoveNoReplace(from, WithSuffix(target, s), ec)) {
        error = fmt::format("moved it to {} but not its {} file ({})", target.string(), s, ec.message());
        return std::nullopt;
      }
    }
    return target;
  }
  error = "every name to keep it under is taken";
  return std::nullopt;
}

// A path as the path part of an SQLite "file:" URI.
std::string UriPath(const fs::path& p) {
  std::string out;
  for (const char c : fs::absolute(p).string()) {
    if (c == '%' || c == '?' || c == '#') {
      out += fmt::format("%{:02X}", static_cast<unsigned char>(c));
    } else {
      out += c;
    }
  }
  return out;
}

std::string Upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

// What stands at `p`, when it is something a store must not open: SQLite would block on a named pipe and
// read a device for ever.
std::optional<std::string> NotARegularFile(const fs::path& p) {
  std::error_code ec;
  const fs::file_status st = fs::status(p, ec);
  if (ec || !fs::exists(st) || fs::is_regular_file(st)) return std::nullopt;
  switch (st.type()) {
    case fs::file_type::directory:
      return "a folder";
    case fs::file_type::fifo:
      return "a named pipe";
    case fs::file_type::character:
    case fs::file_type::block:
      return "a device";
    case fs::file_type::socket:
      return "a socket";
    default:
      return "not a regular file";
  }
}

std::int64_t DataVersion(sqlite3* db) {
  std::int64_t v = -1;
  Run(db, "PRAGMA data_version", [&](sqlite3_stmt* s) { v = sqlite3_column_int64(s, 0); });
  return v;
}

}  // namespace

struct KeyValueStore::Db {
  sqlite3* handle = nullptr;
  Stmt upsert;
  Stmt erase;

  Db() = default;
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;
  ~Db() {
    upsert.reset();
    erase.reset();
    sqlite3_close(handle);
  }

  // Unavailable (with the reason) when the file cannot be opened this way.
  std::optional<std::string> Open(const std::string& name, int flags) {
    const int rc = sqlite3_open_v2(name.c_str(), &handle, flags, nullptr);
    if (rc != SQLITE_OK) return handle ? sqlite3_errmsg(handle) : sqlite3_errstr(rc);
    sqlite3_extended_result_codes(handle, 1);
    sqlite3_busy_timeout(handle, 2000);
    return std::nullopt;
  }

  bool Prepare(const char* sql, Stmt& out) {
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v3(handle, sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    out.reset(raw);
    return rc == SQLITE_OK;
  }

  // One row, inside the caller's transaction.
  bool Write(std::string_view key, const std::optional<Value>& value, std::string& error) {
    sqlite3_stmt* s = value ? upsert.get() : erase.get();
    // A null pointer would bind SQL NULL, which a TEXT primary key accepts; "" must stay "".
    sqlite3_bind_text(s, 1, key.empty() ? "" : key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (value) {
      sqlite3_bind_int(s, 2, static_cast<int>(value->type));
      if (value->type == Type::Int) {
        sqlite3_bind_int64(s, 3, value->i);
        sqlite3_bind_null(s, 4);
      } else {
        // REAL drops the sign of zero and turns NaN into NULL; the bits in ival bring those back.
        sqlite3_bind_int64(s, 3, std::bit_cast<std::uint32_t>(value->f));
        sqlite3_bind_double(s, 4, static_cast<double>(value->f));
      }
    }
    const int rc = sqlite3_step(s);
    if (rc != SQLITE_DONE) error = sqlite3_errmsg(handle);
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    return rc == SQLITE_DONE;
  }
};

struct KeyValueStore::Attempt {
  enum class Result { Ok, Bad, Unavailable };
  Result result = Result::Unavailable;
  std::string why;
  std::unique_ptr<Db> db;
  Values values;
  bool empty = true;    // no schema yet: ours to create
  bool loaded = false;  // `values` holds everything the file had

  void Fail(Result r, std::string reason) {
    result = r;
    why = std::move(reason);
  }
  void Fail(const RunResult& r) {
    if ((r.rc & 0xff) == SQLITE_NOTADB) return Fail(Result::Bad, "it is not a SQLite database");
    if (IsDamage(r.rc)) return Fail(Result::Bad, fmt::format("it is damaged ({})", r.message));
    return Fail(Result::Unavailable, r.message);
  }
};

bool KeyValueStore::Value::operator==(const Value& o) const {
  if (type != o.type) return false;
  return type == Type::Int ? i == o.i : std::bit_cast<std::uint32_t>(f) == std::bit_cast<std::uint32_t>(o.f);
}

KeyValueStore::KeyValueStore(fs::path file, std::string label) : file_(std::move(file)), label_(std::move(label)) {}
KeyValueStore::~KeyValueStore() = default;

std::unique_ptr<KeyValueStore> KeyValueStore::Open(const fs::path& file, std::string label) {
  std::unique_ptr<KeyValueStore> store(new KeyValueStore(file, std::move(label)));
  try {
    store->OpenOrRecover();
  } catch (const std::exception& e) {
    store->values_.clear();
    store->RunFromMemory(fmt::format("cannot open {} ({})", file.string(), e.what()));
  }
  return store;
}

void KeyValueStore::OpenOrRecover() {
  const fs::path dir = file_.parent_path();
  std::error_code ec;
  if (!dir.empty()) fs::create_directories(dir, ec);
  if (ec) return RunFromMemory(fmt::format("cannot make the folder {} ({})", dir.string(), ec.message()));

  Attempt first;
  TryOpen(first);
  if (first.result == Attempt::Result::Ok) return Adopt(first);
  if (first.result == Attempt::Result::Unavailable) {
    // Not known to be bad, only out of reach: never replaced, never written. A file we may read but not write
    // still gives this session its values; one we cannot read must not show a balance of 0 that a later save
    // would make real.
    if (first.loaded) values_ = std::move(first.values);
    return RunFromMemory(fmt::format("cannot use {} ({}); the file is left as it is and used read-only, so changes are "
                                     "not saved this session{}",
                                     file_.string(), first.why,
                                     first.loaded ? "" : "; its values could not be read either, so the defaults show"),
                         false);
  }
  first.db.reset();  // closed before its files move

  std::string moveError;
  keptAside_ = KeepAside(file_, moveError);
  if (!keptAside_) {
    return RunFromMemory(fmt::format("{} is unusable, {}; could not move it aside ({}), so it is left as it is",
                                     file_.string(), first.why, moveError));
  }
  Attempt fresh;
  TryOpen(fresh);
  if (fresh.result != Attempt::Result::Ok) {
    return RunFromMemory(fmt::format("{} is unusable, {}; kept it as {}, but a fresh store could not be made ({})",
                                     file_.string(), first.why, keptAside_->string(), fresh.why));
  }
  Adopt(fresh);
  Log::Error("{} store: {} is unusable, {}; kept it as {} and started a fresh, empty store", label_, file_.string(),
             first.why, keptAside_->string());
}

void KeyValueStore::TryOpen(Attempt& a) {
  using Result = Attempt::Result;
  a.result = Result::Ok;
  if (auto what = NotARegularFile(file_)) return a.Fail(Result::Unavailable, fmt::format("it is {}", *what));
  for (const char* s : kSidecars) {
    const fs::path side = WithSuffix(file_, s);
    if (auto what = NotARegularFile(side)) {
      a.Fail(Result::Unavailable, fmt::format("{} is {}", side.filename().string(), *what));
      return ReadAsItStands(a);
    }
  }
  if (Exists(file_)) {
    // Checked over a read-only connection first: a read-write one may fold a journal into the file or delete it
    // when it closes, and a file that is not ours is to be kept aside exactly as it was found. A hot journal
    // that only a writer may roll back is the exception.
    Inspect(a, file_.string(), SQLITE_OPEN_READONLY);
    if (a.result == Result::Unavailable) Inspect(a, file_.string(), SQLITE_OPEN_READWRITE);
    if (a.result == Result::Unavailable) ReadAsItStands(a);
    if (a.result != Result::Ok) return;
  }

  a.db = std::make_unique<Db>();
  if (auto error = a.db->Open(file_.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) {
    return a.Fail(Result::Unavailable, *error);
  }
  sqlite3* db = a.db->handle;
  if (sqlite3_db_readonly(db, "main") == 1) return a.Fail(Result::Unavailable, "the file is read-only");
  std::string mode;
  RunResult r = Run(db, "PRAGMA journal_mode = WAL", [&](sqlite3_stmt* s) { mode = Text(s, 0); });
  if (!r.ok()) return a.Fail(r);
  if (mode != "wal") {
    Log::Warn("{} store: {} runs in {} journal mode, WAL is not available", label_, file_.string(), mode);
  }
  r = Exec(db, "PRAGMA synchronous = FULL");
  if (!r.ok()) return a.Fail(r);
  if (a.empty) {
    r = Exec(db, kCreateSchema);
    if (!r.ok()) return a.Fail(r);
  }
  if (!a.db->Prepare(kUpsert, a.db->upsert) || !a.db->Prepare(kDelete, a.db->erase)) {
    return a.Fail(Result::Unavailable, sqlite3_errmsg(db));
  }
}

void KeyValueStore::ReadAsItStands(Attempt& a) {
  // In a folder we may not write, or on a full disk, a WAL file cannot even be read (no room for its index);
  // with no journal beside it, or an empty one (left by an earlier try), everything is in the file itself, so
  // it is read as it stands, without touching the files beside it. The store stays unavailable for writing.
  if (HasJournal(file_) || !Exists(file_)) return;
  const std::string why = a.why;
  Inspect(a, "file:" + UriPath(file_) + "?immutable=1", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
  if (a.result == Attempt::Result::Ok) a.Fail(Attempt::Result::Unavailable, why);
}

void KeyValueStore::Inspect(Attempt& a, const std::string& name, int openFlags) {
  using Result = Attempt::Result;
  a.result = Result::Ok;
  a.values.clear();
  a.loaded = false;
  Db conn;
  if (auto error = conn.Open(name, openFlags)) return a.Fail(Result::Unavailable, *error);
  sqlite3* db = conn.handle;

  std::string check;
  RunResult r = Run(db, "PRAGMA quick_check", [&](sqlite3_stmt* s) {
    if (check.empty()) check = Text(s, 0);
  });
  if (!r.ok()) return a.Fail(r);
  if (check != "ok") return a.Fail(Result::Bad, fmt::format("it fails the integrity check ({})", check));

  std::vector<std::string> tables;
  r = Run(db,
          "SELECT name FROM sqlite_schema WHERE type IN ('table', 'view', 'trigger') "
          "AND name NOT LIKE 'sqlite!_%' ESCAPE '!' ORDER BY name",
          [&](sqlite3_stmt* s) { tables.push_back(Text(s, 0)); });
  if (!r.ok()) return a.Fail(r);
  int version = 0;
  r = Run(db, "PRAGMA user_version", [&](sqlite3_stmt* s) { version = sqlite3_column_int(s, 0); });
  if (!r.ok()) return a.Fail(r);

  a.empty = tables.empty() && version == 0;
  if (a.empty) {
    a.loaded = true;
    return;
  }
  if (tables != std::vector<std::string>{"kv"}) {
    const std::string names = tables.empty() ? std::string("none") : fmt::format("{}", fmt::join(tables, ", "));
    return a.Fail(Result::Bad, fmt::format("it is some other database (tables: {})", names));
  }
  std::vector<std::string> columns;
  r = Run(db, "PRAGMA table_info(kv)", [&](sqlite3_stmt* s) {
    columns.push_back(
        fmt::format("{} {} {} {}", Text(s, 1), Upper(Text(s, 2)), sqlite3_column_int(s, 3), sqlite3_column_int(s, 5)));
  });
  if (!r.ok()) return a.Fail(r);
  if (columns != kColumns) return a.Fail(Result::Bad, "its kv table has other columns than ours");
  if (version != kSchemaVersion) {
    return a.Fail(Result::Bad, fmt::format("it has schema version {}, this game uses {}", version, kSchemaVersion));
  }

  int unreadable = 0;
  r.rc = ReadRows(conn, a.values, unreadable);
  if (!r.ok()) {
    r.message = sqlite3_errmsg(db);
    a.values.clear();
    return a.Fail(r);
  }
  a.loaded = true;
  if (unreadable > 0) {
    Log::Warn("{} store: {} has {} entries of no known type; they read as missing", label_, file_.string(), unreadable);
  }
}

int KeyValueStore::ReadRows(Db& conn, Values& out, int& unreadable) {
  out.clear();
  const RunResult r = Run(conn.handle, "SELECT key, type, ival, fval FROM kv", [&](sqlite3_stmt* s) {
    const int type = sqlite3_column_int(s, 1);
    const bool hasInt = sqlite3_column_type(s, 2) != SQLITE_NULL;
    const bool hasReal = sqlite3_column_type(s, 3) != SQLITE_NULL;
    Value v{Type::Int};
    if (type == static_cast<int>(Type::Int) && hasInt) {
      v.i = static_cast<int>(std::clamp<sqlite3_int64>(sqlite3_column_int64(s, 2), std::numeric_limits<int>::min(),
                                                       std::numeric_limits<int>::max()));
    } else if (type == static_cast<int>(Type::Float) && (hasInt || hasReal)) {
      v.type = Type::Float;
      const double d = hasReal ? sqlite3_column_double(s, 3) : 0.0;
      v.f = static_cast<float>(d);
      if (hasInt && d == 0.0) v.f = std::bit_cast<float>(static_cast<std::uint32_t>(sqlite3_column_int64(s, 2)));
    } else {
      ++unreadable;
      return;
    }
    out.insert_or_assign(Text(s, 0), v);
  });
  return r.rc;
}

void KeyValueStore::Adopt(Attempt& attempt) {
  db_ = std::move(attempt.db);
  disk_ = std::move(attempt.values);
  values_ = disk_;
  dataVersion_ = DataVersion(db_->handle);
}

void KeyValueStore::RunFromMemory(std::string_view why, bool sayMemory) {
  db_.reset();
  pending_.clear();
  Log::Error("{} store: {}{}", label_, why, sayMemory ? "; running from memory, changes are not saved" : "");
}

namespace {
template <typename V>
const V* FindIn(const std::map<std::string, V, std::less<>>& values, std::string_view key) {
  const auto it = values.find(key);
  return it == values.end() ? nullptr : &it->second;
}
}  // namespace

int KeyValueStore::GetInt(std::string_view key, int defaultValue) const {
  const Value* v = FindIn(values_, key);
  return v && v->type == Type::Int ? v->i : defaultValue;
}

float KeyValueStore::GetFloat(std::string_view key, float defaultValue) const {
  const Value* v = FindIn(values_, key);
  return v && v->type == Type::Float ? v->f : defaultValue;
}

bool KeyValueStore::HasKey(std::string_view key) const { return FindIn(values_, key) != nullptr; }

void KeyValueStore::SetInt(std::string_view key, int value) {
  Change([k = std::string(key), value](Batch& b) {
    b.SetInt(k, value);
    return true;
  });
}
void KeyValueStore::SetFloat(std::string_view key, float value) {
  Change([k = std::string(key), value](Batch& b) {
    b.SetFloat(k, value);
    return true;
  });
}
void KeyValueStore::DeleteKey(std::string_view key) {
  Change([k = std::string(key)](Batch& b) {
    b.DeleteKey(k);
    return true;
  });
}

int KeyValueStore::Batch::GetInt(std::string_view key, int defaultValue) const {
  const Value* v = FindIn(values_, key);
  return v && v->type == Type::Int ? v->i : defaultValue;
}
float KeyValueStore::Batch::GetFloat(std::string_view key, float defaultValue) const {
  const Value* v = FindIn(values_, key);
  return v && v->type == Type::Float ? v->f : defaultValue;
}
bool KeyValueStore::Batch::HasKey(std::string_view key) const { return FindIn(values_, key) != nullptr; }
void KeyValueStore::Batch::SetInt(std::string_view key, int value) { Put(key, Value{Type::Int, value}); }
void KeyValueStore::Batch::SetFloat(std::string_view key, float value) { Put(key, Value{Type::Float, 0, value}); }
void KeyValueStore::Batch::DeleteKey(std::string_view key) { Put(key, std::nullopt); }

void KeyValueStore::Batch::Put(std::string_view key, std::optional<Value> value) {
  touched_.emplace(key);
  const auto it = values_.find(key);
  if (!value) {
    if (it != values_.end()) values_.erase(it);
  } else if (it != values_.end()) {
    it->second = *value;
  } else {
    values_.emplace(std::string(key), *value);
  }
}

bool KeyValueStore::Apply(const std::vector<ChangeFn>& changes, Values& values, Keys& touched) {
  bool answer = false;
  for (const ChangeFn& change : changes) {
    Values trial = values;
    Keys keys;
    Batch batch(trial, keys);
    answer = change(batch);
    if (!answer) continue;
    values = std::move(trial);
    touched.merge(keys);
  }
  return answer;
}

bool KeyValueStore::Change(const ChangeFn& change) {
  // Worked out on memory first: a slider dragged across frames sets the same value again and again, and each
  // write costs an fsync.
  Values next = values_;
  Keys touched;
  const bool answer = Apply({change}, next, touched);
  if (!answer) return false;
  if (next == values_ && pending_.empty()) return answer;
  if (!db_) {
    values_ = std::move(next);
    return answer;
  }
  pending_.push_back(change);
  const std::size_t waiting = pending_.size();
  bool saved = false;
  std::string error;
  if (Commit(saved, error)) {
    if (waiting > 1) Log::Info("{} store: saved {} changes that were kept in memory", label_, waiting - 1);
    return saved;
  }
  // Kept in memory on top of the freshest values we know, and tried again with the next change.
  Values shown = disk_;
  Keys waitingKeys;
  const bool shownAnswer = Apply(pending_, shown, waitingKeys);
  values_ = shown;
  if (pending_.size() > kMaxPending) {
    // A long outage must not grow the list without end: what is waiting is settled as the values it gives now.
    std::vector<std::pair<std::string, std::optional<Value>>> sets;
    for (const std::string& key : waitingKeys) {
      const Value* v = FindIn(shown, key);
      sets.emplace_back(key, v ? std::optional<Value>(*v) : std::nullopt);
    }
    pending_.assign(1, [sets = std::move(sets)](Batch& b) {
      for (const auto& [key, value] : sets) b.Put(key, value);
      return true;
    });
  }
  if (gone_) {
    RunFromMemory(fmt::format("{} was removed or replaced while the game was running", file_.string()));
  } else if (waiting == 1) {  // said once, when saving starts to fail
    Log::Error(
        "{} store: could not save to {} ({}); changes are kept in memory and saved with the next one that "
        "goes through",
        label_, file_.string(), error);
  }
  return shownAnswer;
}

bool KeyValueStore::ReloadIfChanged(std::string& error) {
  const std::int64_t version = DataVersion(db_->handle);
  if (version == dataVersion_ && version != -1) return true;
  Values fresh;
  int unreadable = 0;
  const int rc = ReadRows(*db_, fresh, unreadable);
  if (rc != SQLITE_DONE && rc != SQLITE_OK) {
    error = sqlite3_errmsg(db_->handle);
    return false;
  }
  disk_ = std::move(fresh);
  dataVersion_ = version;
  return true;
}

void KeyValueStore::Refresh() {
  if (!db_) return;
  std::string error;
  if (!ReloadIfChanged(error)) {
    Log::Warn("{} store: could not read {} again ({}); going on with the values we have", label_, file_.string(),
              error);
    return;
  }
  Values shown = disk_;
  Keys ignored;
  Apply(pending_, shown, ignored);
  values_ = std::move(shown);
}

bool KeyValueStore::Commit(bool& answer, std::string& error) {
  // Writes to a file that was deleted under us would succeed and be lost.
  int moved = 0;
  if (sqlite3_file_control(db_->handle, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved) {
    gone_ = true;
    return false;
  }
  sqlite3* db = db_->handle;
  // IMMEDIATE takes the write lock before reading, so nobody commits between our read and our write.
  RunResult r = Exec(db, "BEGIN IMMEDIATE");
  if (!r.ok()) {
    error = r.message;
    return false;
  }
  auto rollback = [&](std::string why) {
    error = std::move(why);
    Exec(db, "ROLLBACK");
    return false;
  };
  if (!ReloadIfChanged(error)) return rollback(error);
  Values next = disk_;
  Keys touched;
  answer = Apply(pending_, next, touched);
  for (const std::string& key : touched) {
    const Value* v = FindIn(next, key);
    if (!db_->Write(key, v ? std::optional<Value>(*v) : std::nullopt, error)) return rollback(error);
  }
  r = Exec(db, "COMMIT");
  if (!r.ok()) return rollback(r.message);
  disk_ = std::move(next);
  values_ = disk_;
  pending_.clear();
#ifdef __EMSCRIPTEN__
  // A browser's files live in memory: the page copies them to its lasting storage after each change.
  EM_ASM({
    if (Module.persistFiles) Module.persistFiles();
  });
#endif
  return true;
}

}  // namespace eng
