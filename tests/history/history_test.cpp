/*
 * Tests the history database in a temporary folder through HistoryDb::Open, checking each
 * FileStatus for ok and for the words of its message. Records are written, read back, filtered,
 * paged, counted and split into values per characteristic. Small raw sqlite3 helpers lay down each
 * earlier schema, so migration can be checked, and they read the stored user_version. Newer,
 * damaged, locked and read-only files are opened to see that each is refused by name and left
 * unchanged. The CSV and DFQ exports are parsed back field by field.
 */
#include "history/history.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <map>
#include <sstream>

#include "history/history_export.h"
#include "platform/atomic_file.h"
#include "tests/temp_folder.h"

namespace {

// Fills every stored field. Only a record with a job gets verdicts and uncertainties, so the
// verdict filter can tell the two kinds apart.
HistoryRecord Measurement(const std::string& time, const std::string& job, double depth) {
  HistoryRecord r;
  r.time = time;
  r.serial = "00042";
  r.jobId = job;
  r.material = "Steel";
  r.pixelPerInch = 3573;
  r.zFactor = 1.0472;
  r.table = "0:0;14.2:-0.14";
  r.depthMm = depth;
  r.widthMm = 1.393;
  r.depthText = "0.521";
  r.widthText = "1.393";
  r.units = "mm";
  r.shape = 3;
  r.levelOK = 1;
  if (!job.empty()) {
    r.verdict = r.depthVerdict = "OK";
    r.widthVerdict = "NOT DECIDABLE";
    r.depthU = 0.019;
    r.widthU = 0.011;
  }
  return r;
}

TEST(History, RecordsReadBackAndFilter) {
  TempFolder home;
  std::unique_ptr<HistoryDb> db;
  ASSERT_TRUE(HistoryDb::Open(home.Path(), db).ok);
  HistoryRecord a = Measurement("2026-12-10T09:00:00+01:00", "12-345", 0.521);
  HistoryRecord b = Measurement("2026-12-11T10:30:00+01:00", "K7", 0.8);
  HistoryRecord c = Measurement("2026-12-11T11:00:00+01:00", "", 0.3);
  // c has no job, so it has no verdict, and with its depth removed it carries neither value.
  c.depthMm.reset();  // nothing measured
  c.purpose = "verification";
  for (HistoryRecord* r : {&a, &b, &c}) ASSERT_TRUE(db->Record(*r).ok);
  // Record writes the new id back into the record it is given, and consecutive records get
  // consecutive ids.
  EXPECT_EQ(b.id, a.id + 1);

  std::vector<HistoryRecord> all;
  ASSERT_TRUE(db->Query({}, all).ok);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].jobId, "12-345");
  EXPECT_EQ(all[0].table, "0:0;14.2:-0.14");
  EXPECT_EQ(all[0].depthMm, 0.521);
  EXPECT_EQ(all[0].widthVerdict, "NOT DECIDABLE");
  EXPECT_EQ(all[0].depthU, 0.019);
  EXPECT_FALSE(all[2].depthMm);
  EXPECT_FALSE(all[2].verdict);
  EXPECT_EQ(all[2].purpose, "verification");

  const struct {
    HistoryFilter filter;
    std::size_t count;
  } filters[] = {
      {{.jobId = "12-345"}, 1},
      {{.jobId = "k7"}, 1},  // without regard to case
      {{.since = "2026-12-11T00:00:00+01:00"}, 2},
      {{.until = "2026-12-10T23:59:59+01:00"}, 1},
      {{.verdict = "OK"}, 2},
      {{.purpose = "verification"}, 1},
      {{.jobId = "none"}, 0},
  };
  for (const auto& f : filters) {
    std::vector<HistoryRecord> found;
    ASSERT_TRUE(db->Query(f.filter, found).ok);
    EXPECT_EQ(found.size(), f.count);
  }
  // Kept across a reopening.
  db.reset();
  ASSERT_TRUE(HistoryDb::Open(home.Path(), db, false).ok);
  ASSERT_TRUE(db->Query({}, all).ok);
  EXPECT_EQ(all.size(), 3u);
}

