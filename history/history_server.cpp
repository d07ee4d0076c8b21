/*
 * Implements the shared history on a PostgreSQL server through libpq. Connect checks the address,
 * opens the connection and runs Migrate before handing out a HistoryServer, so every other method
 * finds the schema at kHistorySchemaVersion. All statements go through Execute: Parameters binds
 * their values as text, and Result reads back their rows and clears each PGresult when it goes out
 * of scope. Records are bound and read in the column order of kHistoryColumns, with the id read
 * first, and filters become a WHERE clause built by Condition. Failures carry the address and
 * libpq's last message, taken by Failure before the ROLLBACK that follows it.
 */
#include "history/history_server.h"

#include <libpq-fe.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <utility>

#include "history/history_schema.h"

namespace {

// Held by the one connection that creates or migrates the schema, so that
// gauges starting together migrate it once.
constexpr const char* kSchemaLock = "SELECT pg_advisory_xact_lock(73570023)";

// A result that frees itself.
class Result {
public:
  // Owns the PGresult; copying is deleted so PQclear runs once for each result.
  explicit Result(PGresult* result) : result_(result) {}
  ~Result() { PQclear(result_); }
  Result(const Result&) = delete;
  Result& operator=(const Result&) = delete;
  PGresult* get() const { return result_; }
  // Statements that return no rows end as COMMAND_OK and queries as TUPLES_OK; any other status,
  // such as a fatal error, counts as failure.
  bool Ok() const {
    const ExecStatusType s = PQresultStatus(result_);
    return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
  }
  int Rows() const { return PQntuples(result_); }
  bool Null(int row, int column) const { return PQgetisnull(result_, row, column) != 0; }
  // NULL reads as an empty string, so a text column without a value cannot be told from an empty
  // one; OptionalText keeps the difference.
  std::string Text(int row, int column) const { return Null(row, column) ? "" : PQgetvalue(result_, row, column); }
  std::optional<std::string> OptionalText(int row, int column) const {
    if (Null(row, column)) return std::nullopt;
    return Text(row, column);
  }
  std::optional<double> OptionalReal(int row, int column) const {
    // A NULL column gives no value rather than 0, so each caller chooses its own default.
    if (Null(row, column)) return std::nullopt;
    return std::strtod(PQgetvalue(result_, row, column), nullptr);
  }
  long long Integer(int row, int column) const {
    // NULL reads as 0; used for ids, counts, shape and level_ok.
    return Null(row, column) ? 0 : std::strtoll(PQgetvalue(result_, row, column), nullptr, 10);
  }

private:
  PGresult* result_;
};

// Parameters of a statement in text form; nothing is NULL.
class Parameters {
public:
  void Text(const std::string& value) { values_.push_back(value); }
  void Text(const std::optional<std::string>& value) { values_.push_back(value); }
  // NaN and infinities go to the server as NULL, like a missing value. Finite values use to_chars'
  // shortest form that reads back to the same double, so 0.1 is sent as "0.1", and 32 characters
  // hold any such text.
  void Real(const std::optional<double>& value) {
    if (!value || !std::isfinite(*value)) {
      values_.push_back(std::nullopt);
      return;
    }
    char text[32];
    const auto [end, error] = std::to_chars(text, text + sizeof text, *value);
    values_.push_back(std::string(text, end));
  }
  void Integer(long long value) { values_.push_back(std::to_string(value)); }
  int Count() const { return static_cast<int>(values_.size()); }
  // Pointers into the values, valid while they are not changed.
  std::vector<const char*> Pointers() const {
    std::vector<const char*> pointers;
    // A missing value becomes a null pointer, which PQexecParams sends as SQL NULL; the pointers
    // borrow from values_, so the Parameters must outlive the call.
    for (const std::optional<std::string>& v : values_) pointers.push_back(v ? v->c_str() : nullptr);
    return pointers;
  }

private:
  std::vector<std::optional<std::string>> values_;
};

// Statements without parameters may be several (the migrations).
Result Execute(PGconn* connection, const std::string& sql, const Parameters& parameters = {}) {
  // Without parameters PQexec runs the whole string; with them, PQexecParams sends every value as
  // text, leaving the server to infer the types, and asks for text results, which Result parses.
  if (parameters.Count() == 0) return Result(PQexec(connection, sql.c_str()));
  const std::vector<const char*> values = parameters.Pointers();
  return Result(PQexecParams(connection, sql.c_str(), parameters.Count(), nullptr, values.data(), nullptr, nullptr, 0));
}

// libpq's message without its trailing line break; several lines joined.
std::string Reason(PGconn* connection) {
  // Example: "could not connect: Connection refused\n\tIs the server running?\n" becomes "could
  // not connect: Connection refused; Is the server running?". A line break is only noted, the tab
  // and spaces that open the next line are dropped, and "; " goes before that line's first
  // character, so the trailing break adds nothing.
  std::string why = PQerrorMessage(connection);
  std::string text;
  bool lineBreak = false;
  for (const char c : why) {
    if (c == '\n') {
      lineBreak = true;
    } else if (c == '\t' || c == '\r' || (lineBreak && c == ' ')) {
      // Inside a line a tab or carriage return becomes one space, never doubled and never at the
      // start.
      if (!lineBreak && !text.empty() && text.back() != ' ') text += ' ';
    } else {
      if (lineBreak && !text.empty()) text += "; ";
      lineBreak = false;
      text += c;
    }
  }
  return text.empty() ? "no answer" : text;
}

// Pushes the 36 values in exactly the order of kHistoryColumns, which InsertStatement numbers $1
// to $36; adding a column means changing these, ReadRecord and the schema in step.
void Bind(Parameters& p, const HistoryRecord& r) {
  p.Text(r.time);
  p.Text(r.purpose);
  p.Text(r.serial);
  p.Text(r.calibrationFile);
  p.Text(r.calibrationTime);
  p.Real(r.pixelPerInch);
  p.Real(r.zFactor);
  p.Text(r.table);
  p.Text(r.jobId);
  p.Text(r.material);
  p.Real(r.level);
  p.Real(r.fibre);
  for (const std::optional<double>& v : {r.depthMm, r.widthMm, r.radiusMm, r.openDeg, r.alphaVDeg}) p.Real(v);
  for (const std::string* t : {&r.depthText, &r.widthText, &r.radiusText, &r.openText, &r.units}) p.Text(*t);
  p.Integer(r.shape);
  p.Integer(r.levelOK);
  p.Text(r.verdict);
  p.Text(r.depthVerdict);
  p.Text(r.widthVerdict);
  p.Real(r.depthU);
  p.Real(r.widthU);
  p.Text(r.image);
  p.Text(r.session);
  for (const std::optional<double>& v : {r.referenceDepthMm, r.referenceWidthMm, r.toleranceDepthMm, r.toleranceWidthMm}) {
    p.Real(v);
  }
  p.Text(r.uid);
}

// Expects the id in column 0, followed by the columns of kHistoryColumns in order, as Query
// selects them. NULL calibration and level numbers read as 0, while measured sizes, uncertainties
// and references stay without a value.
HistoryRecord ReadRecord(const Result& result, int row) {
  HistoryRecord r;
  int i = 0;
  r.id = result.Integer(row, i++);
  r.time = result.Text(row, i++);
  r.purpose = result.Text(row, i++);
  r.serial = result.Text(row, i++);
  r.calibrationFile = result.Text(row, i++);
  r.calibrationTime = result.Text(row, i++);
  r.pixelPerInch = result.OptionalReal(row, i++).value_or(0);
  r.zFactor = result.OptionalReal(row, i++).value_or(0);
  r.table = result.Text(row, i++);
  r.jobId = result.Text(row, i++);
  r.material = result.Text(row, i++);
  r.level = result.OptionalReal(row, i++).value_or(0);
  r.fibre = result.OptionalReal(row, i++).value_or(0);
  for (std::optional<double>* v : {&r.depthMm, &r.widthMm, &r.radiusMm, &r.openDeg, &r.alphaVDeg}) {
    *v = result.OptionalReal(row, i++);
  }
  for (std::string* t : {&r.depthText, &r.widthText, &r.radiusText, &r.openText, &r.units}) *t = result.Text(row, i++);
  r.shape = static_cast<int>(result.Integer(row, i++));
  r.levelOK = static_cast<int>(result.Integer(row, i++));
  r.verdict = result.OptionalText(row, i++);
  r.depthVerdict = result.OptionalText(row, i++);
  r.widthVerdict = result.OptionalText(row, i++);
  r.depthU = result.OptionalReal(row, i++);
  r.widthU = result.OptionalReal(row, i++);
  r.image = result.Text(row, i++);
  r.session = result.Text(row, i++);
  for (std::optional<double>* v : {&r.referenceDepthMm, &r.referenceWidthMm, &r.toleranceDepthMm, &r.toleranceWidthMm}) {
    *v = result.OptionalReal(row, i++);
  }
  r.uid = result.Text(row, i++);
  return r;
}

// The condition of a filter with its parameters, numbered from $1.
std::string Condition(const HistoryFilter& filter, Parameters& parameters) {
  // Starting with TRUE lets each present filter add " AND ..." without tracking whether it is the
  // first. Example: a job id and a serial give " WHERE TRUE AND lower(job_id) = lower($1) AND
  // serial = $2", each placeholder number taken from the parameter count just after its push.
  std::string sql = " WHERE TRUE";
  auto add = [&](const std::optional<std::string>& value, const std::string& left, const char* op,
                 const std::string& wrap) {
    if (!value) return;
    parameters.Text(*value);
    const std::string placeholder = "$" + std::to_string(parameters.Count());
    sql += " AND " + left + " " + op + " " + (wrap.empty() ? placeholder : wrap + "(" + placeholder + ")");
  };
  // Job ids match regardless of case through lower() on both sides, the form the server's
  // measurements_job index is built on; since and until bound times inclusively, compared as text
  // under collation C.
  add(filter.jobId, "lower(job_id)", "=", "lower");
  add(filter.since, "time", ">=", "");
  add(filter.until, "time", "<=", "");
  add(filter.serial, "serial", "=", "");
  add(filter.verdict, "verdict", "=", "");
  add(filter.purpose, "purpose", "=", "");
  return sql;
}

std::string InsertStatement() {
  std::string placeholders;
  // Produces "$1, $2, ..., $36", one for each of kHistoryColumnCount columns.
  for (int i = 1; i <= kHistoryColumnCount; ++i) placeholders += (i > 1 ? ", $" : "$") + std::to_string(i);
  // ON CONFLICT (uid) DO NOTHING makes a record already on the server insert no row, so RETURNING
  // gives zero rows instead of an error.
  return std::string("INSERT INTO measurements (") + kHistoryColumns + ") VALUES (" + placeholders +
         ") ON CONFLICT (uid) DO NOTHING RETURNING id";
}

// Installed as the notice processor so server notices, such as the one CREATE TABLE IF NOT EXISTS
// raises for an existing table, are not printed by libpq's default handler.
void Quiet(void*, const char*) {}

}  // namespace

