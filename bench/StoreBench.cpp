// What one change of a store costs against what the store holds: a purchase (the balance and one picture, one
// transaction, synced) on a save of N rows made by hand, 300 bytes a row, as a large save would be. The peak
// resident memory of the process is reported with it; run one size at a time to read it for that size
// (--benchmark_filter=BM_StoreChange/700000).

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/store/KeyValueStore.hpp"

namespace {
namespace fs = std::filesystem;
using eng::KeyValueStore;

constexpr std::size_t kRowBytes = 300;

// A store file with `rows` rows besides "Gold", written straight through SQLite in one transaction.
void MakeSave(const fs::path& file, std::int64_t rows) {
  KeyValueStore::Open(file, "save")->SetInt("Gold", 1 << 30);
  sqlite3* db = nullptr;
  if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) throw std::runtime_error("cannot open the store file");
  const std::string sql =
      "BEGIN; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(rows) +
      ") INSERT INTO kv SELECT printf('Filler_%07d_', i) || substr(hex(zeroblob(" + std::to_string(kRowBytes / 2) +
      ")), 1, " + std::to_string(kRowBytes - 24) + "), 1, i, NULL FROM n; COMMIT;";
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
  sqlite3_close(db);
  if (rc != SQLITE_OK) throw std::runtime_error("cannot fill the store file");
}

double PeakResidentMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

void BM_StoreChange(benchmark::State& state) {
  std::string tmpl = (fs::temp_directory_path() / "mergeduel-bench-store-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const fs::path dir = tmpl;
  MakeSave(dir / "save.db", state.range(0));
  {
    auto store = KeyValueStore::Open(dir / "save.db", "save");
    int picture = 0;
    for (auto _ : state) {
      const bool bought = store->Change([key = "P_1_" + std::to_string(picture++)](KeyValueStore::Batch& b) {
        b.SetInt("Gold", b.GetInt("Gold", 0) - 25);
        b.SetInt(key, 1);
        return true;
      });
      benchmark::DoNotOptimize(bought);
    }
    state.counters["peak_MiB"] = PeakResidentMiB();
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_StoreChange)->Arg(10)->Arg(10000)->Arg(100000)->Arg(700000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
