// The shop's shared history on a PostgreSQL server the tests start
// themselves: gauges recording at once, a server that goes away in the
// middle of a series, a server at the previous schema, refused connections,
// and the same answers from the server as from a gauge's file.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <mutex>
#include <cctype>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "history/history.h"
#include "history/history_recorder.h"
#include "history/history_server.h"
#include "history/shared_history.h"
#include "tests/cli/vqx_run.h"
#include "tests/postgres_server.h"
#include "tests/temp_folder.h"

namespace {

bool Has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

// A gauge: a home folder with the demo calibration and its own serial.
struct Gauge {
  explicit Gauge(const std::string& serial) {
    std::string ini = ReadBytes(std::filesystem::path(VQX_SOURCE_DIR) / "data/demo/VELDRAQX.INI");
    const std::size_t at = ini.find("SERIAL=00001");
    ini.replace(at, 12, "SERIAL=" + serial);
    WriteBytes(home / "VELDRAQX.INI", ini);
  }
  std::string Home() const { return " --home " + home.Path().string(); }
  long long Unsent() const {
    std::unique_ptr<HistoryDb> db;
    long long n = -1;
    if (HistoryDb::Open(home.Path(), db, false).ok) db->CountUnsent(n);
    return n;
  }
  std::vector<HistoryRecord> Records() const {
    std::unique_ptr<HistoryDb> db;
    std::vector<HistoryRecord> all;
    if (HistoryDb::Open(home.Path(), db, false).ok) db->Query({}, all);
    return all;
  }
  TempFolder home;
};

class SharedHistory : public testing::Test {
protected:
  static void SetUpTestSuite() {
    unavailable_ = PostgresServer::Unavailable();
    if (!unavailable_.empty()) return;
    server_ = new PostgresServer(false);
    if (!server_->Start(startError_)) return;
    // The gauges find the password as a user's ~/.pgpass would hold it.
    ::setenv("PGPASSFILE", server_->PasswordFile().c_str(), 1);
    ::unsetenv("PGPASSWORD");
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override {
    if (!unavailable_.empty()) GTEST_SKIP() << "the PostgreSQL server cannot be started here: " << unavailable_;
    ASSERT_TRUE(startError_.empty()) << startError_;
    db_ = testing::UnitTest::GetInstance()->current_test_info()->name();
    std::transform(db_.begin(), db_.end(), db_.begin(), [](unsigned char c) { return std::tolower(c); });
    std::string error;
    ASSERT_TRUE(server_->CreateDatabase(db_, error)) << error;
  }

  std::string Address() const { return server_->Address(db_); }
  std::string Db() const { return " --history-db " + Address(); }
  std::vector<HistoryRecord> ServerRecords(const HistoryFilter& filter = {}) const {
    std::unique_ptr<HistoryServer> server;
    std::vector<HistoryRecord> records;
    const FileStatus connected = HistoryServer::Connect(Address(), server);
    EXPECT_TRUE(connected.ok) << connected.message;
    if (connected.ok) EXPECT_TRUE(server->Query(filter, records).ok);
    return records;
  }

  static PostgresServer* server_;
  static std::string unavailable_;
  static std::string startError_;
  std::string db_;
};

PostgresServer* SharedHistory::server_ = nullptr;
std::string SharedHistory::unavailable_;
std::string SharedHistory::startError_;

std::set<std::string> Uids(const std::vector<HistoryRecord>& records) {
  std::set<std::string> uids;
  for (const HistoryRecord& r : records) uids.insert(r.uid);
  return uids;
}

// Two gauges record a series each at the same time, as two presses do: every
// record arrives once, with its gauge's serial, and nothing waits.
TEST_F(SharedHistory, TwoGaugesRecordingAtOnceKeepEveryRecordOnce) {
  constexpr int kEach = 8;
  Gauge a("1001"), b("1002");
  auto loop = [&](const Gauge& g) {
    return "(for i in $(seq " + std::to_string(kEach) + "); do " + VqxTimeLimit() + VQX_BINARY +
           " scan --simulate --record --seed $i" + g.Home() + Db() + " >/dev/null 2>>" +
           (g.home / "errors.txt").string() + " || echo \"exit $?\" >>" + (g.home / "errors.txt").string() +
           "; done)";
  };
  ASSERT_EQ(std::system((loop(a) + " & " + loop(b) + " & wait").c_str()), 0);
  for (const Gauge* g : {&a, &b}) {
    EXPECT_EQ(ReadBytes(g->home / "errors.txt"), "");
    EXPECT_EQ(g->Records().size(), static_cast<std::size_t>(kEach));
    EXPECT_EQ(g->Unsent(), 0);
  }
  const std::vector<HistoryRecord> all = ServerRecords();
  ASSERT_EQ(all.size(), 2u * kEach);
  EXPECT_EQ(Uids(all).size(), 2u * kEach);
  std::set<std::string> local = Uids(a.Records());
  local.merge(Uids(b.Records()));
  EXPECT_EQ(Uids(all), local);
  EXPECT_EQ(ServerRecords({.serial = "1001"}).size(), static_cast<std::size_t>(kEach));
  EXPECT_EQ(ServerRecords({.serial = "1002"}).size(), static_cast<std::size_t>(kEach));

  // vqx history of either gauge reads the shop's history, in time order.
  const VqxOutput history = RunVqx("history --json" + a.Home() + Db(), a.home);
  ASSERT_EQ(history.exitCode, 0) << history.err;
  const nlohmann::json records = nlohmann::json::parse(history.out);
  ASSERT_EQ(records.size(), 2u * kEach);
  for (std::size_t i = 1; i < records.size(); ++i) EXPECT_LE(records[i - 1]["time"], records[i]["time"]);
}

// The server stops in the middle of a series and starts again: the records
// made meanwhile wait in the gauge's file, the gauge says "history offline",
// and a sync brings them, in order, once. A send repeated after a cut
// connection (records committed on the server, still marked in the file)
// stores nothing twice.
TEST_F(SharedHistory, ServerAwayInTheMiddleOfASeries) {
  Gauge g("2001");
  auto scan = [&](int seed) { return RunVqx("scan --simulate --record --seed " + std::to_string(seed) + g.Home() + Db(), g.home); };
  for (int seed = 1; seed <= 2; ++seed) ASSERT_EQ(scan(seed).exitCode, 0);
  server_->Stop();
  for (int seed = 3; seed <= 5; ++seed) {
    const VqxOutput away = scan(seed);
    EXPECT_EQ(away.exitCode, 0) << away.err;
    EXPECT_TRUE(Has(away.out, ", recorded #" + std::to_string(seed))) << away.out;
    EXPECT_TRUE(Has(away.err, "history offline: Cannot reach the shared history " + Address())) << away.err;
    EXPECT_TRUE(Has(away.err, "127.0.0.1")) << away.err;
    EXPECT_TRUE(Has(away.err, std::to_string(seed - 2) + (seed == 3 ? " record waits" : " records wait"))) << away.err;
  }
  const VqxOutput stillAway = RunVqx("history --sync" + g.Home() + Db(), g.home);
  EXPECT_EQ(stillAway.exitCode, 3);
  EXPECT_TRUE(Has(stillAway.err, "3 records wait")) << stillAway.err;
  // Read while away: the gauge's own file, said so.
  const VqxOutput readAway = RunVqx("history" + g.Home() + Db(), g.home);
  EXPECT_EQ(readAway.exitCode, 0);
  EXPECT_TRUE(Has(readAway.err, "history offline")) << readAway.err;
  EXPECT_EQ(std::count(readAway.out.begin(), readAway.out.end(), '\n'), 5);

  std::string error;
  ASSERT_TRUE(server_->Start(error)) << error;
  EXPECT_EQ(ServerRecords().size(), 2u);
  const VqxOutput sync = RunVqx("history --sync" + g.Home() + Db(), g.home);
  EXPECT_EQ(sync.exitCode, 0) << sync.err;
  EXPECT_EQ(sync.out, "3 records sent to " + Address() + "\n");
  EXPECT_EQ(g.Unsent(), 0);
  const std::vector<HistoryRecord> local = g.Records(), shared = ServerRecords();
  ASSERT_EQ(shared.size(), 5u);
  for (std::size_t i = 0; i < local.size(); ++i) {
    EXPECT_EQ(shared[i].uid, local[i].uid) << i;
    EXPECT_EQ(shared[i].depthMm, local[i].depthMm) << i;
    EXPECT_EQ(shared[i].serial, "2001");
  }
  // The server's own numbering shows the order of arrival: the waiting ones in their order.
  for (std::size_t i = 1; i < shared.size(); ++i) EXPECT_LT(shared[i - 1].id, shared[i].id);
  EXPECT_EQ(RunVqx("history --sync" + g.Home() + Db(), g.home).out, "0 records sent to " + Address() + "\n");

  // A connection cut after the server's commit, before the gauge marked them.
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open((g.home / "VELDRAQXHISTORY.sqlite").c_str(), &raw), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(raw, "UPDATE measurements SET unsent = 1 WHERE id >= 4", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(raw);
  EXPECT_EQ(g.Unsent(), 2);
  const VqxOutput repeated = RunVqx("history --sync" + g.Home() + Db(), g.home);
  EXPECT_EQ(repeated.out, "0 records sent to " + Address() + " (2 more the server held already)\n");
  EXPECT_EQ(ServerRecords().size(), 5u);
  EXPECT_EQ(g.Unsent(), 0);
}

// The program's recorder keeps its connection between records: a server that
// restarts in between is connected to anew without a false "offline", one
// that is away is said, and what waited goes with the next sync.
TEST_F(SharedHistory, RecorderKeepsItsConnectionAndSendsWhatWaited) {
  TempFolder home;
  std::mutex mutex;
  std::vector<SyncOutcome> outcomes;
  HistoryRecorder recorder([](const HistoryRecord&, const FileStatus& status) { EXPECT_TRUE(status.ok) << status.message; },
                           [&](const SyncOutcome& o) {
                             std::lock_guard lock(mutex);
                             outcomes.push_back(o);
                           });
  const HistoryPlace place(home.Path(), Address());
  auto record = [&](double depth) {
    HistoryRecord r;
    r.time = NowIso8601();
    r.serial = "6001";
    r.depthMm = depth;
    recorder.Record(place, r, std::nullopt, {});
    recorder.WaitIdle();
    std::lock_guard lock(mutex);
    return outcomes.back();
  };
  EXPECT_TRUE(record(0.51).status.ok);
  std::string error;
  server_->Stop();
  ASSERT_TRUE(server_->Start(error)) << error;
  const SyncOutcome afterRestart = record(0.52);
  EXPECT_TRUE(afterRestart.status.ok) << afterRestart.status.message;
  EXPECT_EQ(afterRestart.sent, 1);
  server_->Stop();
  const SyncOutcome away = record(0.53);
  EXPECT_FALSE(away.status.ok);
  EXPECT_EQ(away.waiting, 1);
  EXPECT_EQ(record(0.54).waiting, 2);
  ASSERT_TRUE(server_->Start(error)) << error;
  recorder.Sync(place);
  recorder.WaitIdle();
  {
    std::lock_guard lock(mutex);
    EXPECT_TRUE(outcomes.back().status.ok) << outcomes.back().status.message;
    EXPECT_EQ(outcomes.back().sent, 2);
    EXPECT_EQ(outcomes.back().waiting, 0);
  }
  const std::vector<HistoryRecord> shared = ServerRecords();
  ASSERT_EQ(shared.size(), 4u);
  for (std::size_t i = 0; i < shared.size(); ++i) EXPECT_DOUBLE_EQ(*shared[i].depthMm, 0.51 + 0.01 * i);
}

// The captures of a verification never wait for the network: with HISTORYDB
// in the gauge's settings they wait in its file, go with the next sync, and
// the gauge study is then read from the shop's history.
TEST_F(SharedHistory, VerificationCapturesFollowWithTheNextSync) {
  Gauge g("7001");
  std::string ini = ReadBytes(g.home / "VELDRAQX.INI");
  ini.insert(ini.find("[VELDRAQX]\n") + 11, "HISTORYDB=" + Address() + "\n");
  WriteBytes(g.home / "VELDRAQX.INI", ini);
  const VqxOutput verify = RunVqx("verify --simulate --captures 3" + g.Home(), g.home);
  ASSERT_EQ(verify.exitCode, 0) << verify.err;
  EXPECT_EQ(g.Unsent(), 3);
  EXPECT_EQ(ServerRecords().size(), 0u);
  const VqxOutput sync = RunVqx("history --sync" + g.Home(), g.home);
  EXPECT_EQ(sync.out, "3 records sent to " + Address() + "\n") << sync.err;
  const VqxOutput studies = RunVqx("history --studies --json" + g.Home(), g.home);
  ASSERT_EQ(studies.exitCode, 0) << studies.err;
  EXPECT_EQ(studies.err, "");  // read from the server, not offline
  const nlohmann::json read = nlohmann::json::parse(studies.out);
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0]["serial"], "07001");  // the station writes five digits
  EXPECT_EQ(read[0]["depth"]["n"], 3);
}

// A server at the previous schema (as the program before the shared job
// catalogue left it) is migrated, its records kept; one of a newer program
// is named and left alone.
TEST_F(SharedHistory, ServerAtThePreviousSchemaIsMigrated) {
  std::string error;
  ASSERT_TRUE(server_->Sql(db_,
      "CREATE TABLE history_schema (version INTEGER NOT NULL); INSERT INTO history_schema VALUES (2);"
      "CREATE TABLE measurements (id BIGSERIAL PRIMARY KEY, time TEXT COLLATE \"C\" NOT NULL, purpose TEXT NOT NULL, "
      "serial TEXT, "
      "calibration_file TEXT, calibration_time TEXT, pixel_per_inch DOUBLE PRECISION, z_factor DOUBLE PRECISION, "
      "lut TEXT, job_id TEXT, material TEXT, level DOUBLE PRECISION, fibre DOUBLE PRECISION, "
      "depth_mm DOUBLE PRECISION, width_mm DOUBLE PRECISION, radius_mm DOUBLE PRECISION, open_deg DOUBLE PRECISION, "
      "alpha_v_deg DOUBLE PRECISION, depth_text TEXT, width_text TEXT, radius_text TEXT, open_text TEXT, units TEXT, "
      "shape INTEGER, level_ok INTEGER, verdict TEXT, depth_verdict TEXT, width_verdict TEXT, "
      "depth_u DOUBLE PRECISION, width_u DOUBLE PRECISION, image TEXT, session TEXT, "
      "reference_depth_mm DOUBLE PRECISION, reference_width_mm DOUBLE PRECISION, "
      "tolerance_depth_mm DOUBLE PRECISION, tolerance_width_mm DOUBLE PRECISION);"
      "CREATE INDEX measurements_time ON measurements (time);"
      "CREATE INDEX measurements_job ON measurements (lower(job_id), time);"
      "CREATE INDEX measurements_purpose ON measurements (purpose, serial, time);"
      "INSERT INTO measurements (time, purpose, serial, job_id, depth_mm, depth_text, units) VALUES "
      "('2026-12-01T08:00:00+01:00', 'measurement', '00042', 'OLD', 0.512, '0.512', 'mm');",
      error)) << error;
  std::unique_ptr<HistoryServer> server;
  const FileStatus connected = HistoryServer::Connect(Address(), server);
  ASSERT_TRUE(connected.ok) << connected.message;
  std::vector<std::string> rows;
  ASSERT_TRUE(server_->Sql(db_, "SELECT version FROM history_schema", error, &rows)) << error;
  EXPECT_EQ(rows, std::vector<std::string>{std::to_string(kHistorySchemaVersion)});
  HistoryRecord r;
  r.time = "2026-12-12T09:00:00+01:00";
  r.serial = "00042";
  r.jobId = "old";
  r.depthMm = 0.5;
  ASSERT_TRUE(server->Record(r).ok);
  HistoryRecord again = r;  // the same record sent a second time
  ASSERT_TRUE(server->Record(again).ok);
  EXPECT_EQ(again.id, r.id);
  std::vector<HistoryRecord> all;
  ASSERT_TRUE(server->Query({.jobId = "Old"}, all).ok);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].depthMm, 0.512);
  EXPECT_EQ(all[0].uid, "");
  EXPECT_EQ(all[1].uid, r.uid);
  // The indexes the history window's filters use.
  ASSERT_TRUE(server_->Sql(db_, "SELECT indexname FROM pg_indexes WHERE tablename = 'measurements' ORDER BY 1", error,
                           &rows)) << error;
  for (const char* index : {"measurements_job", "measurements_purpose", "measurements_serial", "measurements_time",
                            "measurements_uid", "measurements_verdict"}) {
    EXPECT_NE(std::find(rows.begin(), rows.end(), index), rows.end()) << index;
  }
  server.reset();

  ASSERT_TRUE(server_->Sql(db_, "UPDATE history_schema SET version = 99", error)) << error;
  const FileStatus newer = HistoryServer::Connect(Address(), server);
  EXPECT_FALSE(newer.ok);
  EXPECT_TRUE(Has(newer.message, "written by a newer program (schema 99")) << newer.message;
  ASSERT_TRUE(server_->Sql(db_, "SELECT version FROM history_schema", error, &rows)) << error;
  EXPECT_EQ(rows, std::vector<std::string>{"99"});
}