FileStatus CheckHistoryServerAddress(const std::string& address) {
  if (address.empty()) return FileStatus::Failure("the address of the shared history is empty");
  char* error = nullptr;
  // PQconninfoParse accepts both keyword strings and URIs; on failure its message is freed with
  // PQfreemem and stripped of trailing line breaks before it is quoted.
  PQconninfoOption* options = PQconninfoParse(address.c_str(), &error);
  if (!options) {
    std::string why = error ? error : "it cannot be read";
    PQfreemem(error);
    while (!why.empty() && why.back() == '\n') why.pop_back();
    return FileStatus::Failure("the address of the shared history \"" + address + "\" is no connection string (" +
                               why + ")");
  }
  bool password = false;
  // The option array ends with a null keyword; an empty password value is not counted.
  for (const PQconninfoOption* o = options; o->keyword; ++o) {
    if (std::string(o->keyword) == "password" && o->val && *o->val) password = true;
  }
  PQconninfoFree(options);
  if (password) {
    return FileStatus::Failure(
        "the address of the shared history holds a password; it is not used and never kept: leave it out "
        "(postgresql://user@host/db) and give it in ~/.pgpass or PGPASSWORD");
  }
  return FileStatus::Success();
}

FileStatus HistoryServer::Failure(const std::string& what) const {
  return FileStatus::Failure(what + " " + address_ + ": " + Reason(connection_));
}

