#include "engine/store/KeyValueStore.hpp"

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
#include <cstdio>
#include <ctime>
#include <functional>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/core/Escape.hpp"
#include "engine/core/Log.hpp"
#include "engine/platform/Platform.hpp"

namespace eng {
namespace fs = std::filesystem;

namespace {

// A store's messages carry paths and SQLite's reports, neither of our making: each stays one line.
template <typename... Args>
void Say(LogLevel level, fmt::format_string<Args...> f, Args&&... args) {
  Log::Write(level, OneLine(fmt::format(f, std::forward<Args>(args)...)));
}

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
constexpr const char* kSelect = "SELECT type, ival, fval FROM kv WHERE key = ?1";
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

using platform::MoveNoReplace;

std::string Stamp() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  const std::tm local = platform::LocalTime(now);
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

}  // namespace

struct KeyValueStore::Db {
  sqlite3* handle = nullptr;
  Stmt upsert;
  Stmt erase;
  Stmt select;
  // A change runs these every time: kept prepared, so that a change costs SQLite no parsing (and the heap
  // calls that come with it).
  Stmt begin;
  Stmt commit;
  Stmt rollback;
  Stmt dataVersion;

  Db() = default;
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;
  ~Db() {
    upsert.reset();
    erase.reset();
    select.reset();
    begin.reset();
    commit.reset();
    rollback.reset();
    dataVersion.reset();
    sqlite3_close(handle);
  }