// A wrong password, a port where no server listens and a host that does not
// exist: each is named with the host and the reason, and the gauge records
// on into its own file.
TEST_F(SharedHistory, RefusedConnectionsAreNamedAndRecordingGoesOn) {
  const struct {
    const char* what;
    std::string address;
    const char* password;  // PGPASSWORD, before the password file
    std::string reason;
  } cases[] = {
      {"wrong password", Address(), "not-the-password", "password authentication failed for user \"vqx\""},
      {"no server at the port", "postgresql://vqx@127.0.0.1:1/" + db_, nullptr, "Connection refused"},
      {"unknown host", "postgresql://vqx@no-such-host.invalid/" + db_, nullptr, "no-such-host.invalid"},
  };
  for (const auto& c : cases) {
    Gauge g("3001");
    if (c.password) ::setenv("PGPASSWORD", c.password, 1);
    const VqxOutput scan = RunVqx("scan --simulate --record" + g.Home() + " --history-db " + c.address, g.home);
    ::unsetenv("PGPASSWORD");
    EXPECT_EQ(scan.exitCode, 0) << c.what << scan.err;
    EXPECT_TRUE(Has(scan.out, ", recorded #1")) << c.what << scan.out;
    EXPECT_TRUE(Has(scan.err, "history offline: Cannot reach the shared history " + c.address)) << c.what << scan.err;
    EXPECT_TRUE(Has(scan.err, c.reason)) << c.what << scan.err;
    EXPECT_TRUE(Has(scan.err, c.address.find("127.0.0.1") != std::string::npos ? "\"127.0.0.1\"" : "no-such-host"))
        << c.what << scan.err;
    EXPECT_EQ(g.Unsent(), 1) << c.what;
  }
  EXPECT_EQ(ServerRecords().size(), 0u);  // the wrong password stored nothing
}