FileStatus HistoryServer::Connect(const std::string& address, std::unique_ptr<HistoryServer>& server) {
  if (FileStatus usable = CheckHistoryServerAddress(address); !usable.ok) return usable;
  const std::string timeout = std::to_string(kHistoryServerTimeoutSeconds);
  // The address first: what follows it fills in what the address leaves open.
  const char* keywords[] = {"dbname", "connect_timeout", "application_name", nullptr};
  const char* values[] = {address.c_str(), timeout.c_str(), "veldra-qx", nullptr};
  // The final 1 lets libpq expand the dbname value as a whole connection string.
  PGconn* connection = PQconnectdbParams(keywords, values, 1);
  // Wrapped at once so the destructor finishes the connection on every failure path below.
  std::unique_ptr<HistoryServer> connecting(new HistoryServer(connection, address));
  if (!connection || PQstatus(connection) != CONNECTION_OK) {
    return connecting->Failure("Cannot reach the shared history");
  }
  PQsetNoticeProcessor(connection, Quiet, nullptr);
  if (FileStatus migrated = connecting->Migrate(); !migrated.ok) return migrated;
  // server is assigned only once the schema is at this program's version, so a caller never holds
  // a server with an older schema.
  server = std::move(connecting);
  return FileStatus::Success();
}