// What the history window reads: pages of the selection, its size, and the
// values of one characteristic.
TEST(History, PagesCountsAndValues) {
  TempFolder home;
  std::unique_ptr<HistoryDb> db;
  ASSERT_TRUE(HistoryDb::Open(home.Path(), db).ok);
  // 25 records whose days run from 25 down to 01. Odd i are ODD (12 records) and even i are EVEN
  // (13 records), and i == 4, an EVEN record, lacks a depth.
  for (int i = 0; i < 25; ++i) {
    char time[40];
    std::snprintf(time, sizeof time, "2026-12-%02dT09:00:00+01:00", 25 - i);  // recorded newest first
    HistoryRecord r = Measurement(time, i % 2 ? "ODD" : "EVEN", 0.5 + i / 1000.0);
    if (i == 4) r.depthMm.reset();
    ASSERT_TRUE(db->Record(r).ok);
  }
  long long count = 0;
  ASSERT_TRUE(db->Count({}, count).ok);
  EXPECT_EQ(count, 25);
  ASSERT_TRUE(db->Count({.jobId = "odd"}, count).ok);
  EXPECT_EQ(count, 12);

  std::vector<HistoryRecord> page;
  // The third argument is the offset and the fourth the count. Sorted oldest first, offset 10
  // starts at day 11, and offset 30 lies past all 25 records.
  ASSERT_TRUE(db->Query({}, page, 10, 10).ok);
  ASSERT_EQ(page.size(), 10u);
  EXPECT_EQ(page[0].time, "2026-12-11T09:00:00+01:00");  // oldest first, whatever the order recorded
  ASSERT_TRUE(db->Query({.jobId = "EVEN"}, page, 10, 10).ok);
  // The 13 EVEN records minus an offset of 10 leave 3.
  EXPECT_EQ(page.size(), 3u);  // the last page is short
  ASSERT_TRUE(db->Query({}, page, 30, 10).ok);
  EXPECT_TRUE(page.empty());

  HistoryValues values;
  ASSERT_TRUE(db->Values({.jobId = "EVEN"}, values).ok);
  ASSERT_EQ(values[Characteristic::Depth].size(), 12u);  // 13 of the job, one without a depth
  EXPECT_EQ(values[Characteristic::Width].size(), 13u);
  // The oldest EVEN record is day 01, from i = 24, so its depth is 0.5 + 24 / 1000 = 0.524.
  EXPECT_EQ(values[Characteristic::Depth].front().time, "2026-12-01T09:00:00+01:00");
  EXPECT_DOUBLE_EQ(values[Characteristic::Depth].front().value, 0.524);
  // Measurement sets no radius, so no record gives a radius value.
  EXPECT_TRUE(values[Characteristic::Radius].empty());
}

int UserVersion(const std::filesystem::path& file) {
  sqlite3* raw = nullptr;
  sqlite3_open(file.c_str(), &raw);
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(raw, "PRAGMA user_version", -1, &stmt, nullptr);
  const int version = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : -1;
  sqlite3_finalize(stmt);
  sqlite3_close(raw);
  return version;
}

// Runs a whole SQL script on the file, which sqlite3_open creates when it is absent.
void Execute(const std::filesystem::path& file, const char* sql) {
  sqlite3* raw = nullptr;
  sqlite3_open(file.c_str(), &raw);
  sqlite3_exec(raw, sql, nullptr, nullptr, nullptr);
  sqlite3_close(raw);
}