// The server gives the same records as a gauge's file for every filter of the
// history window and of vqx history, in the same order, also where the
// server's database sorts text by a language (there "-05:00" comes before
// "+01:00"; the times compare byte by byte as in the file).
TEST_F(SharedHistory, ServerAnswersAsTheGaugesFileDoes) {
  std::string error;
  db_ += "_icu";
  ASSERT_TRUE(server_->CreateDatabase(db_, error, "en-US")) << error;
  TempFolder home;
  std::unique_ptr<HistoryDb> file;
  ASSERT_TRUE(HistoryDb::Open(home.Path(), file).ok);
  std::unique_ptr<HistoryServer> server;
  const FileStatus connected = HistoryServer::Connect(Address(), server);
  ASSERT_TRUE(connected.ok) << connected.message;
  const char* jobs[] = {"K7", "k7", "12-345", ""};
  const char* verdicts[] = {"OK", "NOT OK", "NOT DECIDABLE"};
  const char* purposes[] = {"measurement", "series", "verification"};
  for (int i = 0; i < 24; ++i) {
    HistoryRecord r;
    r.time = "2026-12-" + std::to_string(10 + i / 8) + "T0" + std::to_string(i % 8) + ":00:00+01:00";
    r.serial = i % 3 ? "00042" : "00043";
    r.jobId = jobs[i % 4];
    if (!r.jobId.empty()) r.verdict = verdicts[i % 3];
    r.purpose = purposes[i % 3];
    r.depthMm = 0.5 + i / 1000.0;
    if (i % 5) r.widthMm = 1.4 - i / 3000.0;
    r.openDeg = i % 2 ? std::optional<double>(12.5) : std::nullopt;
    r.table = "0:0;14.2:-0.14";
    r.pixelPerInch = 3573.25;
    r.session = i % 3 == 2 ? "00042/a" : "";
    r.referenceDepthMm = i % 3 == 2 ? std::optional<double>(0.5) : std::nullopt;
    ASSERT_TRUE(file->Record(r).ok);
    ASSERT_TRUE(server->Record(r).ok);
  }
  for (const char* time : {"2026-12-11T09:30:00-05:00", "2026-12-11T09:30:00+01:00"}) {
    HistoryRecord r;
    r.time = time;
    r.jobId = "K7";
    r.depthMm = 0.6;
    ASSERT_TRUE(file->Record(r).ok);
    ASSERT_TRUE(server->Record(r).ok);
  }
  const HistoryFilter filters[] = {
      {},
      {.jobId = "K7"},
      {.since = "2026-12-11", .until = DayEnd("2026-12-11")},
      {.serial = "00043"},
      {.verdict = "NOT OK"},
      {.purpose = "verification"},
      {.jobId = "12-345", .serial = "00042", .verdict = "NOT DECIDABLE"},
  };
  for (std::size_t f = 0; f < std::size(filters); ++f) {
    std::vector<HistoryRecord> fromFile, fromServer;
    ASSERT_TRUE(file->Query(filters[f], fromFile).ok);
    ASSERT_TRUE(server->Query(filters[f], fromServer).ok);
    ASSERT_EQ(fromServer.size(), fromFile.size()) << f;
    EXPECT_GT(fromFile.size(), 0u) << f;
    for (std::size_t i = 0; i < fromFile.size(); ++i) {
      const HistoryRecord &a = fromFile[i], &b = fromServer[i];
      EXPECT_EQ(a.uid, b.uid) << f;
      EXPECT_EQ(a.time, b.time);
      EXPECT_EQ(a.verdict, b.verdict);
      EXPECT_EQ(a.depthMm, b.depthMm);
      EXPECT_EQ(a.widthMm, b.widthMm);
      EXPECT_EQ(a.openDeg, b.openDeg);
      EXPECT_EQ(a.pixelPerInch, b.pixelPerInch);
      EXPECT_EQ(a.table, b.table);
      EXPECT_EQ(a.referenceDepthMm, b.referenceDepthMm);
    }
    long long countFile = 0, countServer = 0;
    ASSERT_TRUE(file->Count(filters[f], countFile).ok);
    ASSERT_TRUE(server->Count(filters[f], countServer).ok);
    EXPECT_EQ(countServer, countFile) << f;
    HistoryValues valuesFile, valuesServer;
    ASSERT_TRUE(file->Values(filters[f], valuesFile).ok);
    ASSERT_TRUE(server->Values(filters[f], valuesServer).ok);
    for (int c = 0; c < 4; ++c) {
      ASSERT_EQ(valuesServer.of[c].size(), valuesFile.of[c].size()) << f << " " << c;
      for (std::size_t i = 0; i < valuesFile.of[c].size(); ++i) {
        EXPECT_EQ(valuesServer.of[c][i].value, valuesFile.of[c][i].value);
        EXPECT_EQ(valuesServer.of[c][i].time, valuesFile.of[c][i].time);
      }
    }
  }
  std::vector<HistoryRecord> page;
  ASSERT_TRUE(server->Query({}, page, 20, 10).ok);
  ASSERT_EQ(page.size(), 6u);
}

