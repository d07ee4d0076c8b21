// The measurement history: recording one measurement (without its image)
// beside one plain INSERT of the same row into the same kind of database; a
// job filter, a reading of all and a CSV export (read and written) over
// 100 000 measurements.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "history/history.h"
#include "history/history_export.h"
#include "bench/large_history.h"

namespace {

void RecordMeasurement(benchmark::State& state) {
  const auto home = Folder("vqx_bench_history_");
  std::unique_ptr<HistoryDb> db;
  if (!HistoryDb::Open(home, db).ok) state.SkipWithError("cannot open");
  HistoryRecord record = Row(1);
  for (auto _ : state) {
    if (!db->Record(record).ok) state.SkipWithError("cannot record");
  }
  db.reset();
  std::filesystem::remove_all(home);
}

// The same row by hand: one prepared INSERT of 30 values, WAL, synchronous commits.
void PlainInsert(benchmark::State& state) {
  const auto home = Folder("vqx_bench_insert_");
  sqlite3* db = nullptr;
  sqlite3_open((home / "plain.sqlite").c_str(), &db);
  sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; CREATE TABLE m (a,b,c,d,e,f,g,h,i,j,k,l,m,n,o,p,q,r,s,t,u,v,w,x,y,z,aa,bb,cc,dd)",
               nullptr, nullptr, nullptr);
  for (auto _ : state) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO m VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)", -1, &stmt, nullptr);
    for (int i = 1; i <= 30; ++i) sqlite3_bind_double(stmt, i, 0.521 * i);
    if (sqlite3_step(stmt) != SQLITE_DONE) state.SkipWithError("cannot insert");
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  std::filesystem::remove_all(home);
}

void QueryOneJobOf100000(benchmark::State& state) {
  std::unique_ptr<HistoryDb> db;
  if (!HistoryDb::Open(LargeHistory(), db).ok) state.SkipWithError("cannot open");
  for (auto _ : state) {
    std::vector<HistoryRecord> records;
    if (!db->Query({.jobId = "JOB-7"}, records).ok || records.size() != 1000) state.SkipWithError("wrong count");
  }
}

void ReadAll100000(benchmark::State& state) {
  std::unique_ptr<HistoryDb> db;
  if (!HistoryDb::Open(LargeHistory(), db).ok) state.SkipWithError("cannot open");
  for (auto _ : state) {
    std::vector<HistoryRecord> records;
    if (!db->Query({}, records).ok || records.size() != 100000) state.SkipWithError("wrong count");
  }
}

// The export as the history window and vqx history --csv make it: the
// selection read, then written as text.
void CsvExport100000(benchmark::State& state) {
  std::unique_ptr<HistoryDb> db;
  if (!HistoryDb::Open(LargeHistory(), db).ok) state.SkipWithError("cannot open");
  for (auto _ : state) {
    std::vector<HistoryRecord> records;
    if (!db->Query({}, records).ok) state.SkipWithError("cannot read");
    benchmark::DoNotOptimize(HistoryCsv(records).size());
  }
}

}  // namespace

BENCHMARK(RecordMeasurement)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PlainInsert)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(QueryOneJobOf100000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(ReadAll100000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(CsvExport100000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