// The databases earlier programs wrote, as they stored them: version 0 is a
// file without our table, version 1 the first schema with one measurement.
constexpr const char* kEarlierSchemas[] = {
    "CREATE TABLE other (x); PRAGMA user_version=0;",
    "CREATE TABLE measurements (id INTEGER PRIMARY KEY, time TEXT NOT NULL, purpose TEXT NOT NULL, serial TEXT, "
    "calibration_file TEXT, calibration_time TEXT, pixel_per_inch REAL, z_factor REAL, lut TEXT, job_id TEXT, "
    "material TEXT, level REAL, fibre REAL, depth_mm REAL, width_mm REAL, radius_mm REAL, open_deg REAL, "
    "alpha_v_deg REAL, depth_text TEXT, width_text TEXT, radius_text TEXT, open_text TEXT, units TEXT, "
    "shape INTEGER, level_ok INTEGER, verdict TEXT, depth_verdict TEXT, width_verdict TEXT, depth_u REAL, "
    "width_u REAL, image TEXT);"
    "CREATE INDEX measurements_time ON measurements (time);"
    "CREATE INDEX measurements_job ON measurements (job_id COLLATE NOCASE, time);"
    "INSERT INTO measurements (time, purpose, serial, job_id, depth_mm, depth_text, units, image) VALUES "
    "('2026-12-01T08:00:00+01:00', 'measurement', '00042', 'OLD', 0.512, '0.512', 'mm', 'History/old.CRY');"
    "PRAGMA user_version=1;",
    // Version 2: the captures of calibrations and verifications.
    "CREATE TABLE measurements (id INTEGER PRIMARY KEY, time TEXT NOT NULL, purpose TEXT NOT NULL, serial TEXT, "
    "calibration_file TEXT, calibration_time TEXT, pixel_per_inch REAL, z_factor REAL, lut TEXT, job_id TEXT, "
    "material TEXT, level REAL, fibre REAL, depth_mm REAL, width_mm REAL, radius_mm REAL, open_deg REAL, "
    "alpha_v_deg REAL, depth_text TEXT, width_text TEXT, radius_text TEXT, open_text TEXT, units TEXT, "
    "shape INTEGER, level_ok INTEGER, verdict TEXT, depth_verdict TEXT, width_verdict TEXT, depth_u REAL, "
    "width_u REAL, image TEXT, session TEXT, reference_depth_mm REAL, reference_width_mm REAL, "
    "tolerance_depth_mm REAL, tolerance_width_mm REAL);"
    "CREATE INDEX measurements_time ON measurements (time);"
    "CREATE INDEX measurements_job ON measurements (job_id COLLATE NOCASE, time);"
    "CREATE INDEX measurements_purpose ON measurements (purpose, serial, time);"
    "INSERT INTO measurements (time, purpose, serial, job_id, depth_mm, depth_text, units, image) VALUES "
    "('2026-12-01T08:00:00+01:00', 'measurement', '00042', 'OLD', 0.512, '0.512', 'mm', 'History/old.CRY');"
    "PRAGMA user_version=2;",
};
// One script for each version from 0 up to one below the current schema version.
static_assert(std::size(kEarlierSchemas) == kHistorySchemaVersion);

