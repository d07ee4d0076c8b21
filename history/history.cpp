/*
 * Keeps the measurement history in one SQLite file, and makes record uids and ISO 8601 times. Open
 * refuses a missing file unless asked to create it, reads the schema version before writing
 * anything, sets WAL with full sync, and runs any pending migrations in one transaction. Insert
 * binds the fields one by one in the order of kHistoryColumns, and ReadRecord reads them back in
 * that order after the id, so both must change together with that list. The queries build one
 * WHERE clause from a HistoryFilter and bind its values in the same order. The unsent flag marks
 * the records waiting for the server, which MarkSent clears.
 */
#include "history/history.h"

#include <sqlite3.h>
#include <sys/random.h>
#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <utility>

#include "history/history_schema.h"

namespace {

// Owns one prepared statement and finalizes it on destruction, so every early return releases it;
// it cannot be copied, which would finalize the statement twice.
class Statement {
public:
  // A failed prepare leaves status_ set to the error, and callers check Ok before stepping.
  Statement(sqlite3* db, const std::string& sql) { status_ = sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt_, nullptr); }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  bool Ok() const { return status_ == SQLITE_OK; }
  sqlite3_stmt* get() const { return stmt_; }

  // SQLITE_TRANSIENT makes SQLite copy the text, so the string may die before the statement is
  // stepped.
  void Text(int i, const std::string& value) { sqlite3_bind_text(stmt_, i, value.c_str(), -1, SQLITE_TRANSIENT); }
  void Text(int i, const std::optional<std::string>& value) {
    if (value) Text(i, *value);
    else sqlite3_bind_null(stmt_, i);
  }
  void Real(int i, double value) { sqlite3_bind_double(stmt_, i, value); }
  void Real(int i, const std::optional<double>& value) {
    // NaN and infinities are stored as NULL, so they read back as empty optionals.
    if (value && std::isfinite(*value)) sqlite3_bind_double(stmt_, i, *value);
    else sqlite3_bind_null(stmt_, i);
  }
  void Integer(int i, long long value) { sqlite3_bind_int64(stmt_, i, value); }

  std::string TextAt(int i) const {
    const unsigned char* text = sqlite3_column_text(stmt_, i);
    // A NULL column reads as an empty string; OptionalText is the way to tell NULL apart from "".
    return text ? reinterpret_cast<const char*>(text) : "";
  }
  std::optional<std::string> OptionalText(int i) const {
    if (sqlite3_column_type(stmt_, i) == SQLITE_NULL) return std::nullopt;
    return TextAt(i);
  }
  std::optional<double> OptionalReal(int i) const {
    if (sqlite3_column_type(stmt_, i) == SQLITE_NULL) return std::nullopt;
    return sqlite3_column_double(stmt_, i);
  }

private:
  sqlite3_stmt* stmt_ = nullptr;
  int status_ = SQLITE_ERROR;
};

std::string Explain(sqlite3* db) {
  const int code = sqlite3_extended_errcode(db);
  // The low byte of an extended result code is its primary code, so every IOERR or BUSY variant
  // lands in the same branch.
  const int primary = code & 0xFF;
  std::string why = sqlite3_errmsg(db);
  if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) {
    why = "it is locked by another program (" + why + "); try again when it has finished";
  } else if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) {
    why = "it is damaged (" + why + "); it is left as it is";
  } else if (primary == SQLITE_FULL || (primary == SQLITE_IOERR && sqlite3_system_errno(db) == ENOSPC)) {
    why = "the disk is full (" + why + ")";
  } else if (primary == SQLITE_IOERR && sqlite3_system_errno(db) != 0) {
    why += " (" + std::string(std::strerror(sqlite3_system_errno(db))) + ")";
  } else if (primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN || primary == SQLITE_PERM) {
    why = "it cannot be written (" + why + ")";
  }
  return why;
}

bool Execute(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

std::string Iso8601(std::time_t t) {
  std::tm local{};
  localtime_r(&t, &local);
  char text[40];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &local);
  std::string s = text;
  // The size check keeps the insert in bounds when strftime writes nothing, for example when the
  // time cannot be formatted.
  if (s.size() >= 5) s.insert(s.size() - 2, ":");  // +0100 -> +01:00
  return s;
}

}  // namespace