HistoryServer::~HistoryServer() { PQfinish(connection_); }

FileStatus HistoryServer::Migrate() {
  // Most connections find the schema as it should be, without waiting for the lock.
  {
    // Outside a transaction a failed SELECT, as when history_schema does not exist yet, leaves the
    // connection usable for the BEGIN below.
    Result version = Execute(connection_, "SELECT version FROM history_schema");
    if (version.Ok() && version.Rows() == 1 && version.Integer(0, 0) == kHistorySchemaVersion) {
      return FileStatus::Success();
    }
  }
  auto fail = [&](const char* what) {
    // Built before ROLLBACK, which could otherwise replace libpq's error message with its own
    // outcome.
    FileStatus failed = Failure(what);
    Execute(connection_, "ROLLBACK");
    return failed;
  };
  // The advisory lock lasts until COMMIT or ROLLBACK, so a second gauge waits here and then reads
  // the version the first one wrote.
  if (!Execute(connection_, "BEGIN").Ok() || !Execute(connection_, kSchemaLock).Ok() ||
      !Execute(connection_, "CREATE TABLE IF NOT EXISTS history_schema (version INTEGER NOT NULL)").Ok()) {
    return fail("Cannot prepare the shared history");
  }
  // Read again under the lock, since another connection may have migrated between the first check
  // and the lock.
  Result read = Execute(connection_, "SELECT version FROM history_schema");
  if (!read.Ok()) return fail("Cannot prepare the shared history");
  // An empty table means a fresh database: version 0, stored so the UPDATE below has a row to
  // change.
  long long version = read.Rows() > 0 ? read.Integer(0, 0) : 0;
  if (read.Rows() == 0 && !Execute(connection_, "INSERT INTO history_schema VALUES (0)").Ok()) {
    return fail("Cannot prepare the shared history");
  }
  if (version > kHistorySchemaVersion) {
    Execute(connection_, "ROLLBACK");
    return FileStatus::Failure("The shared history " + address_ + " was written by a newer program (schema " +
                               std::to_string(version) + ", this program knows up to " +
                               std::to_string(kHistorySchemaVersion) + "); it is left as it is");
  }
  // Step i takes version i to i + 1; a server at version 1 runs steps 1 and 2. The steps and the
  // version update share one transaction, so a failed step leaves the server at its old version.
  for (; version < kHistorySchemaVersion; ++version) {
    if (!Execute(connection_, kHistoryMigrations[version].server).Ok()) return fail("Cannot update the shared history");
  }
  Parameters p;
  p.Integer(kHistorySchemaVersion);
  if (!Execute(connection_, "UPDATE history_schema SET version = $1", p).Ok() ||
      !Execute(connection_, "COMMIT").Ok()) {
    return fail("Cannot update the shared history");
  }
  return FileStatus::Success();
}