// Every earlier schema migrates to this one, its records kept; a newer one, a
// damaged file and a file that is none are named and left as they are, byte
// for byte.
TEST(History, SchemaVersionsAndDamagedFiles) {
  TempFolder home;
  // The file name the tests expect HistoryDb to use inside its home folder.
  const std::filesystem::path file = home / "VELDRAQXHISTORY.sqlite";
  // Each earlier schema is laid down in a fresh file and then opened, which migrates it. A record
  // using the session, reference and tolerance fields is then added and read back.
  for (int earlier = 0; earlier < kHistorySchemaVersion; ++earlier) {
    std::filesystem::remove(file);
    Execute(file, kEarlierSchemas[earlier]);
    std::unique_ptr<HistoryDb> db;
    ASSERT_TRUE(HistoryDb::Open(home.Path(), db).ok) << earlier;
    HistoryRecord r = Measurement("2026-12-11T10:00:00+01:00", "A", 0.5);
    r.purpose = "verification";
    r.session = "00042 2026-12-11T10:00:00+01:00";
    r.referenceDepthMm = 0.5;
    r.toleranceWidthMm = 0.02;
    EXPECT_TRUE(db->Record(r).ok);
    std::vector<HistoryRecord> all;
    ASSERT_TRUE(db->Query({}, all).ok);
    // Version 0 has no measurements table, so only the new record exists. Versions 1 and 2 also
    // keep their OLD row.
    ASSERT_EQ(all.size(), earlier >= 1 ? 2u : 1u) << earlier;
    if (earlier >= 1) {
      EXPECT_EQ(all[0].jobId, "OLD");
      EXPECT_EQ(all[0].depthMm, 0.512);
      EXPECT_EQ(all[0].image, "History/old.CRY");
      EXPECT_EQ(all[0].session, "");
      EXPECT_FALSE(all[0].referenceDepthMm);
      EXPECT_EQ(all[0].uid, "");  // made before records carried one; never sent
    }
    // A newly recorded row gets a 36-character uid.
    EXPECT_EQ(all.back().uid.size(), 36u);
    EXPECT_EQ(all.back().session, r.session);
    EXPECT_EQ(all.back().referenceDepthMm, 0.5);
    EXPECT_FALSE(all.back().referenceWidthMm);
    EXPECT_EQ(all.back().toleranceWidthMm, 0.02);
    db.reset();
    // Once the database is closed, the file carries the current schema version.
    EXPECT_EQ(UserVersion(file), kHistorySchemaVersion);
  }
  // Marks the migrated file as newer than this program. Open must refuse it and keep every byte.
  Execute(file, "PRAGMA user_version=99;");
  std::string before = ReadBytes(file);
  std::unique_ptr<HistoryDb> db;
  FileStatus opened = HistoryDb::Open(home.Path(), db);
  EXPECT_FALSE(opened.ok);
  EXPECT_NE(opened.message.find("written by a newer program (schema 99"), std::string::npos) << opened.message;
  EXPECT_EQ(ReadBytes(file), before);

  // A text file, and a file that begins with the SQLite header text followed by filler bytes. Both
  // must be reported as damaged and left as they were.
  for (const std::string& garbage : {std::string("not a database at all, but text\n"),
                                     std::string("SQLite format 3") + std::string(4096, '\x7f')}) {
    // Write-ahead and shared-memory files from the earlier database are removed so they cannot
    // pair with the new content.
    std::filesystem::remove(home / "VELDRAQXHISTORY.sqlite-wal");
    std::filesystem::remove(home / "VELDRAQXHISTORY.sqlite-shm");
    WriteBytes(file, garbage);
    opened = HistoryDb::Open(home.Path(), db);
    EXPECT_FALSE(opened.ok);
    EXPECT_NE(opened.message.find(QuotedPath(file)), std::string::npos) << opened.message;
    EXPECT_NE(opened.message.find("it is damaged"), std::string::npos) << opened.message;
    EXPECT_EQ(ReadBytes(file), garbage);
  }
}

