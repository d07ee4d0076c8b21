#pragma once

// The schema of the measurement history, step by step, for the gauge's
// SQLite file and for a shop's PostgreSQL server: step i brings a database of
// version i to version i + 1. The two columns of the table are the same
// steps in the two dialects, so a record means the same in both. On the
// server the times compare byte by byte (collation "C") as they do in SQLite,
// whatever the locale of the server's cluster.

#include <iterator>

#include "history/history.h"

// The columns of a record, in the order every statement binds and reads them.
inline constexpr const char* kHistoryColumns =
    "time, purpose, serial, calibration_file, calibration_time, pixel_per_inch, z_factor, lut, job_id, material, "
    "level, fibre, depth_mm, width_mm, radius_mm, open_deg, alpha_v_deg, depth_text, width_text, radius_text, "
    "open_text, units, shape, level_ok, verdict, depth_verdict, width_verdict, depth_u, width_u, image, session, "
    "reference_depth_mm, reference_width_mm, tolerance_depth_mm, tolerance_width_mm, uid";
inline constexpr int kHistoryColumnCount = 36;

struct HistoryMigration {
  const char* sqlite;
  const char* server;
};

inline constexpr HistoryMigration kHistoryMigrations[] = {
    // 1: the measurements, indexed by time and by job.
    {"CREATE TABLE measurements (id INTEGER PRIMARY KEY, time TEXT NOT NULL, purpose TEXT NOT NULL, serial TEXT, "
     "calibration_file TEXT, calibration_time TEXT, pixel_per_inch REAL, z_factor REAL, lut TEXT, job_id TEXT, "
     "material TEXT, level REAL, fibre REAL, depth_mm REAL, width_mm REAL, radius_mm REAL, open_deg REAL, "
     "alpha_v_deg REAL, depth_text TEXT, width_text TEXT, radius_text TEXT, open_text TEXT, units TEXT, "
     "shape INTEGER, level_ok INTEGER, verdict TEXT, depth_verdict TEXT, width_verdict TEXT, depth_u REAL, "
     "width_u REAL, image TEXT);"
     "CREATE INDEX measurements_time ON measurements (time);"
     "CREATE INDEX measurements_job ON measurements (job_id COLLATE NOCASE, time);",
     "CREATE TABLE measurements (id BIGSERIAL PRIMARY KEY, time TEXT COLLATE \"C\" NOT NULL, purpose TEXT NOT NULL, "
     "serial TEXT, "
     "calibration_file TEXT, calibration_time TEXT, pixel_per_inch DOUBLE PRECISION, z_factor DOUBLE PRECISION, "
     "lut TEXT, job_id TEXT, material TEXT, level DOUBLE PRECISION, fibre DOUBLE PRECISION, "
     "depth_mm DOUBLE PRECISION, width_mm DOUBLE PRECISION, radius_mm DOUBLE PRECISION, open_deg DOUBLE PRECISION, "
     "alpha_v_deg DOUBLE PRECISION, depth_text TEXT, width_text TEXT, radius_text TEXT, open_text TEXT, units TEXT, "
     "shape INTEGER, level_ok INTEGER, verdict TEXT, depth_verdict TEXT, width_verdict TEXT, "
     "depth_u DOUBLE PRECISION, width_u DOUBLE PRECISION, image TEXT);"
     "CREATE INDEX measurements_time ON measurements (time);"
     "CREATE INDEX measurements_job ON measurements (lower(job_id), time);"},
    // 2: the captures of calibrations and verifications, with what they were
    // measured against; the purpose indexed for the gauge's verifications.
    {"ALTER TABLE measurements ADD COLUMN session TEXT;"
     "ALTER TABLE measurements ADD COLUMN reference_depth_mm REAL;"
     "ALTER TABLE measurements ADD COLUMN reference_width_mm REAL;"
     "ALTER TABLE measurements ADD COLUMN tolerance_depth_mm REAL;"
     "ALTER TABLE measurements ADD COLUMN tolerance_width_mm REAL;"
     "CREATE INDEX measurements_purpose ON measurements (purpose, serial, time);",
     "ALTER TABLE measurements ADD COLUMN session TEXT;"
     "ALTER TABLE measurements ADD COLUMN reference_depth_mm DOUBLE PRECISION;"
     "ALTER TABLE measurements ADD COLUMN reference_width_mm DOUBLE PRECISION;"
     "ALTER TABLE measurements ADD COLUMN tolerance_depth_mm DOUBLE PRECISION;"
     "ALTER TABLE measurements ADD COLUMN tolerance_width_mm DOUBLE PRECISION;"
     "CREATE INDEX measurements_purpose ON measurements (purpose, serial, time);"},
    // 3: one history for many gauges. Each record carries the uid made where
    // it was measured, unique, so a record sent twice is kept once; the
    // gauge's file marks the records still to be sent to the server; serial
    // and verdict indexed for the history window's filters; the server keeps
    // the shop's job catalogue.
    {"ALTER TABLE measurements ADD COLUMN uid TEXT;"
     "ALTER TABLE measurements ADD COLUMN unsent INTEGER NOT NULL DEFAULT 0;"
     "CREATE UNIQUE INDEX measurements_uid ON measurements (uid);"
     "CREATE INDEX measurements_serial ON measurements (serial, time);"
     "CREATE INDEX measurements_verdict ON measurements (verdict, time);"
     "CREATE INDEX measurements_unsent ON measurements (id) WHERE unsent = 1;",
     "ALTER TABLE measurements ADD COLUMN uid TEXT;"
     "CREATE UNIQUE INDEX measurements_uid ON measurements (uid);"
     "CREATE INDEX measurements_serial ON measurements (serial, time);"
     "CREATE INDEX measurements_verdict ON measurements (verdict, time);"
     "CREATE TABLE jobs (position INTEGER NOT NULL, id TEXT NOT NULL, depth DOUBLE PRECISION NOT NULL, "
     "depth_min DOUBLE PRECISION, depth_max DOUBLE PRECISION, width DOUBLE PRECISION NOT NULL, "
     "width_min DOUBLE PRECISION, width_max DOUBLE PRECISION, angle DOUBLE PRECISION, angle_min DOUBLE PRECISION, "
     "angle_max DOUBLE PRECISION, material TEXT NOT NULL, note TEXT NOT NULL);"
     "CREATE UNIQUE INDEX jobs_id ON jobs (lower(id));"},
};
static_assert(std::size(kHistoryMigrations) == kHistorySchemaVersion);
