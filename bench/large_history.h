/*
 * Builds the benchmark histories: a measurement row whose values vary with its index, and one
 * shared folder holding 100 000 such rows. The folder is filled once, on the first call to
 * LargeHistory, by opening the history through HistoryDb and then inserting through a raw sqlite
 * connection inside a single transaction. The folder is deleted at program exit.
 */
#pragma once

// The histories the benchmarks read: one row like a measurement of the
// demo gauge, and a history of 100 000 of them over 100 jobs.

#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "history/history.h"

// Adding the process id to the name keeps benchmark processes that run at the same time out of
// each other's folders.
inline std::filesystem::path Folder(const char* name) {
  const auto folder = std::filesystem::temp_directory_path() / (std::string(name) + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  return folder;
}

// For example, i = 123 gives minute 33 (10 + 123 % 50), job "JOB-23" and depth 0.524 mm (0.52 + 4
// × 0.001). Only the time, the job and the depth vary with i.
inline HistoryRecord Row(int i) {
  HistoryRecord r;
  r.time = "2026-12-11T10:" + std::to_string(10 + i % 50) + ":00+01:00";
  r.serial = "00042";
  r.jobId = "JOB-" + std::to_string(i % 100);
  r.material = "Steel";
  r.pixelPerInch = 3573;
  r.zFactor = 1.0472;
  r.table = "0:0;14.2:-0.14;56.8:-0.56;85:-0.56;113.1:-0.56;0:0";
  r.depthMm = 0.52 + (i % 7) * 0.001;
  r.widthMm = 1.393;
  r.openDeg = 13.4;
  r.depthText = "0.521";
  r.widthText = "1.393";
  r.openText = "13\u00b0";
  r.units = "mm";
  r.verdict = r.depthVerdict = r.widthVerdict = "OK";
  r.depthU = 0.019;
  r.widthU = 0.011;
  return r;
}

// A history of 100 000 measurements, made once (filled in one transaction
// through a second connection) and removed at the end.
struct LargeHistoryFolder {
  LargeHistoryFolder() : folder(Folder("vqx_bench_large_")) {
    // The raw INSERT below relies on the measurements table that opening the history leaves in the
    // file. The HistoryDb is released first so that only the raw connection writes.
    std::unique_ptr<HistoryDb> db;
    HistoryDb::Open(folder, db);
    db.reset();
    sqlite3* raw = nullptr;
    sqlite3_open((folder / std::string(kHistoryFileName)).c_str(), &raw);
    // Without the explicit transaction, each of the 100 000 steps would commit on its own.
    sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* stmt = nullptr;
    // Only the time, job id, lut and depth are bound. The other columns are literals that match
    // what Row sets.
    sqlite3_prepare_v2(raw,
                       "INSERT INTO measurements (time, purpose, serial, job_id, material, pixel_per_inch, z_factor, "
                       "lut, depth_mm, width_mm, depth_text, width_text, units, verdict, depth_u, width_u) "
                       "VALUES (?, 'measurement', '00042', ?, 'Steel', 3573, 1.0472, ?, ?, 1.393, '0.521', '1.393', "
                       "'mm', 'OK', 0.019, 0.011)",
                       -1, &stmt, nullptr);
    for (int i = 0; i < 100000; ++i) {
      const HistoryRecord r = Row(i);
      // SQLITE_TRANSIENT makes sqlite copy the text, because r is destroyed at the end of each
      // pass.
      sqlite3_bind_text(stmt, 1, r.time.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(stmt, 2, r.jobId.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(stmt, 3, r.table.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_double(stmt, 4, *r.depthMm);
      sqlite3_step(stmt);
      // The reset lets the same statement run again with the next bindings.
      sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(raw);
  }
  ~LargeHistoryFolder() { std::filesystem::remove_all(folder); }
  std::filesystem::path folder;
};

inline const std::filesystem::path& LargeHistory() {
  // The function-local static is built on the first call only. Its destructor removes the folder
  // at program exit.
  static const LargeHistoryFolder large;
  return large.folder;
}