// The job catalogue is the shop's: added on one gauge, seen and judged
// against on another at its next look-up; while the server is away the
// gauge reads its copy and refuses to change it.
TEST_F(SharedHistory, JobCatalogueIsSharedWithACopyForOfflineLookUps) {
  Gauge a("4001"), b("4002");
  ASSERT_EQ(RunVqx("jobs add M1 --depth 0.50 --depth-tol 0.04 --width 1.0 --width-tol 0.05" + a.Home() + Db(), a.home)
                .exitCode, 0);
  EXPECT_FALSE(std::filesystem::exists(b.home / "VELDRAQXJOBS.INI"));
  const VqxOutput list = RunVqx("jobs list" + b.Home() + Db(), b.home);
  ASSERT_EQ(list.exitCode, 0) << list.err;
  EXPECT_TRUE(Has(list.out, "M1: depth 0.500 [0.460 .. 0.540] mm")) << list.out;
  const VqxOutput judged = RunVqx("scan --simulate --shape flat --depth 0.5 --width 1.0 --job M1 --record --json" +
                                      b.Home() + Db(), b.home);
  ASSERT_EQ(judged.exitCode, 0) << judged.err;
  EXPECT_EQ(nlohmann::json::parse(judged.out)["verdict"], "OK") << judged.out;
  // Changed on gauge b: gauge a judges with the change at its next look-up.
  ASSERT_EQ(RunVqx("jobs add M1 --depth 0.70 --depth-tol 0.04 --width 1.0 --width-tol 0.05" + b.Home() + Db(), b.home)
                .exitCode, 0);
  const VqxOutput rejudged = RunVqx("scan --simulate --shape flat --depth 0.5 --width 1.0 --job M1 --json" + a.Home() +
                                        Db(), a.home);
  EXPECT_EQ(nlohmann::json::parse(rejudged.out)["verdict"], "NOT OK") << rejudged.out;

  server_->Stop();
  const VqxOutput copy = RunVqx("jobs list" + a.Home() + Db(), a.home);
  EXPECT_EQ(copy.exitCode, 0);
  EXPECT_TRUE(Has(copy.out, "M1: depth 0.700 [0.660 .. 0.740] mm")) << copy.out;
  EXPECT_TRUE(Has(copy.err, "history offline")) << copy.err;
  const VqxOutput offlineJudged = RunVqx("scan --simulate --shape flat --depth 0.7 --width 1.0 --job M1 --json" +
                                             a.Home() + Db(), a.home);
  EXPECT_EQ(nlohmann::json::parse(offlineJudged.out)["verdict"], "OK") << offlineJudged.out;
  const std::string before = ReadBytes(a.home / "VELDRAQXJOBS.INI");
  const VqxOutput refused = RunVqx("jobs remove M1" + a.Home() + Db(), a.home);
  EXPECT_EQ(refused.exitCode, 3);
  EXPECT_TRUE(Has(refused.err, "changed only while its server can be reached")) << refused.err;
  EXPECT_EQ(ReadBytes(a.home / "VELDRAQXJOBS.INI"), before);
  std::string error;
  ASSERT_TRUE(server_->Start(error)) << error;
}