std::string DayStart(const std::string& date) { return date.size() == 10 ? date + "T00:00:00" : date; }
// The trailing "~" sorts after every digit, '+', '-' and 'Z', so a text comparison puts any time
// of that day before it, whatever its offset: "T23:59:59+01:00" <= "T23:59:59~".
std::string DayEnd(const std::string& date) { return date.size() == 10 ? date + "T23:59:59~" : date; }

std::string NewRecordUid() {
  unsigned char bytes[16] = {};
  std::size_t got = 0;
  // getrandom may return fewer bytes than asked or be interrupted by a signal, so it is called
  // until all 16 bytes are filled and retried on EINTR.
  while (got < sizeof bytes) {
    const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (n > 0) got += static_cast<std::size_t>(n);
    else if (errno != EINTR) std::abort();  // the kernel always has random bytes for getrandom
  }
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // variant 1
  static constexpr char kHex[] = "0123456789abcdef";
  std::string uid;
  for (int k = 0; k < 16; ++k) {
    // The dashes before bytes 4, 6, 8 and 10 give the 8-4-4-4-12 grouping of hex digits.
    if (k == 4 || k == 6 || k == 8 || k == 10) uid += '-';
    uid += kHex[bytes[k] >> 4];
    uid += kHex[bytes[k] & 0x0F];
  }
  return uid;
}

std::string NowIso8601() { return Iso8601(std::time(nullptr)); }

std::string FileTimeIso8601(const std::filesystem::path& file) {
  struct stat info {};
  // An empty path or a file that cannot be stat'ed gives an empty text, not an error.
  if (file.empty() || ::stat(file.c_str(), &info) != 0) return {};
  return Iso8601(info.st_mtime);
}

FileStatus HistoryDb::Failure(const std::string& what) const {
  // Reads the last error of db_, so it must be called before any further statement (such as
  // ROLLBACK) replaces it.
  return FileStatus::Failure(what + " " + QuotedPath(file_) + ": " + Explain(db_));
}

FileStatus HistoryDb::Open(const std::filesystem::path& home, std::unique_ptr<HistoryDb>& db, bool create,
                           double waitSeconds) {
  const std::filesystem::path file = home / std::string(kHistoryFileName);
  std::error_code error;
  // Without create, a missing file is reported plainly here rather than as a SQLite open error.
  if (!create && !std::filesystem::exists(file, error)) {
    return FileStatus::Failure("no measurement history in " + QuotedPath(home) + " (" + std::string(kHistoryFileName) +
                               " is missing)");
  }
  sqlite3* handle = nullptr;
  // SQLITE_OPEN_NOFOLLOW makes the open fail when the path is a symbolic link.
  const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOFOLLOW;
  const int opened = sqlite3_open_v2(file.c_str(), &handle, flags, nullptr);
  // Wrapping the handle at once means its destructor closes it on every failure path below,
  // including a failed open, where SQLite may still return a handle.
  std::unique_ptr<HistoryDb> opening(new HistoryDb(handle, file));
  if (opened != SQLITE_OK) return opening->Failure("Cannot open the measurement history");
  sqlite3_extended_result_codes(handle, 1);
  // The busy timeout is in milliseconds: 5.0 seconds waits 5000 ms for another program's lock
  // before a BUSY error.
  sqlite3_busy_timeout(handle, static_cast<int>(waitSeconds * 1000));
  // The version first: a file that is no database says so here, before anything is written.
  int version = 0;
  {
    Statement read(handle, "PRAGMA user_version");
    if (!read.Ok() || sqlite3_step(read.get()) != SQLITE_ROW) return opening->Failure("Cannot open the measurement history");
    version = sqlite3_column_int(read.get(), 0);
  }
  // A newer schema is refused before the journal mode is changed or any migration runs, so the
  // file is not written to.
  if (version > kHistorySchemaVersion) {
    return FileStatus::Failure(QuotedPath(file) + " was written by a newer program (schema " + std::to_string(version) +
                               ", this program knows up to " + std::to_string(kHistorySchemaVersion) +
                               "); it is left as it is");
  }
  // Reads straight from the mapped file: the history window scans whole selections.
  Execute(handle, "PRAGMA mmap_size=268435456");
  if (!Execute(handle, "PRAGMA journal_mode=WAL") || !Execute(handle, "PRAGMA synchronous=FULL")) {
    return opening->Failure("Cannot open the measurement history");
  }
  if (version < kHistorySchemaVersion) {
    // BEGIN IMMEDIATE takes the write lock before reading the version again, so two programs
    // cannot run the same migration.
    if (!Execute(handle, "BEGIN IMMEDIATE")) return opening->Failure("Cannot update the measurement history");
    // Read again inside the transaction: another program may have migrated meanwhile.
    Statement again(handle, "PRAGMA user_version");
    if (!again.Ok() || sqlite3_step(again.get()) != SQLITE_ROW) {
      Execute(handle, "ROLLBACK");
      return opening->Failure("Cannot read the measurement history");
    }
    // kHistoryMigrations[v] lifts the schema from v to v+1; each step also stores its new
    // user_version, and everything commits together or is rolled back.
    for (int v = sqlite3_column_int(again.get(), 0); v < kHistorySchemaVersion; ++v) {
      if (!Execute(handle, kHistoryMigrations[v].sqlite) ||
          !Execute(handle, ("PRAGMA user_version=" + std::to_string(v + 1)).c_str())) {
        // The failure is built before ROLLBACK so its message names the failing migration's error,
        // not the rollback's.
        FileStatus failed = opening->Failure("Cannot update the measurement history");
        Execute(handle, "ROLLBACK");
        return failed;
      }
    }
    if (!Execute(handle, "COMMIT")) {
      FileStatus failed = opening->Failure("Cannot update the measurement history");
      Execute(handle, "ROLLBACK");
      return failed;
    }
  }
  // The caller's pointer is set only after every step has succeeded; on failure it keeps its old
  // value.
  db = std::move(opening);
  return FileStatus::Success();
}