FileStatus HistoryServer::Insert(const HistoryRecord& record, bool& stored) {
  Parameters p;
  Bind(p, record);
  Result inserted = Execute(connection_, InsertStatement(), p);
  if (!inserted.Ok()) return Failure("Cannot record the measurement in the shared history");
  // True when a row was inserted, false when one with the same uid was there already; either way
  // the call succeeds.
  stored = inserted.Rows() == 1;
  return FileStatus::Success();
}

FileStatus HistoryServer::Record(HistoryRecord& record) {
  // The uid is written back into the caller's record, so recording the same object again stays a
  // single row on the server.
  if (record.uid.empty()) record.uid = NewRecordUid();
  bool stored = false;
  if (FileStatus s = Insert(record, stored); !s.ok) return s;
  Parameters p;
  p.Text(record.uid);
  // The id is looked up by uid rather than taken from RETURNING, which gives no row when the
  // record was already there.
  Result id = Execute(connection_, "SELECT id FROM measurements WHERE uid = $1", p);
  if (!id.Ok() || id.Rows() != 1) return Failure("Cannot record the measurement in the shared history");
  record.id = id.Integer(0, 0);
  return FileStatus::Success();
}

FileStatus HistoryServer::Send(const std::vector<HistoryRecord>& records, long long& stored) {
  // stored stays 0 unless the commit succeeds.
  stored = 0;
  if (!Execute(connection_, "BEGIN").Ok()) return Failure("Cannot send the history to");
  long long added = 0;
  for (const HistoryRecord& record : records) {
    bool one = false;
    if (!Insert(record, one).ok) {
      FileStatus failed = Failure("Cannot send the history to");
      Execute(connection_, "ROLLBACK");
      return failed;
    }
    added += one;
  }
  if (!Execute(connection_, "COMMIT").Ok()) {
    FileStatus failed = Failure("Cannot send the history to");
    Execute(connection_, "ROLLBACK");
    return failed;
  }
  stored = added;
  return FileStatus::Success();
}

FileStatus HistoryServer::Query(const HistoryFilter& filter, std::vector<HistoryRecord>& records, long long offset,
                                long long limit) const {
  Parameters p;
  const std::string where = Condition(filter, p);
  // Ordered by time and then id, so equal times keep one order across pages; a negative limit
  // means LIMIT ALL and a negative offset counts as 0. Example: offset 100, limit 50 gives the
  // 101st to 150th records of the selection.
  const std::string sql = std::string("SELECT id, ") + kHistoryColumns + " FROM measurements" + where +
                          " ORDER BY time, id LIMIT " + (limit < 0 ? std::string("ALL") : std::to_string(limit)) +
                          " OFFSET " + std::to_string(std::max(0LL, offset));
  Result result = Execute(connection_, sql, p);
  if (!result.Ok()) return Failure("Cannot read the shared history");
  // Rows go into a local vector that replaces records only on success, so a failure leaves the
  // caller's records unchanged.
  std::vector<HistoryRecord> read;
  read.reserve(static_cast<std::size_t>(result.Rows()));
  for (int row = 0; row < result.Rows(); ++row) read.push_back(ReadRecord(result, row));
  records = std::move(read);
  return FileStatus::Success();
}

FileStatus HistoryServer::Count(const HistoryFilter& filter, long long& count) const {
  Parameters p;
  const std::string where = Condition(filter, p);
  Result result = Execute(connection_, "SELECT COUNT(*) FROM measurements" + where, p);
  if (!result.Ok() || result.Rows() != 1) return Failure("Cannot read the shared history");
  count = result.Integer(0, 0);
  return FileStatus::Success();
}

FileStatus HistoryServer::Values(const HistoryFilter& filter, HistoryValues& values) const {
  Parameters p;
  const std::string where = Condition(filter, p);
  Result result = Execute(connection_,
                          "SELECT id, time, depth_mm, width_mm, radius_mm, open_deg FROM measurements" + where +
                              " ORDER BY time, id",
                          p);
  if (!result.Ok()) return Failure("Cannot read the shared history");
  HistoryValues read;
  for (int row = 0; row < result.Rows(); ++row) {
    const long long id = result.Integer(row, 0);
    const std::string time = result.Text(row, 1);
    // Columns 2 to 5 are depth, width, radius and opening; of[c] gets only the rows where that
    // column is not NULL, so the four series can differ in length, and each point keeps its id and
    // time.
    for (int c = 0; c < 4; ++c) {
      if (const std::optional<double> v = result.OptionalReal(row, 2 + c)) read.of[c].push_back({id, time, *v});
    }
  }
  values = std::move(read);
  return FileStatus::Success();
}