  // The value in columns type, ival, fval from `first` on; none for a row of no known type.
  static std::optional<Value> Decode(sqlite3_stmt* s, int first) {
    const int type = sqlite3_column_int(s, first);
    const bool hasInt = sqlite3_column_type(s, first + 1) != SQLITE_NULL;
    const bool hasReal = sqlite3_column_type(s, first + 2) != SQLITE_NULL;
    Value v{Type::Int};
    if (type == static_cast<int>(Type::Int) && hasInt) {
      v.i = static_cast<int>(std::clamp<sqlite3_int64>(
          sqlite3_column_int64(s, first + 1), std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    } else if (type == static_cast<int>(Type::Float) && (hasInt || hasReal)) {
      v.type = Type::Float;
      const double d = hasReal ? sqlite3_column_double(s, first + 2) : 0.0;
      v.f = static_cast<float>(d);
      if (hasInt && d == 0.0) {
        v.f = std::bit_cast<float>(static_cast<std::uint32_t>(sqlite3_column_int64(s, first + 1)));
      }
    } else {
      return std::nullopt;
    }
    return v;
  }

  // The value of one key as the file holds it (none when it has no such row, or one of no known type); false
  // with `error` when it could not be read.
  bool Read(std::string_view key, std::optional<Value>& out, std::string& error) {
    sqlite3_stmt* s = select.get();
    // The key outlives the step (bindings are cleared before returning): SQLite need not copy it.
    sqlite3_bind_text(s, 1, key.empty() ? "" : key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    const int rc = sqlite3_step(s);
    out.reset();
    if (rc == SQLITE_ROW) out = Decode(s, 0);
    const bool ok = rc == SQLITE_ROW || rc == SQLITE_DONE;
    if (!ok) error = sqlite3_errmsg(handle);
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    return ok;
  }

  // Unavailable (with the reason) when the file cannot be opened this way.
  std::optional<std::string> Open(const std::string& name, int flags) {
    const int rc = sqlite3_open_v2(name.c_str(), &handle, flags, nullptr);
    if (rc != SQLITE_OK) return handle ? sqlite3_errmsg(handle) : sqlite3_errstr(rc);
    sqlite3_extended_result_codes(handle, 1);
    sqlite3_busy_timeout(handle, 2000);
    return std::nullopt;
  }

  // Runs a kept statement that returns no rows.
  RunResult Step(const Stmt& stmt) {
    RunResult r;
    r.rc = sqlite3_step(stmt.get());
    if (!r.ok()) r.message = sqlite3_errmsg(handle);
    sqlite3_reset(stmt.get());
    return r;
  }

  // Another connection's commit changes it (see PRAGMA data_version); -1 when it cannot be read.
  std::int64_t DataVersion() {
    sqlite3_stmt* s = dataVersion.get();
    const std::int64_t v = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : -1;
    sqlite3_reset(s);
    return v;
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
    // A null pointer would bind SQL NULL, which a TEXT primary key accepts; "" must stay "". The key outlives
    // the step, so SQLite need not copy it.
    sqlite3_bind_text(s, 1, key.empty() ? "" : key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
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
    store->unsaved_.clear();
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
  Say(LogLevel::Error, "{} store: {} is unusable, {}; kept it as {} and started a fresh, empty store", label_,
      file_.string(), first.why, keptAside_->string());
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
    Say(LogLevel::Warn, "{} store: {} runs in {} journal mode, WAL is not available", label_, file_.string(), mode);
  }
  r = Exec(db, "PRAGMA synchronous = FULL");
  if (!r.ok()) return a.Fail(r);
  if (a.empty) {
    r = Exec(db, kCreateSchema);
    if (!r.ok()) return a.Fail(r);
  }
  if (!a.db->Prepare(kUpsert, a.db->upsert) || !a.db->Prepare(kDelete, a.db->erase) ||
      !a.db->Prepare(kSelect, a.db->select) || !a.db->Prepare("BEGIN IMMEDIATE", a.db->begin) ||
      !a.db->Prepare("COMMIT", a.db->commit) || !a.db->Prepare("ROLLBACK", a.db->rollback) ||
      !a.db->Prepare("PRAGMA data_version", a.db->dataVersion)) {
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

  // The full check: the quick one misses a row that no longer matches its index (a key whose bytes changed
  // would read as missing and be written anew over the player's value). The stores are small.
  std::vector<std::string> problems;
  RunResult r = Run(db, "PRAGMA integrity_check", [&](sqlite3_stmt* s) {
    // A row may hold several findings on lines of their own, under a heading that names the database.
    std::istringstream lines(Text(s, 0));
    for (std::string line; std::getline(lines, line);) {
      if (line != "ok" && !line.starts_with("*** in database")) problems.push_back(line);
    }
  });
  // What the check found says more than the error it may stop on.
  if (!problems.empty()) {
    const std::size_t shown = std::min<std::size_t>(problems.size(), 2);
    std::string report = fmt::format("{}", fmt::join(problems.begin(), problems.begin() + shown, "; "));
    if (problems.size() > shown) report += fmt::format("; {} more", problems.size() - shown);
    return a.Fail(Result::Bad, fmt::format("it fails the integrity check ({})", report));
  }
  if (!r.ok()) return a.Fail(r);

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
    Say(LogLevel::Warn, "{} store: {} has {} entries of no known type; they read as missing", label_, file_.string(),
        unreadable);
  }
}

int KeyValueStore::ReadRows(Db& conn, Values& out, int& unreadable) {
  out.clear();
  const RunResult r = Run(conn.handle, "SELECT key, type, ival, fval FROM kv", [&](sqlite3_stmt* s) {
    if (const std::optional<Value> v = Db::Decode(s, 1)) {
      out.insert_or_assign(Text(s, 0), *v);
    } else {
      ++unreadable;
    }
  });
  return r.rc;
}

void KeyValueStore::Adopt(Attempt& attempt) {
  db_ = std::move(attempt.db);
  values_ = std::move(attempt.values);
  dataVersion_ = db_->DataVersion();
}

namespace {
template <typename V>
const V* FindIn(const std::map<std::string, V, std::less<>>& values, std::string_view key) {
  const auto it = values.find(key);
  return it == values.end() ? nullptr : &it->second;
}

// Sets one key of `values` to `value`, or takes it out for none.
template <typename Values, typename V>
void SetOne(Values& values, std::string_view key, const std::optional<V>& value) {
  const auto it = values.find(key);
  if (!value) {
    if (it != values.end()) values.erase(it);
  } else if (it != values.end()) {
    it->second = *value;
  } else {
    values.emplace(std::string(key), *value);
  }
}

template <typename Values, typename Sets>
void SetAll(Values& values, const Sets& sets) {
  for (const auto& [key, value] : sets) SetOne(values, key, value);
}
}  // namespace

void KeyValueStore::RunFromMemory(std::string_view why, bool sayMemory) {
  db_.reset();
  // What waited to be saved is now simply the values.
  SetAll(values_, unsaved_);
  unsaved_.clear();
  pending_.clear();
  Say(LogLevel::Error, "{} store: {}{}", label_, why, sayMemory ? "; running from memory, changes are not saved" : "");
}

const KeyValueStore::Value* KeyValueStore::Find(std::string_view key) const {
  if (const auto* set = FindIn(unsaved_, key)) return set->has_value() ? &**set : nullptr;
  return Known(key);
}

const KeyValueStore::Value* KeyValueStore::Known(std::string_view key) const {
  if (mayBeStale_ && db_ && !checked_.contains(key)) {
    std::optional<Value> onFile;
    // On a failed read the value we had stands; inside a change the error keeps it from being written.
    if (!db_->Read(key, onFile, readError_)) return FindIn(values_, key);
    checked_.emplace(key);
    SetOne(values_, key, onFile);
  }
  return FindIn(values_, key);
}

int KeyValueStore::GetInt(std::string_view key, int defaultValue) const {
  const Value* v = Find(key);
  return v && v->type == Type::Int ? v->i : defaultValue;
}

float KeyValueStore::GetFloat(std::string_view key, float defaultValue) const {
  const Value* v = Find(key);
  return v && v->type == Type::Float ? v->f : defaultValue;
}

bool KeyValueStore::HasKey(std::string_view key) const { return Find(key) != nullptr; }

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

const KeyValueStore::Value* KeyValueStore::Batch::Find(std::string_view key) const {
  if (const auto* set = FindIn(sets_, key)) return set->has_value() ? &**set : nullptr;
  if (const auto* set = FindIn(under_, key)) return set->has_value() ? &**set : nullptr;
  return store_.Known(key);
}
int KeyValueStore::Batch::GetInt(std::string_view key, int defaultValue) const {
  const Value* v = Find(key);
  return v && v->type == Type::Int ? v->i : defaultValue;
}
float KeyValueStore::Batch::GetFloat(std::string_view key, float defaultValue) const {
  const Value* v = Find(key);
  return v && v->type == Type::Float ? v->f : defaultValue;
}
bool KeyValueStore::Batch::HasKey(std::string_view key) const { return Find(key) != nullptr; }
void KeyValueStore::Batch::SetInt(std::string_view key, int value) { Put(key, Value{Type::Int, value}); }
void KeyValueStore::Batch::SetFloat(std::string_view key, float value) { Put(key, Value{Type::Float, 0, value}); }
void KeyValueStore::Batch::DeleteKey(std::string_view key) { Put(key, std::nullopt); }
void KeyValueStore::Batch::Put(std::string_view key, std::optional<Value> value) {
  const auto it = sets_.find(key);
  if (it != sets_.end()) {
    it->second = value;
  } else {
    sets_.emplace(std::string(key), value);
  }
}

bool KeyValueStore::Apply(const std::vector<ChangeFn>& changes, Sets& sets) {
  bool answer = false;
  for (const ChangeFn& change : changes) {
    Sets own;
    Batch batch(*this, sets, own);
    answer = change(batch);
    if (!answer) continue;
    for (auto& [key, value] : own) sets.insert_or_assign(key, value);  // a deletion stays one
  }
  return answer;
}

bool KeyValueStore::Change(const ChangeFn& change) {
  // Worked out on memory first: a slider dragged across frames sets the same value again and again, and each
  // write costs an fsync. What another connection wrote is read for the keys the change reads, so that a
  // change declined or found to change nothing is so on the file's values too.
  if (db_) NoteOtherWriters();
  Sets sets;
  bool answer = false;
  {
    Batch batch(*this, unsaved_, sets);
    answer = change(batch);
  }
  if (!answer) return false;
  const bool same = std::all_of(sets.begin(), sets.end(), [&](const auto& set) {
    const Value* now = Find(set.first);
    return set.second ? now && *now == *set.second : now == nullptr;
  });
  if (same && pending_.empty()) return answer;
  if (!db_) {
    SetAll(values_, sets);
    return answer;
  }
  pending_.push_back(change);
  const std::size_t waiting = pending_.size();
  bool saved = false;
  std::string error;
  if (Commit(saved, error)) {
    if (waiting > 1) Say(LogLevel::Info, "{} store: saved {} changes that were kept in memory", label_, waiting - 1);
    return saved;
  }
  // Kept in memory on top of the freshest values we know, and tried again with the next change.
  Sets shown;
  const bool shownAnswer = Apply(pending_, shown);
  unsaved_ = shown;
  if (pending_.size() > kMaxPending) {
    // A long outage must not grow the list without end: what is waiting is settled as the values it gives now.
    pending_.assign(1, [sets = std::move(shown)](Batch& b) {
      for (const auto& [key, value] : sets) b.Put(key, value);
      return true;
    });
  }
  if (gone_) {
    RunFromMemory(fmt::format("{} was removed or replaced while the game was running", file_.string()));
  } else if (waiting == 1) {  // said once, when saving starts to fail
    Say(LogLevel::Error,
        "{} store: could not save to {} ({}); changes are kept in memory and saved with the next one that "
        "goes through",
        label_, file_.string(), error);
  }
  return shownAnswer;
}

void KeyValueStore::NoteOtherWriters() {
  const std::int64_t version = db_->DataVersion();
  if (version == dataVersion_ && version != -1) return;
  // Which keys the other connection wrote the file does not say: each is read again when next used.
  mayBeStale_ = true;
  checked_.clear();
  dataVersion_ = version;
}

void KeyValueStore::Refresh() {
  if (!db_) return;
  NoteOtherWriters();
  Sets shown;
  Apply(pending_, shown);
  unsaved_ = std::move(shown);
}

bool KeyValueStore::Commit(bool& answer, std::string& error) {
  // Writes to a file that was deleted under us would succeed and be lost.
  int moved = 0;
  if (sqlite3_file_control(db_->handle, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved) {
    gone_ = true;
    return false;
  }
  // IMMEDIATE takes the write lock before reading, so nobody commits between our read and our write.
  RunResult r = db_->Step(db_->begin);
  if (!r.ok()) {
    error = r.message;
    return false;
  }
  auto rollback = [&](std::string why) {
    error = std::move(why);
    db_->Step(db_->rollback);
    return false;
  };
  NoteOtherWriters();
  readError_.clear();
  Sets sets;
  answer = Apply(pending_, sets);
  if (!readError_.empty()) return rollback(std::exchange(readError_, {}));
  for (const auto& [key, value] : sets) {
    if (!db_->Write(key, value, error)) return rollback(error);
  }
  r = db_->Step(db_->commit);
  if (!r.ok()) return rollback(r.message);
  SetAll(values_, sets);
  unsaved_.clear();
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