HistoryDb::~HistoryDb() { sqlite3_close_v2(db_); }

std::string HistoryDb::Name() const { return QuotedPath(file_); }

FileStatus HistoryDb::Record(HistoryRecord& record) { return Insert(record, false); }

FileStatus HistoryDb::RecordUnsent(HistoryRecord& record) { return Insert(record, true); }

FileStatus HistoryDb::Insert(HistoryRecord& r, bool unsent) {
  // A uid already set, such as one carried from another store, is kept so the record keeps its
  // identity.
  if (r.uid.empty()) r.uid = NewRecordUid();
  std::string placeholders;
  // One placeholder per listed column, plus the one appended for unsent.
  for (int i = 0; i < kHistoryColumnCount; ++i) placeholders += i ? ", ?" : "?";
  Statement insert(db_, std::string("INSERT INTO measurements (") + kHistoryColumns + ", unsent) VALUES (" +
                            placeholders + ", ?)");
  if (!insert.Ok()) return Failure("Cannot record the measurement in");
  // The ++i binds must follow kHistoryColumns exactly, one per column; a field added to one side
  // only shifts every later value into the wrong column.
  int i = 0;
  insert.Text(++i, r.time);
  insert.Text(++i, r.purpose);
  insert.Text(++i, r.serial);
  insert.Text(++i, r.calibrationFile);
  insert.Text(++i, r.calibrationTime);
  insert.Real(++i, r.pixelPerInch);
  insert.Real(++i, r.zFactor);
  insert.Text(++i, r.table);
  insert.Text(++i, r.jobId);
  insert.Text(++i, r.material);
  insert.Real(++i, r.level);
  insert.Real(++i, r.fibre);
  // Each optional is bound through Real, so a missing or non-finite result is stored as NULL.
  for (const std::optional<double>& v : {r.depthMm, r.widthMm, r.radiusMm, r.openDeg, r.alphaVDeg}) insert.Real(++i, v);
  for (const std::string* t : {&r.depthText, &r.widthText, &r.radiusText, &r.openText, &r.units}) insert.Text(++i, *t);
  insert.Integer(++i, r.shape);
  insert.Integer(++i, r.levelOK);
  insert.Text(++i, r.verdict);
  insert.Text(++i, r.depthVerdict);
  insert.Text(++i, r.widthVerdict);
  insert.Real(++i, r.depthU);
  insert.Real(++i, r.widthU);
  insert.Text(++i, r.image);
  insert.Text(++i, r.session);
  for (const std::optional<double>& v :
       {r.referenceDepthMm, r.referenceWidthMm, r.toleranceDepthMm, r.toleranceWidthMm}) {
    insert.Real(++i, v);
  }
  insert.Text(++i, r.uid);
  insert.Integer(++i, unsent ? 1 : 0);
  if (sqlite3_step(insert.get()) != SQLITE_DONE) return Failure("Cannot record the measurement in");
  // The row id assigned by this database becomes the record's id, which differs between stores;
  // the uid is what identifies a record across them.
  r.id = sqlite3_last_insert_rowid(db_);
  return FileStatus::Success();
}

