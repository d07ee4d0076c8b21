// The shop's shared history on a PostgreSQL server the benchmark starts for
// itself (tests/postgres_server.h): recording one measurement there (written
// to the gauge's file first, then sent) as the program does, with its
// connection kept, and as vqx does, connecting for it; beside recording it in
// the gauge's file alone; and sending 10 000 records that waited while the
// server was away.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "bench/large_history.h"
#include "history/history.h"
#include "history/history_schema.h"
#include "history/shared_history.h"
#include "tests/postgres_server.h"

namespace {

// The server of the whole run, started at its first use; empty with the reason it could not be.
const PostgresServer* Server(std::string& error) {
  static PostgresServer server;
  static std::string startError = [] {
    std::string why;
    if (server.Start(why) && server.CreateDatabase("bench", why)) {
      ::setenv("PGPASSFILE", server.PasswordFile().c_str(), 1);
      return std::string();
    }
    return why.empty() ? std::string("the server did not start") : why;
  }();
  error = startError;
  return startError.empty() ? &server : nullptr;
}

enum class Where { GaugeFile, ServerKeptConnection, ServerNewConnection };

void Record(benchmark::State& state, Where where) {
  const bool shared = where != Where::GaugeFile;
  std::string error;
  const PostgresServer* server = Server(error);
  if (!server) {
    state.SkipWithError(error.c_str());
    return;
  }
  const auto home = Folder(shared ? "vqx_bench_shared_" : "vqx_bench_gauge_");
  const HistoryPlace place(home, shared ? server->Address("bench") : std::string());
  HistorySender sender(place.server);
  HistorySender* kept = where == Where::ServerKeptConnection ? &sender : nullptr;
  for (auto _ : state) {
    HistoryRecord record = Row(1);
    SyncOutcome sync;
    if (!RecordInHistory(place, record, &sync, kept).ok || !sync.status.ok || sync.waiting != 0) {
      state.SkipWithError("cannot record");
      break;
    }
  }
  std::filesystem::remove_all(home);
}

void RecordInGaugeFile(benchmark::State& state) { Record(state, Where::GaugeFile); }
void RecordOnSharedServer(benchmark::State& state) { Record(state, Where::ServerKeptConnection); }
void RecordOnSharedServerConnecting(benchmark::State& state) { Record(state, Where::ServerNewConnection); }

// A gauge's file with `count` records waiting to be sent, filled in one transaction.
void FillUnsent(const std::filesystem::path& home, int count) {
  std::unique_ptr<HistoryDb> db;
  HistoryDb::Open(home, db);
  HistoryRecord model = Row(1);
  db->RecordUnsent(model);
  db.reset();
  sqlite3* raw = nullptr;
  sqlite3_open((home / std::string(kHistoryFileName)).c_str(), &raw);
  const std::string copy = std::string("INSERT INTO measurements (") + kHistoryColumns + ", unsent) SELECT " +
                           std::string(kHistoryColumns).substr(0, std::string(kHistoryColumns).rfind(", uid")) +
                           ", lower(hex(randomblob(16))), 1 FROM measurements WHERE id = 1";
  sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr);
  for (int i = 1; i < count; ++i) sqlite3_exec(raw, copy.c_str(), nullptr, nullptr, nullptr);
  sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(raw);
}

void Send10000Unsent(benchmark::State& state) {
  std::string error;
  const PostgresServer* server = Server(error);
  if (!server) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    const auto home = Folder("vqx_bench_unsent_");
    std::filesystem::remove(home / std::string(kHistoryFileName));
    FillUnsent(home, 10000);
    state.ResumeTiming();
    const SyncOutcome sync = SyncHistory(HistoryPlace(home, server->Address("bench")));
    state.PauseTiming();
    if (!sync.status.ok || sync.sent != 10000 || sync.waiting != 0) state.SkipWithError("not all were sent");
    std::filesystem::remove_all(home);
    state.ResumeTiming();
  }
}

}  // namespace

BENCHMARK(RecordInGaugeFile)->Unit(benchmark::kMillisecond);
BENCHMARK(RecordOnSharedServer)->Unit(benchmark::kMillisecond);
BENCHMARK(RecordOnSharedServerConnecting)->Unit(benchmark::kMillisecond);
BENCHMARK(Send10000Unsent)->Unit(benchmark::kMillisecond)->Iterations(1);