TEST(History, ReadOnlyAndLockedDatabasesAreNamed) {
  TempFolder home;
  const std::filesystem::path file = home / "VELDRAQXHISTORY.sqlite";
  {
    std::unique_ptr<HistoryDb> db;
    ASSERT_TRUE(HistoryDb::Open(home.Path(), db).ok);
  }
  // Another program holds the database for writing.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
  // A second connection takes the write lock and keeps it until the ROLLBACK further down.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  std::unique_ptr<HistoryDb> db;
  FileStatus status = HistoryDb::Open(home.Path(), db, true, 0.2);
  // Either opening or the first record may be the step that meets the lock, so both are tried.
  // Whichever status comes last must name the lock.
  if (status.ok) {
    HistoryRecord r = Measurement("2026-12-11T10:00:00+01:00", "A", 0.5);
    status = db->Record(r);
  }
  EXPECT_FALSE(status.ok);
  EXPECT_NE(status.message.find("locked by another program"), std::string::npos) << status.message;
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  db.reset();

  // A read-only file in a folder the program cannot write in. Root writes
  // read-only files, so as root the attempt is made by a child that has
  // given up its privileges.
  ::chmod(file.c_str(), 0444);
  ::chmod(home.Path().c_str(), 0555);
  // Opens and records one measurement, and returns the first failing status, or the record's
  // status when opening succeeds.
  auto attempt = [&home] {
    std::unique_ptr<HistoryDb> readOnly;
    FileStatus result = HistoryDb::Open(home.Path(), readOnly);
    if (result.ok) {
      HistoryRecord r = Measurement("2026-12-11T10:00:00+01:00", "A", 0.5);
      result = readOnly->Record(r);
    }
    return result;
  };
  if (::geteuid() != 0) {
    status = attempt();
    EXPECT_FALSE(status.ok);
    EXPECT_NE(status.message.find("cannot be written"), std::string::npos) << status.message;
  } else {
    // The child sends its result back as text through a pipe, because test failures raised in a
    // forked child would not reach the parent's result.
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(pipe[0]);
      std::string said = "could not give up root";
      // The group is changed before the user, since once root is given up setgid is no longer
      // permitted.
      if (::setgid(65534) == 0 && ::setuid(65534) == 0) {
        const FileStatus s = attempt();
        said = (s.ok ? "recorded: " : "refused: ") + s.message;
      }
      [[maybe_unused]] const ssize_t written = ::write(pipe[1], said.data(), said.size());
      ::_exit(0);
    }
    ::close(pipe[1]);
    std::string said;
    char buffer[512];
    // Reads until end of file, which comes when the child exits and its end of the pipe closes.
    for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;) said.append(buffer, static_cast<std::size_t>(n));
    ::close(pipe[0]);
    int exit = 0;
    ::waitpid(child, &exit, 0);
    // rfind with position 0 checks that the text begins with "refused: ".
    EXPECT_EQ(said.rfind("refused: ", 0), 0u) << said;
    EXPECT_NE(said.find("cannot be written"), std::string::npos) << said;
  }
  ::chmod(home.Path().c_str(), 0755);
  ::chmod(file.c_str(), 0644);
  // Nothing was changed: the history reads as before.
  ASSERT_TRUE(HistoryDb::Open(home.Path(), db).ok);
  std::vector<HistoryRecord> all;
  ASSERT_TRUE(db->Query({}, all).ok);
  // The first opening created an empty history, and no later attempt added to it.
  EXPECT_TRUE(all.empty());
}

// RFC 4180 as a reader sees it: fields, quotes doubled, line breaks inside.
std::vector<std::vector<std::string>> ParseCsv(const std::string& text) {
  // Starts with one open row. A comma ends a field, CRLF ends a field and its row, and a line feed
  // on its own stays inside a field. Every record, the last included, ends in CRLF for its last
  // field to be kept, and the empty row left after the final CRLF is dropped.
  std::vector<std::vector<std::string>> rows(1);
  std::string field;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      // Inside quotes, a doubled quote gives one quote character; a single quote ends the quoted
      // part.
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      rows.back().push_back(field);
      field.clear();
    } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      rows.back().push_back(field);
      field.clear();
      rows.emplace_back();
      ++i;
    } else {
      field += c;
    }
  }
  if (rows.back().empty()) rows.pop_back();
  return rows;
}

TEST(HistoryExport, CsvReadsBackFieldForField) {
  // The job id holds a comma and quotes, and the depth text a line break, so the quoting must
  // carry both intact.
  HistoryRecord a = Measurement("2026-12-11T10:00:00+01:00", "A,\"B\"", 0.5213);
  a.id = 7;
  a.depthText = "line one\nline two";
  a.purpose = "verification";
  a.session = "00042/2026-12-11T10:00:00+01:00/4711.1";
  a.referenceDepthMm = 0.52;
  a.toleranceWidthMm = 0.02;
  HistoryRecord b = Measurement("2026-12-11T10:01:00+01:00", "", 0.4);
  b.id = 8;
  b.widthMm.reset();
  // Three rows: the header and one row per record. Fields are then matched by header name, so
  // column order does not matter.
  const auto rows = ParseCsv(HistoryCsv({a, b}));
  ASSERT_EQ(rows.size(), 3u);
  const std::vector<std::string>& header = rows[0];
  ASSERT_EQ(rows[1].size(), header.size());
  ASSERT_EQ(rows[2].size(), header.size());
  std::map<std::string, std::string> first, second;
  for (std::size_t i = 0; i < header.size(); ++i) {
    first[header[i]] = rows[1][i];
    second[header[i]] = rows[2][i];
  }
  EXPECT_EQ(first["id"], "7");
  EXPECT_EQ(first["job_id"], "A,\"B\"");
  EXPECT_EQ(first["depth_text"], "line one\nline two");
  EXPECT_EQ(first["depth_mm"], "0.5213");
  EXPECT_EQ(first["time"], "2026-12-11T10:00:00+01:00");
  EXPECT_EQ(first["verdict"], "OK");
  // An absent value, such as b's width or verdict, is exported as an empty field.
  EXPECT_EQ(second["width_mm"], "");
  EXPECT_EQ(second["verdict"], "");
  EXPECT_EQ(first["session"], "00042/2026-12-11T10:00:00+01:00/4711.1");
  EXPECT_EQ(first["reference_depth_mm"], "0.52");
  EXPECT_EQ(first["reference_width_mm"], "");
  EXPECT_EQ(first["tolerance_width_mm"], "0.02");
  EXPECT_EQ(second["session"], "");
}