namespace {

// The condition of a filter, its values bound in order.
struct Where {
  std::string sql;
  std::vector<std::string> values;
};

Where Condition(const HistoryFilter& filter) {
  // " WHERE 1" is always true, so each condition added after it can begin with AND, and an empty
  // filter selects every row.
  Where w{" WHERE 1", {}};
  auto add = [&](const std::optional<std::string>& value, const char* condition) {
    if (!value) return;
    w.sql += std::string(" AND ") + condition;
    // Values are pushed in the same order their "?" are appended, which is the order Bind numbers
    // them from 1.
    w.values.push_back(*value);
  };
  // Job ids match without regard to case; the other fields must match exactly.
  add(filter.jobId, "job_id = ? COLLATE NOCASE");
  add(filter.since, "time >= ?");
  add(filter.until, "time <= ?");
  add(filter.serial, "serial = ?");
  add(filter.verdict, "verdict = ?");
  add(filter.purpose, "purpose = ?");
  return w;
}

void Bind(Statement& statement, const Where& where) {
  for (std::size_t k = 0; k < where.values.size(); ++k) statement.Text(static_cast<int>(k + 1), where.values[k]);
}

HistoryRecord ReadRecord(const Statement& select) {
  HistoryRecord r;
  int i = 0;
  // Column 0 is the id, which Query and Unsent select before kHistoryColumns; the rest follow
  // Insert's bind order.
  r.id = sqlite3_column_int64(select.get(), i++);
  r.time = select.TextAt(i++);
  r.purpose = select.TextAt(i++);
  r.serial = select.TextAt(i++);
  r.calibrationFile = select.TextAt(i++);
  r.calibrationTime = select.TextAt(i++);
  // A NULL stored for a non-finite number reads back as 0 for these plain double fields.
  r.pixelPerInch = select.OptionalReal(i++).value_or(0);
  r.zFactor = select.OptionalReal(i++).value_or(0);
  r.table = select.TextAt(i++);
  r.jobId = select.TextAt(i++);
  r.material = select.TextAt(i++);
  r.level = select.OptionalReal(i++).value_or(0);
  r.fibre = select.OptionalReal(i++).value_or(0);
  for (std::optional<double>* v : {&r.depthMm, &r.widthMm, &r.radiusMm, &r.openDeg, &r.alphaVDeg}) *v = select.OptionalReal(i++);
  for (std::string* t : {&r.depthText, &r.widthText, &r.radiusText, &r.openText, &r.units}) *t = select.TextAt(i++);
  r.shape = sqlite3_column_int(select.get(), i++);
  r.levelOK = sqlite3_column_int(select.get(), i++);
  r.verdict = select.OptionalText(i++);
  r.depthVerdict = select.OptionalText(i++);
  r.widthVerdict = select.OptionalText(i++);
  r.depthU = select.OptionalReal(i++);
  r.widthU = select.OptionalReal(i++);
  r.image = select.TextAt(i++);
  r.session = select.TextAt(i++);
  for (std::optional<double>* v :
       {&r.referenceDepthMm, &r.referenceWidthMm, &r.toleranceDepthMm, &r.toleranceWidthMm}) {
    *v = select.OptionalReal(i++);
  }
  r.uid = select.TextAt(i++);
  return r;
}

}  // namespace