namespace {

constexpr const char* kJobColumns =
    "id, depth, depth_min, depth_max, width, width_min, width_max, angle, angle_min, angle_max, material, note";

}  // namespace

FileStatus HistoryServer::LoadJobs(std::vector<Job>& jobs) const {
  // position keeps the order in which SaveJobs wrote the catalogue.
  Result result = Execute(connection_, std::string("SELECT ") + kJobColumns + " FROM jobs ORDER BY position");
  if (!result.Ok()) return Failure("Cannot read the job catalogue of");
  std::vector<Job> read;
  for (int row = 0; row < result.Rows(); ++row) {
    Job job;
    int i = 0;
    job.id = result.Text(row, i++);
    job.depth = result.OptionalReal(row, i++).value_or(NAN);
    job.depthTolerance.lower = result.OptionalReal(row, i++);
    job.depthTolerance.upper = result.OptionalReal(row, i++);
    job.width = result.OptionalReal(row, i++).value_or(NAN);
    job.widthTolerance.lower = result.OptionalReal(row, i++);
    job.widthTolerance.upper = result.OptionalReal(row, i++);
    job.angle = result.OptionalReal(row, i++);
    job.angleTolerance.lower = result.OptionalReal(row, i++);
    job.angleTolerance.upper = result.OptionalReal(row, i++);
    job.material = result.Text(row, i++);
    job.note = result.Text(row, i++);
    // The server is written by other programs too: its jobs are checked as a file's are.
    if (FileStatus s = CheckJob(job); !s.ok) {
      // The first invalid job fails the whole load; jobs is left unchanged.
      return FileStatus::Failure("The job catalogue of " + address_ + ": " + s.message);
    }
    read.push_back(std::move(job));
  }
  jobs = std::move(read);
  return FileStatus::Success();
}

FileStatus HistoryServer::SaveJobs(const std::vector<Job>& jobs) {
  // Every job is checked before the server is touched, so an invalid one changes nothing.
  for (const Job& job : jobs) {
    if (FileStatus s = CheckJob(job); !s.ok) return s;
  }
  auto fail = [&] {
    FileStatus failed = Failure("Cannot save the job catalogue of");
    Execute(connection_, "ROLLBACK");
    return failed;
  };
  // EXCLUSIVE mode blocks other writers of jobs, such as another SaveJobs, while plain reads go
  // on; other sessions see the old catalogue until COMMIT.
  if (!Execute(connection_, "BEGIN").Ok() || !Execute(connection_, "LOCK TABLE jobs IN EXCLUSIVE MODE").Ok() ||
      !Execute(connection_, "DELETE FROM jobs").Ok()) {
    return fail();
  }
  std::string placeholders;
  // 13 placeholders: the position followed by the 12 columns of kJobColumns, bound in that order
  // below.
  for (int i = 1; i <= 13; ++i) placeholders += (i > 1 ? ", $" : "$") + std::to_string(i);
  const std::string insert =
      std::string("INSERT INTO jobs (position, ") + kJobColumns + ") VALUES (" + placeholders + ")";
  long long position = 0;
  for (const Job& job : jobs) {
    Parameters p;
    // Positions run 1, 2, ... in the order of jobs.
    p.Integer(++position);
    p.Text(job.id);
    p.Real(job.depth);
    p.Real(job.depthTolerance.lower);
    p.Real(job.depthTolerance.upper);
    p.Real(job.width);
    p.Real(job.widthTolerance.lower);
    p.Real(job.widthTolerance.upper);
    p.Real(job.angle);
    p.Real(job.angleTolerance.lower);
    p.Real(job.angleTolerance.upper);
    p.Text(job.material);
    p.Text(job.note);
    // An insert fails on the unique index on lower(id) when two ids differ only in case; the
    // rollback then keeps the old catalogue.
    if (!Execute(connection_, insert, p).Ok()) return fail();
  }
  if (!Execute(connection_, "COMMIT").Ok()) return fail();
  return FileStatus::Success();
}
