/*
 * Checks a key-value store kept in an SQLite file, both through the store's own calls and by
 * reading the file with raw SQL or as bytes. Each store test works in a fresh temporary folder,
 * and the fixture gathers logged errors so that a test can count the reports and read their
 * wording. Faults are made for real: triggers that refuse writes, child processes that exit
 * without closing, overwritten pages, and pipes or devices standing where files belong. A store
 * usually has to be closed before its file is read or damaged, because closing the last connection
 * moves the journal's content into the main file. The last part checks how the data folder is
 * chosen from environment variables.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/store/KeyValueStore.hpp"
#include "engine/store/Stores.hpp"

namespace {
namespace fs = std::filesystem;
using eng::KeyValueStore;

// A file that cannot be opened reads as an empty string, so a missing file and an empty one look
// the same here.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
// Replaces any earlier content. The stream is a temporary, so it is flushed and closed by the time
// the function returns.
void WriteAll(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// Raw SQL on a file, outside the store.
void Sql(const fs::path& file, const std::string& sql, const std::function<void(sqlite3_stmt*)>& row = {}) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  // With a callback only the first statement of `sql` is prepared and stepped; without one,
  // sqlite3_exec runs them all. A failed ASSERT leaves just this helper, not the calling test.
  if (row) {
    sqlite3_stmt* s = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    while (sqlite3_step(s) == SQLITE_ROW) row(s);
    sqlite3_finalize(s);
  } else {
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  }
  sqlite3_close(db);
}

// Gives the first column of the last row, or an empty string when there are no rows. The column
// must not be NULL, as the text pointer is then null.
std::string SqlText(const fs::path& file, const std::string& sql) {
  std::string out;
  Sql(file, sql, [&](sqlite3_stmt* s) { out = reinterpret_cast<const char*>(sqlite3_column_text(s, 0)); });
  return out;
}

// Builds the time part of a kept file's name, in local time: eight digits, a hyphen and six
// digits.
std::string StampAt(std::chrono::system_clock::time_point t) {
  const std::time_t tt = std::chrono::system_clock::to_time_t(t);
  std::tm local{};
  localtime_r(&tt, &local);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
  return buf;
}

// Comparing bits tells -0.0f from 0.0f and lets a NaN equal itself, neither of which == on floats
// does.
std::uint32_t Bits(float f) { return std::bit_cast<std::uint32_t>(f); }

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's in place, so it needs the string's own buffer,
    // and `dir` is taken from it afterwards.
    std::string tmpl = (fs::temp_directory_path() / "mergeduel-store-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
    listener = eng::Log::AddListener([this](eng::LogLevel level, std::string_view text) {
      if (level == eng::LogLevel::Error) errors.emplace_back(text);
    });
  }
  void TearDown() override {
    // The listener captures `this`, so it has to go before the fixture does. The error_code
    // overload keeps a failed clean-up from throwing.
    eng::Log::RemoveListener(listener);
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  // Each call makes a store of its own, so two calls on one name give two connections to the same
  // file.
  std::unique_ptr<KeyValueStore> Open(const std::string& name = "save.db") {
    return KeyValueStore::Open(dir / name, "save");
  }
  // Files kept aside for `name`, sorted.
  std::vector<fs::path> Kept(const std::string& name = "save.db") {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir)) {
      const std::string f = e.path().filename().string();
      if (f.starts_with(name + ".corrupt-") && !f.ends_with("-wal") && !f.ends_with("-shm")) out.push_back(e.path());
    }
    std::sort(out.begin(), out.end());
    return out;
  }

  fs::path dir;
  std::vector<std::string> errors;
  int listener = 0;
};

TEST_F(StoreTest, FreshStoreIsEmptyAndWrittenInWalWithOurSchema) {
  auto store = Open();
  EXPECT_EQ(store->GetInt("missing", 7), 7);
  EXPECT_EQ(store->GetFloat("missing", 0.25f), 0.25f);
  EXPECT_FALSE(store->HasKey("missing"));
  EXPECT_TRUE(store->persistent());
  EXPECT_FALSE(store->keptAside());
  EXPECT_TRUE(errors.empty());
  // Closes the store so that the checks below look at what it left in the file. WAL mode is
  // recorded in the database itself, which is why a new connection still reports it.
  store.reset();

  EXPECT_EQ(SqlText(dir / "save.db", "PRAGMA journal_mode"), "wal");
  EXPECT_EQ(SqlText(dir / "save.db", "PRAGMA user_version"), std::to_string(KeyValueStore::kSchemaVersion));
  EXPECT_EQ(SqlText(dir / "save.db", "SELECT group_concat(name || ':' || type, ',') FROM pragma_table_info('kv')"),
            "key:TEXT,type:INTEGER,ival:INTEGER,fval:REAL");
}

TEST_F(StoreTest, ValuesSurviveReopeningExactly) {
  const std::vector<int> ints = {0, -1, 42, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()};
  const std::vector<float> floats = {0.1f,
                                     -0.0f,
                                     1.0f / 3.0f,
                                     std::numeric_limits<float>::denorm_min(),
                                     std::numeric_limits<float>::max(),
                                     -std::numeric_limits<float>::infinity(),
                                     std::numeric_limits<float>::quiet_NaN()};
  {
    // The scope closes this store, so the reads further down come from the file and not from
    // values held in memory.
    auto store = Open();
    for (std::size_t i = 0; i < ints.size(); ++i) store->SetInt("i" + std::to_string(i), ints[i]);
    for (std::size_t i = 0; i < floats.size(); ++i) store->SetFloat("f" + std::to_string(i), floats[i]);
    store->SetInt("replaced", 1);
    store->SetInt("replaced", 2);
    store->SetInt("deleted", 3);
    store->DeleteKey("deleted");
  }
  auto store = Open();
  for (std::size_t i = 0; i < ints.size(); ++i) EXPECT_EQ(store->GetInt("i" + std::to_string(i), 99), ints[i]) << i;
  for (std::size_t i = 0; i < floats.size(); ++i) {
    // A REAL is a double and holds every finite float exactly. NaN is the special case, because
    // SQLite turns a NaN bound as a REAL into NULL. The default of 99 makes a lost key differ from
    // the stored values.
    EXPECT_EQ(Bits(store->GetFloat("f" + std::to_string(i), 99.0f)), Bits(floats[i])) << floats[i];
  }
  EXPECT_EQ(store->GetInt("replaced", 0), 2);
  EXPECT_FALSE(store->HasKey("deleted"));
  EXPECT_EQ(store->GetInt("deleted", -5), -5);
  EXPECT_TRUE(errors.empty());
}

TEST_F(StoreTest, ValueIsOnDiskWhenTheWriteReturns) {
  // The child dies straight after the write, with no destructor, close or checkpoint.
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    auto store = Open();
    store->SetInt("best", 77);
    store->SetFloat("music", 0.3f);
    // _exit skips destructors and exit handlers, and also keeps the child from returning into the
    // test runner and running the remaining tests a second time.
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  auto store = Open();
  // The values were left in the journal, which must be read as part of the store and not taken for
  // damage.
  EXPECT_FALSE(store->keptAside());
  EXPECT_EQ(store->GetInt("best", 0), 77);
  EXPECT_EQ(store->GetFloat("music", 0.0f), 0.3f);
}

// Makes every write of `key` fail, as a full disk would, until the returned statement is run.
std::string FailWritesOf(const fs::path& file, const std::string& key) {
  // Both triggers are needed, since a write may insert a new row or update one that exists.
  // Deletes still pass. The key goes into the SQL as it is, so it must not contain a quote.
  Sql(file, "CREATE TRIGGER refuse_i BEFORE INSERT ON kv WHEN NEW.key = '" + key +
                "' BEGIN SELECT RAISE(ABORT, 'no room'); END;"
                "CREATE TRIGGER refuse_u BEFORE UPDATE ON kv WHEN NEW.key = '" +
                key + "' BEGIN SELECT RAISE(ABORT, 'no room'); END;");
  return "DROP TRIGGER refuse_i; DROP TRIGGER refuse_u;";
}

// Reads through a connection of its own and so sees only committed values. The coalesce turns a
// missing row into 'none', because SqlText cannot take NULL.
std::string Row(const fs::path& file, const std::string& key) {
  return SqlText(file, "SELECT coalesce((SELECT ival FROM kv WHERE key = '" + key + "'), 'none')");
}

TEST_F(StoreTest, ChangeOfSeveralKeysReachesTheFileWhollyOrNotAtAll) {
  const fs::path file = dir / "save.db";
  auto store = Open();
  store->SetInt("Gold", 100);
  // The returned bool accepts or declines the change, and Change hands it back. It does not tell
  // whether the file was written: the first call below returns true although the write is refused.
  auto buy = [](KeyValueStore::Batch& b) {
    const int gold = b.GetInt("Gold", 0);
    if (gold < 25) return false;
    b.SetInt("Gold", gold - 25);
    b.SetInt("P_1_1", 1);
    return true;
  };
  const std::string undo = FailWritesOf(file, "P_1_1");
  EXPECT_TRUE(store->Change(buy));
  // Gold was set before the refused key, yet the file still says 100: the two writes form one
  // transaction and fall together. Memory holds 75 and 1, and the change counts as one unsaved
  // entry until a later write succeeds.
  EXPECT_EQ(Row(file, "Gold"), "100") << "the gold stays on the file when the picture could not be written";
  EXPECT_EQ(Row(file, "P_1_1"), "none");
  EXPECT_EQ(store->GetInt("Gold", 0), 75) << "the session goes on with the purchase";
  EXPECT_EQ(store->GetInt("P_1_1", 0), 1);
  EXPECT_EQ(store->unsavedChanges(), 1u);
  EXPECT_EQ(errors.size(), 1u);

  Sql(file, undo);
  store->SetInt("other", 1);  // the next change takes the kept one along
  EXPECT_EQ(store->unsavedChanges(), 0u);
  EXPECT_EQ(Row(file, "Gold"), "75");
  EXPECT_EQ(Row(file, "P_1_1"), "1");

  // Ten is below the price of 25, so `buy` returns false before it sets anything.
  store->SetInt("Gold", 10);
  EXPECT_FALSE(store->Change(buy)) << "a change that declines writes nothing";
  EXPECT_EQ(Row(file, "Gold"), "10");
}

TEST_F(StoreTest, WhatAnotherConnectionWroteIsSeenKeyByKey) {
  auto mine = Open();
  mine->SetInt("Gold", 10);
  mine->SetInt("gone", 1);
  mine->SetFloat("kept", 0.5f);
  auto other = Open();
  other->SetInt("Gold", 40);
  other->DeleteKey("gone");
  other->SetInt("new", 3);

  // A change decides on the file's values, whatever this connection read before.
  EXPECT_TRUE(mine->Change([](KeyValueStore::Batch& b) {
    // Reads 40, which the other connection wrote, and not the 10 this one wrote earlier, so the
    // result is 42 and not 12.
    b.SetInt("Gold", b.GetInt("Gold", 0) + 2);
    return !b.HasKey("gone") && b.GetInt("new", 0) == 3;
  }));
  EXPECT_EQ(Row(dir / "save.db", "Gold"), "42");
  other->Refresh();
  EXPECT_EQ(other->GetInt("Gold", 0), 42);

  // Reads after the change see the other's writes too, set, added and deleted.
  other->SetInt("later", 8);
  other->DeleteKey("kept");
  // Plain reads are checked only after a Refresh, which has to bring in added and deleted keys as
  // well as changed ones.
  mine->Refresh();
  EXPECT_EQ(mine->GetInt("later", 0), 8);
  EXPECT_FALSE(mine->HasKey("kept"));
  EXPECT_FALSE(mine->HasKey("gone"));
  EXPECT_EQ(mine->GetInt("new", 0), 3);
  EXPECT_EQ(mine->GetInt("Gold", 0), 42);
  EXPECT_TRUE(errors.empty());
}

TEST_F(StoreTest, ALongRunOfFailedWritesIsSaidOnceStaysBoundedAndIsSavedAfter) {
  const fs::path file = dir / "save.db";
  auto store = Open();
  store->SetInt("Gold", 0);
  const std::string undo = FailWritesOf(file, "Gold");
  // Three times the limit, so the bound on unsaved changes is certainly passed whatever its value.
  // Memory must still count every gain while the file stays at 0, and the first write that
  // succeeds brings the full sum to the file.
  const int gains = 3 * static_cast<int>(KeyValueStore::kMaxPending);
  for (int i = 0; i < gains; ++i) {
    store->Change([](KeyValueStore::Batch& b) {
      b.SetInt("Gold", b.GetInt("Gold", 0) + 1);
      return true;
    });
  }
  EXPECT_EQ(errors.size(), 1u);
  EXPECT_LE(store->unsavedChanges(), KeyValueStore::kMaxPending + 1);
  EXPECT_EQ(store->GetInt("Gold", 0), gains);
  EXPECT_EQ(Row(file, "Gold"), "0");
  Sql(file, undo);
  store->SetInt("other", 1);
  EXPECT_EQ(Row(file, "Gold"), std::to_string(gains));
  EXPECT_EQ(store->unsavedChanges(), 0u);
}

TEST_F(StoreTest, KeyOfTheOtherTypeReadsAsDefault) {
  {
    auto store = Open();
    store->SetInt("asInt", 3);
    store->SetFloat("asFloat", 2.5f);
    // The same key is written first as a float and then as an int. The last write decides the
    // type, so the later float read gets its default and not 1.5 or 8.
    store->SetFloat("retyped", 1.5f);
    store->SetInt("retyped", 8);
  }
  auto store = Open();
  EXPECT_TRUE(store->HasKey("asInt"));
  EXPECT_EQ(store->GetFloat("asInt", 9.0f), 9.0f);
  EXPECT_EQ(store->GetInt("asFloat", 4), 4);
  EXPECT_EQ(store->GetFloat("asFloat", 0.0f), 2.5f);
  EXPECT_EQ(store->GetInt("retyped", 0), 8);
  EXPECT_EQ(store->GetFloat("retyped", -1.0f), -1.0f);
}

TEST_F(StoreTest, KeysAreStoredVerbatim) {
  // The explicit length keeps the NUL inside the fifth key; without it the key would stop there
  // and equal the fourth. The last literal is split because the c of "chste" is a hex digit and
  // would be read as part of the escape before it.
  const std::vector<std::string> keys = {"it's",
                                         "\"quoted\"",
                                         "x'); DROP TABLE kv; --",
                                         "a",
                                         std::string("a\0b", 3),
                                         "",
                                         "%_*?",
                                         "h\xC3\xB6"
                                         "chste Punktzahl"};
  {
    auto store = Open();
    for (std::size_t i = 0; i < keys.size(); ++i) store->SetInt(keys[i], static_cast<int>(i) + 1);
  }
  auto store = Open();
  for (std::size_t i = 0; i < keys.size(); ++i)
    EXPECT_EQ(store->GetInt(keys[i], 0), static_cast<int>(i) + 1) << keys[i];
  store.reset();

  std::set<std::string> onDisk;
  Sql(dir / "save.db", "SELECT key FROM kv", [&](sqlite3_stmt* s) {
    // The length comes from SQLite and not from the terminator, or the key with a NUL inside would
    // be cut to "a".
    onDisk.emplace(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)),
                   static_cast<std::size_t>(sqlite3_column_bytes(s, 0)));
  });
  EXPECT_EQ(onDisk, std::set<std::string>(keys.begin(), keys.end()));
}

// A store of 2000 keys whose first two pages after the header are overwritten: SQLite's report on it runs over
// many lines.
void MakeDamagedPages(const fs::path& f) {
  Sql(f,
      "CREATE TABLE kv(key TEXT PRIMARY KEY, type INTEGER NOT NULL, ival INTEGER, fval REAL);"
      "PRAGMA user_version = 1;"
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
      "INSERT INTO kv SELECT 'key' || i, 1, i, NULL FROM n;");
  std::string bytes = ReadAll(f);
  // Makes sure the overwritten range lies inside the file and leaves later pages whole.
  ASSERT_GT(bytes.size(), 4u * 4096u);
  // With pages of 4096 bytes, offsets 4096 to 12287 are pages 2 and 3. Page 1 keeps the header,
  // the schema and the version, so the file still opens as a database and only a check of its
  // content finds the damage.
  for (std::size_t i = 4096; i < 3u * 4096u; ++i) bytes[i] = static_cast<char>(0xA5);
  WriteAll(f, bytes);
}

struct BadFile {
  const char* name;
  std::function<void(const fs::path&)> make;
  // Whether a journal is placed beside the bad file; it then has to be moved along under the kept
  // file's name plus "-wal".
  bool withWal = false;
};

TEST_F(StoreTest, BadFileIsKeptAsideUntouchedAndReplacedByAFreshStore) {
  const std::string ours = "CREATE TABLE kv(key TEXT PRIMARY KEY, type INTEGER NOT NULL, ival INTEGER, fval REAL);";
  const std::vector<BadFile> cases = {
      {"not a database", [](const fs::path& f) { WriteAll(f, std::string(3000, 'x') + "settings\n"); }, true},
      {"foreign tables",
       [](const fs::path& f) { Sql(f, "CREATE TABLE players(name TEXT); PRAGMA user_version = 1;"); }},
      {"kv with other columns",
       [](const fs::path& f) {
         Sql(f, "CREATE TABLE kv(key TEXT PRIMARY KEY, value BLOB); PRAGMA user_version = 1;");
       }},
      {"newer schema version", [&](const fs::path& f) { Sql(f, ours + "PRAGMA user_version = 2;"); }},
      {"fails the quick check",
       [&](const fs::path& f) {
         // The table is first made without NOT NULL so that a row with a NULL type can go in. The
         // stored schema text is then replaced by that of `ours`, less its semicolon, so the
         // columns look right and only the check finds a NULL where none is allowed.
         Sql(f,
             "CREATE TABLE kv(key TEXT PRIMARY KEY, type INTEGER, ival INTEGER, fval REAL);"
             "INSERT INTO kv VALUES('a', NULL, 1, NULL); PRAGMA user_version = 1; PRAGMA writable_schema = ON;"
             "UPDATE sqlite_schema SET sql = '" +
                 ours.substr(0, ours.size() - 1) + "' WHERE name = 'kv';");
       }},
      {"a row that no longer matches its index",
       [&](const fs::path& f) {
         // The store is a temporary and closes at the end of this statement, so the row is in the
         // main file before its bytes are read.
         KeyValueStore::Open(f, "save")->SetInt("Gold", 4321);
         // One byte of the table's copy of the key (the table's page comes before its index's): "Gold" reads
         // as "Gole", which SQLite's quick check does not notice.
         std::string bytes = ReadAll(f);
         const auto at = bytes.find("Gold");
         ASSERT_NE(at, std::string::npos);
         bytes[at + 3] = 'e';
         WriteAll(f, bytes);
         // These two checks prove the damage is the intended kind: the quick check passes, and NOT
         // INDEXED forces a read of the table itself, as the index still holds "Gold".
         ASSERT_EQ(SqlText(f, "PRAGMA quick_check"), "ok");
         ASSERT_EQ(SqlText(f, "SELECT key FROM kv NOT INDEXED"), "Gole");
       }},
      {"damaged page", MakeDamagedPages},
  };
  // The optional number at the end is for a name that is already taken within the same second.
  const std::regex keptName(R"(save\.db\.corrupt-\d{8}-\d{6}(-\d+)?)");
  for (const BadFile& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = dir / "save.db";
    c.make(file);
    // Read before the store is opened, because opening moves the file away and puts a new one in
    // its place.
    const std::string before = ReadAll(file);
    if (c.withWal) WriteAll(dir / "save.db-wal", "stale journal");
    // Drops the reports of the previous case and of a `make` that opened a store, so the count of
    // one below belongs to this Open.
    errors.clear();

    {
      auto store = Open();
      ASSERT_TRUE(store->keptAside());
      const fs::path kept = *store->keptAside();
      EXPECT_EQ(kept.parent_path(), dir);
      EXPECT_TRUE(std::regex_match(kept.filename().string(), keptName)) << kept;
      EXPECT_EQ(ReadAll(kept), before);
      if (c.withWal) {
        EXPECT_EQ(ReadAll(kept.string() + "-wal"), "stale journal");
      }
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_NE(errors[0].find(file.string()), std::string::npos) << errors[0];
      EXPECT_NE(errors[0].find(kept.string()), std::string::npos) << errors[0];
      EXPECT_EQ(errors[0].find_first_of("\n\r"), std::string::npos) << "one line, whatever SQLite reports";

      EXPECT_TRUE(store->persistent());
      // Keys from the damaged cases must not turn up in the fresh store: nothing is carried over
      // from a file that was set aside.
      EXPECT_FALSE(store->HasKey("key1"));
      EXPECT_FALSE(store->HasKey("Gole"));
      store->SetInt("fresh", 5);
    }
    // The replacement has to be a sound file of its own, so a second opening keeps nothing aside
    // and finds the value.
    auto reopened = Open();
    EXPECT_FALSE(reopened->keptAside());
    EXPECT_EQ(reopened->GetInt("fresh", 0), 5);
    // Closed before the folder is emptied, so the next case starts without files or an open
    // connection from this one.
    reopened.reset();
    for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
  }
}

TEST_F(StoreTest, AReportIsOneLineWhateverItHolds) {
  // SQLite's report on the damage runs over several lines, and the folder's name holds a line break and an
  // escape sequence of its own.
  const fs::path folder = dir / "data\n\x1b[31mred";
  fs::create_directory(folder);
  MakeDamagedPages(folder / "save.db");
  auto store = KeyValueStore::Open(folder / "save.db", "save");
  ASSERT_TRUE(store->keptAside());
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].find_first_of("\n\r\x1b"), std::string::npos) << errors[0];
  // The line break and the escape byte in the folder's name have to appear as the visible text \n
  // and \x1B.
  EXPECT_NE(errors[0].find("data\\n\\x1B[31mred/save.db is unusable"), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("integrity check (Page 2: "), std::string::npos) << errors[0];
}

TEST_F(StoreTest, CorruptionsInTheSameSecondKeepEveryFile) {
  // Names for this second and the next are taken already, so every kept file needs a name of its own.
  const auto now = std::chrono::system_clock::now();
  std::vector<fs::path> decoys;
  // The next second is taken as well, in case the clock moves on between here and the first
  // opening.
  for (auto t : {now, now + std::chrono::seconds(1)}) {
    decoys.push_back(dir / ("save.db.corrupt-" + StampAt(t)));
    WriteAll(decoys.back(), "decoy");
  }
  std::set<fs::path> kept;
  for (int i = 0; i < 3; ++i) {
    // Each round uses another letter, so three different contents at the end prove that no kept
    // file replaced another.
    WriteAll(dir / "save.db", std::string(1000, static_cast<char>('a' + i)));
    auto store = Open();
    ASSERT_TRUE(store->keptAside());
    kept.insert(*store->keptAside());
  }
  ASSERT_EQ(kept.size(), 3u);
  std::set<std::string> contents;
  for (const auto& k : kept) contents.insert(ReadAll(k));
  EXPECT_EQ(contents.size(), 3u);
  for (const auto& d : decoys) EXPECT_EQ(ReadAll(d), "decoy");
}

TEST_F(StoreTest, ABadStoreLeavesTheOtherOneAlone) {
  for (const std::string bad : {"settings.db", "save.db"}) {
    SCOPED_TRACE(bad);
    // The nested folders do not exist yet, so creating the stores has to make the whole path.
    const fs::path data = dir / bad / "nested" / "data";
    {
      eng::Stores stores(data);
      stores.settings().SetInt("volume", 7);
      stores.save().SetInt("best", 1234);
    }
    WriteAll(data / bad, "garbage that is no database, of course");

    eng::Stores stores(data);
    KeyValueStore& broken = bad == "settings.db" ? stores.settings() : stores.save();
    KeyValueStore& fine = bad == "settings.db" ? stores.save() : stores.settings();
    EXPECT_TRUE(broken.keptAside());
    EXPECT_FALSE(broken.HasKey("volume") || broken.HasKey("best"));
    EXPECT_FALSE(fine.keptAside());
    // The value left to check depends on which file was spoiled: 1234 for "best" when it was the
    // settings, 7 for "volume" when it was the save.
    EXPECT_EQ(fine.GetInt(bad == "settings.db" ? "best" : "volume", 0), bad == "settings.db" ? 1234 : 7);
    int keptFiles = 0;
    for (const auto& e : fs::directory_iterator(data))
      keptFiles += e.path().filename().string().find(".corrupt-") != std::string::npos;
    EXPECT_EQ(keptFiles, 1);
  }
}

TEST_F(StoreTest, SpecialFilesAreNeverOpened) {
  // A named pipe would block the game before its first frame; a device would be read for ever.
  struct Case {
    const char* name;
    std::string path;  // relative to the folder
    std::function<void(const fs::path&)> make;
    const char* says;
  };
  const Case cases[] = {
      {"pipe", "save.db", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, "a named pipe"},
      {"pipe as journal", "save.db-wal", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); },
       "a named pipe"},
      {"folder", "save.db", [](const fs::path& p) { fs::create_directory(p); }, "a folder"},
      {"device", "save.db", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, "a device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path target = dir / c.path;
    c.make(target);
    // symlink_status looks at the link and not at its target, so for the device case the
    // comparison below shows that the link itself is still there.
    const auto type = fs::symlink_status(target).type();
    errors.clear();
    auto store = Open();
    EXPECT_FALSE(store->persistent());
    EXPECT_FALSE(store->keptAside());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(c.says), std::string::npos) << errors[0];
    // With no file behind it the store still takes and returns values for the session.
    store->SetInt("best", 3);
    EXPECT_EQ(store->GetInt("best", 0), 3);
    store.reset();
    EXPECT_EQ(fs::symlink_status(target).type(), type) << "left where it is";
    // remove_all deletes a symbolic link and not what it points to, so the device is not touched.
    for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
  }
}

TEST_F(StoreTest, FileThatCannotBeReadIsLeftAsItIsAndNeverWritten) {
  // The WAL index cannot be made (as on a full disk, where it cannot grow): a named pipe stands where it goes.
  struct Case {
    const char* name;
    bool journalWithData;  // the latest values are in the journal, out of reach
  };
  for (const Case c : {Case{"empty journal", false}, Case{"journal with data", true}}) {
    SCOPED_TRACE(c.name);
    const fs::path file = dir / "save.db";
    {
      auto store = Open();
      store->SetInt("Gold", 4321);
    }
    if (c.journalWithData) {
      const pid_t child = fork();
      ASSERT_NE(child, -1);
      if (child == 0) {
        auto store = Open();
        store->SetInt("Gold", 5000);
        // The parent's store was closed and had put 4321 into the main file, so 5000 exists only
        // in the journal the child leaves behind.
        _exit(0);  // no checkpoint: the journal keeps it
      }
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
    } else {
      WriteAll(dir / "save.db-wal", "");
    }
    // The child may have left an index file here, and mkfifo fails on a name that exists. Removing
    // a missing file is no error.
    fs::remove(dir / "save.db-shm");
    ASSERT_EQ(mkfifo((dir / "save.db-shm").c_str(), 0600), 0);
    const std::string before = ReadAll(file), journal = ReadAll(dir / "save.db-wal");
    errors.clear();

    auto store = Open();
    EXPECT_FALSE(store->persistent());
    EXPECT_FALSE(store->keptAside());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("read-only"), std::string::npos) << errors[0];
    // With an empty journal the main file holds everything, so 4321 can be read. With data in the
    // journal the main file is out of date, and the store gives the default rather than the old
    // 4321.
    EXPECT_EQ(store->GetInt("Gold", 0), c.journalWithData ? 0 : 4321);
    store->SetInt("Gold", 1);
    store->SetInt("other", 2);
    EXPECT_EQ(errors.size(), 1u) << "said once";
    store.reset();
    // Both files must be unchanged byte for byte, although two values were set in the meantime.
    EXPECT_EQ(ReadAll(file), before);
    EXPECT_EQ(ReadAll(dir / "save.db-wal"), journal);

    // Once the pipe is gone the index can be built again, and the journal's 5000 becomes readable.
    fs::remove(dir / "save.db-shm");
    EXPECT_EQ(Open()->GetInt("Gold", 0), c.journalWithData ? 5000 : 4321) << "nothing was lost";
    for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
  }
}

TEST_F(StoreTest, InstalledStoresAreFoundThroughTheEngine) {
  eng::Engine engine;
  // The static accessors depend on an installed pair of stores and throw until InstallStores has
  // run.
  EXPECT_THROW(eng::Stores::Settings(), std::logic_error);
  eng::InstallStores(engine, dir / "data");
  eng::Stores::Settings().SetFloat("music", 0.5f);
  eng::Stores::Save().SetInt("best", 10);
  EXPECT_EQ(eng::Stores::Settings().file(), dir / "data" / "settings.db");
  EXPECT_EQ(eng::Stores::Save().file(), dir / "data" / "save.db");
  EXPECT_EQ(eng::Stores::Get().dataDir(), dir / "data");
}

TEST_F(StoreTest, UnwritableFolderRunsFromMemory) {
  // A regular file stands where a folder is needed, so the path cannot be created by any user,
  // even one whom permission bits would not stop.
  WriteAll(dir / "blocker", "a file where the folder should be");
  std::unique_ptr<KeyValueStore> store;
  ASSERT_NO_THROW(store = KeyValueStore::Open(dir / "blocker" / "data" / "save.db", "save"));
  EXPECT_FALSE(store->persistent());
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("memory"), std::string::npos) << errors[0];
  store->SetInt("best", 3);
  EXPECT_EQ(store->GetInt("best", 0), 3);
}

TEST_F(StoreTest, FileRemovedWhileRunningKeepsValuesInMemory) {
  auto store = Open();
  store->SetInt("best", 1);
  store->SetFloat("music", 0.75f);
  // On POSIX systems an open file outlives its name, so the connection still has something to
  // write to that nobody could open later. The store has to notice, report it and go on from
  // memory, including values such as "music" that were set before.
  fs::remove(dir / "save.db");
  ASSERT_NO_THROW(store->SetInt("best", 2));
  EXPECT_FALSE(errors.empty());
  EXPECT_FALSE(store->persistent());
  EXPECT_EQ(store->GetInt("best", 0), 2);
  EXPECT_EQ(store->GetFloat("music", 0.0f), 0.75f);
  store->DeleteKey("music");
  EXPECT_FALSE(store->HasKey("music"));
}

// Sets or clears an environment variable for one scope.
class EnvGuard {
 public:
  // The old value is copied before the change, because setenv and unsetenv may invalidate the
  // pointer from getenv. A null `value` clears the variable.
  EnvGuard(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  ~EnvGuard() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }
  EnvGuard(const EnvGuard&) = delete;
  EnvGuard& operator=(const EnvGuard&) = delete;

 private:
  // Only the pointer is kept, so the name has to outlive the guard; string literals do.
  const char* name_;
  // Empty means the variable was not set before and must be cleared again, which differs from
  // having held an empty string.
  std::optional<std::string> old_;
};

TEST(DataDirTest, FollowsXdgDataHomeElseHome) {
  struct Case {
    const char* xdg;
    const char* expected;
  };
  // Only an absolute path is taken from the variable; unset, empty and relative values all fall
  // back to the folder under HOME.
  const Case cases[] = {
      {"/srv/xdg", "/srv/xdg/mergeduel"},
      {nullptr, "/home/player/.local/share/mergeduel"},
      {"", "/home/player/.local/share/mergeduel"},
      {"relative/xdg", "/home/player/.local/share/mergeduel"},
  };
  // Stays in force for the whole loop, while the inner guard puts its variable back at the end of
  // each pass.
  EnvGuard home("HOME", "/home/player");
  for (const Case& c : cases) {
    EnvGuard xdg("XDG_DATA_HOME", c.xdg);
    EXPECT_EQ(eng::DefaultDataDir(), fs::path(c.expected)) << (c.xdg ? c.xdg : "(unset)");
  }
}

}  // namespace