FileStatus HistoryDb::Query(const HistoryFilter& filter, std::vector<HistoryRecord>& records, long long offset,
                            long long limit) const {
  const Where where = Condition(filter);
  Statement select(db_, std::string("SELECT id, ") + kHistoryColumns + " FROM measurements" + where.sql +
                            " ORDER BY time, id LIMIT " + std::to_string(limit) + " OFFSET " +
                            std::to_string(std::max(0LL, offset)));
  if (!select.Ok()) return Failure("Cannot read the measurement history");
  Bind(select, where);
  std::vector<HistoryRecord> read;
  int step = SQLITE_ROW;
  while ((step = sqlite3_step(select.get())) == SQLITE_ROW) read.push_back(ReadRecord(select));
  if (step != SQLITE_DONE) return Failure("Cannot read the measurement history");
  records = std::move(read);
  return FileStatus::Success();
}

FileStatus HistoryDb::Count(const HistoryFilter& filter, long long& count) const {
  const Where where = Condition(filter);
  Statement select(db_, "SELECT COUNT(*) FROM measurements" + where.sql);
  if (!select.Ok()) return Failure("Cannot read the measurement history");
  Bind(select, where);
  if (sqlite3_step(select.get()) != SQLITE_ROW) return Failure("Cannot read the measurement history");
  count = sqlite3_column_int64(select.get(), 0);
  return FileStatus::Success();
}

FileStatus HistoryDb::Values(const HistoryFilter& filter, HistoryValues& values) const {
  const Where where = Condition(filter);
  Statement select(db_, "SELECT id, time, depth_mm, width_mm, radius_mm, open_deg FROM measurements" + where.sql +
                            " ORDER BY time, id");
  if (!select.Ok()) return Failure("Cannot read the measurement history");
  Bind(select, where);
  HistoryValues read;
  int step = SQLITE_ROW;
  while ((step = sqlite3_step(select.get())) == SQLITE_ROW) {
    const long long id = sqlite3_column_int64(select.get(), 0);
    std::string time = select.TextAt(1);
    // Columns 2 to 5 hold depth, width, radius and opening, the order of Characteristic, so c is
    // also the index into of; a NULL leaves that record out of that characteristic only.
    for (int c = 0; c < 4; ++c) {
      if (sqlite3_column_type(select.get(), 2 + c) != SQLITE_NULL) {
        read.of[c].push_back({id, time, sqlite3_column_double(select.get(), 2 + c)});
      }
    }
  }
  if (step != SQLITE_DONE) return Failure("Cannot read the measurement history");
  values = std::move(read);
  return FileStatus::Success();
}

FileStatus HistoryDb::Unsent(std::vector<HistoryRecord>& records, long long limit) const {
  Statement select(db_, std::string("SELECT id, ") + kHistoryColumns +
                            " FROM measurements WHERE unsent = 1 ORDER BY id LIMIT " + std::to_string(limit));
  if (!select.Ok()) return Failure("Cannot read the measurement history");
  std::vector<HistoryRecord> read;
  int step = SQLITE_ROW;
  while ((step = sqlite3_step(select.get())) == SQLITE_ROW) read.push_back(ReadRecord(select));
  if (step != SQLITE_DONE) return Failure("Cannot read the measurement history");
  records = std::move(read);
  return FileStatus::Success();
}

FileStatus HistoryDb::CountUnsent(long long& count) const {
  Statement select(db_, "SELECT COUNT(*) FROM measurements WHERE unsent = 1");
  if (!select.Ok() || sqlite3_step(select.get()) != SQLITE_ROW) return Failure("Cannot read the measurement history");
  count = sqlite3_column_int64(select.get(), 0);
  return FileStatus::Success();
}

FileStatus HistoryDb::MarkSent(const std::vector<long long>& ids) {
  // All updates share one transaction: either every id is marked sent or, after ROLLBACK, none is.
  if (!Execute(db_, "BEGIN IMMEDIATE")) return Failure("Cannot update the measurement history");
  Statement mark(db_, "UPDATE measurements SET unsent = 0 WHERE id = ?");
  bool ok = mark.Ok();
  for (std::size_t k = 0; ok && k < ids.size(); ++k) {
    mark.Integer(1, ids[k]);
    ok = sqlite3_step(mark.get()) == SQLITE_DONE;
    // The reset lets the same statement be stepped again with the next id bound.
    sqlite3_reset(mark.get());
  }
  // An id with no matching row changes nothing and is not treated as a failure.
  if (ok && Execute(db_, "COMMIT")) return FileStatus::Success();
  FileStatus failed = Failure("Cannot update the measurement history");
  Execute(db_, "ROLLBACK");
  return failed;
}