TEST(HistoryExport, DfqInTheKFieldForm) {
  Job job;
  job.id = "12-345";
  job.note = "Carton A";
  job.depth = 0.52;
  job.width = 1.4;
  job.depthTolerance = {0.50, 0.54};
  job.widthTolerance = {std::nullopt, 1.45};
  HistoryRecord a = Measurement("2026-12-11T10:00:00+01:00", "12-345", 0.521);
  HistoryRecord b = Measurement("2026-12-11T10:05:09+01:00", "12-345", 0.519);
  b.depthMm.reset();
  // A multimap, because per-measurement keys such as K0001/1 repeat once for each record.
  std::multimap<std::string, std::string> fields;
  std::istringstream in(HistoryDfq("12-345", &job, {a, b}));
  for (std::string line; std::getline(in, line);) {
    ASSERT_FALSE(line.empty());
    // Each line must end in CR before the LF that getline removes. The key runs up to the first
    // blank.
    ASSERT_EQ(line.back(), '\r');
    line.pop_back();
    ASSERT_EQ(line[0], 'K') << line;
    const std::size_t blank = line.find(' ');
    ASSERT_NE(blank, std::string::npos) << line;
    fields.emplace(line.substr(0, blank), line.substr(blank + 1));
  }
  // Expects the key exactly once and returns its value, or an empty string when it is missing.
  auto one = [&](const std::string& key) {
    EXPECT_EQ(fields.count(key), 1u) << key;
    return fields.count(key) ? fields.find(key)->second : "";
  };
  // Returns every value of a key; equal keys of a multimap keep their insertion order, so the
  // records stay in order.
  auto all = [&](const std::string& key) {
    std::vector<std::string> values;
    for (auto [it, end] = fields.equal_range(key); it != end; ++it) values.push_back(it->second);
    return values;
  };
  EXPECT_EQ(one("K0100"), "2");
  EXPECT_EQ(one("K1001"), "12-345");
  EXPECT_EQ(one("K1002"), "Carton A");
  EXPECT_EQ(one("K2001/1"), "Depth");
  EXPECT_EQ(one("K2101/1"), "0.52");
  EXPECT_EQ(one("K2110/1"), "0.5");
  EXPECT_EQ(one("K2111/1"), "0.54");
  // The width tolerance has no lower limit, so no lower-limit line is written for characteristic
  // 2.
  EXPECT_EQ(fields.count("K2110/2"), 0u);  // one-sided
  EXPECT_EQ(one("K2111/2"), "1.45");
  EXPECT_EQ(one("K2142/2"), "mm");
  // The first record's depth is written as "0.521", and b's missing depth as "0".
  EXPECT_EQ(all("K0001/1"), (std::vector<std::string>{"0.521", "0"}));
  EXPECT_EQ(one("K0002/1"), "255");  // the depth not measured
  EXPECT_EQ(all("K0001/2"), (std::vector<std::string>{"1.393", "1.393"}));
  // The ISO times are written as day.month.year/hours:minutes:seconds, without the offset.
  EXPECT_EQ(all("K0004/1"), (std::vector<std::string>{"11.12.2026/10:00:00", "11.12.2026/10:05:09"}));
  EXPECT_EQ(all("K0012/2"), (std::vector<std::string>{"00042", "00042"}));
}

}  // namespace