// A password belongs in ~/.pgpass or PGPASSWORD: an address with one is
// refused, from the command line and from the settings file, and the settings
// file is left as it is.
TEST(SharedHistoryAddress, PasswordInTheAddressIsRefused) {
  Gauge g("5001");
  const VqxOutput given = RunVqx("scan --simulate --record" + g.Home() + " --history-db postgresql://vqx:secret@db.shop/history", g.home);
  EXPECT_EQ(given.exitCode, 2);
  EXPECT_TRUE(Has(given.err, "--history-db: the address of the shared history holds a password")) << given.err;
  EXPECT_TRUE(Has(given.err, "~/.pgpass or PGPASSWORD")) << given.err;
  EXPECT_FALSE(Has(given.err, "secret")) << given.err;
  EXPECT_FALSE(std::filesystem::exists(g.home / "VELDRAQXHISTORY.sqlite"));

  for (const char* address : {"postgresql://vqx@db.shop/history?password=secret", "host=db.shop password=secret"}) {
    const std::string plain = ReadBytes(g.home / "VELDRAQX.INI");
    std::string ini = plain;
    ini.insert(ini.find("[VELDRAQX]\n") + 11, "HISTORYDB=" + std::string(address) + "\n");
    WriteBytes(g.home / "VELDRAQX.INI", ini);
    const VqxOutput set = RunVqx("history --sync" + g.Home(), g.home);
    EXPECT_EQ(set.exitCode, 2) << address;
    EXPECT_TRUE(Has(set.err, "key HISTORYDB: the address of the shared history holds a password")) << set.err;
    EXPECT_EQ(ReadBytes(g.home / "VELDRAQX.INI"), ini);
    WriteBytes(g.home / "VELDRAQX.INI", plain);
  }
  const VqxOutput garbled = RunVqx("history --sync" + g.Home() + " --history-db postgresql://[", g.home);
  EXPECT_EQ(garbled.exitCode, 2);
  EXPECT_TRUE(Has(garbled.err, "is no connection string")) << garbled.err;
}

}  // namespace
