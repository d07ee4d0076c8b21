#pragma once

// The measurement history of a home folder: one SQLite database,
// "VELDRAQXHISTORY.sqlite", with a record of every measurement (and of the
// captures of calibrations and verifications, marked by their purpose).
//
// Nothing is lost: the database runs in WAL mode with synchronous commits,
// so a record reported as written survives a kill or a power cut; another
// program holding it is waited for a few seconds, then named; a damaged
// database or one written by a newer program is named and never written
// to; a full disk is said.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_status.h"

inline constexpr std::string_view kHistoryFileName = "VELDRAQXHISTORY.sqlite";
// The schema this program writes; older ones are migrated on opening. The
// shared history on a PostgreSQL server (history/history_server.h) follows the
// same versions.
inline constexpr int kHistorySchemaVersion = 3;

struct HistoryRecord {
  long long id = 0;             // given by Record, by the database that holds it
  // Made where the record was measured ("NewRecordUid"), the same in the
  // gauge's file and on the shop's server: a record sent twice is kept once.
  std::string uid;
  std::string time;             // ISO 8601 with offset, "2026-12-11T16:57:03+01:00"
  std::string purpose = "measurement";  // "measurement", "series", "calibration", "verification"
  std::string serial;
  // The calibration the measurement was made with.
  std::string calibrationFile;
  std::string calibrationTime;  // the file's modification time, ISO 8601
  double pixelPerInch = 0;
  double zFactor = 0;
  std::string table;            // the linearisation table, "x:y" pairs separated by ";"
  std::string jobId;
  std::string material;
  double level = 0;
  double fibre = 0;
  // Results: numbers in mm and degrees (none where nothing was measured) and
  // the texts as shown, with their unit.
  std::optional<double> depthMm, widthMm, radiusMm, openDeg, alphaVDeg;
  std::string depthText, widthText, radiusText, openText, units;
  int shape = 0;
  int levelOK = 0;
  // With a job: the verdicts and the gauge's U (mm, k = 2).
  std::optional<std::string> verdict, depthVerdict, widthVerdict;
  std::optional<double> depthU, widthU;
  std::string image;            // the tool image kept for it, relative to the home folder
  // A capture of a calibration or verification: the captures of one
  // verification share `session`, and each carries the reference it was
  // measured against and the tolerance the gauge is verified for (mm).
  std::string session;
  std::optional<double> referenceDepthMm, referenceWidthMm;
  std::optional<double> toleranceDepthMm, toleranceWidthMm;
};

// The characteristics a record holds as numbers.
enum class Characteristic { Depth, Width, Radius, Opening };

// One value of a characteristic with its record's time and id.
struct HistoryValue {
  long long id = 0;
  std::string time;
  double value = 0;
};

struct HistoryValues {
  std::vector<HistoryValue> of[4];  // by Characteristic
  std::vector<HistoryValue>& operator[](Characteristic c) { return of[static_cast<int>(c)]; }
  const std::vector<HistoryValue>& operator[](Characteristic c) const { return of[static_cast<int>(c)]; }
};

struct HistoryFilter {
  std::optional<std::string> jobId;   // without regard to case
  std::optional<std::string> since;   // ISO 8601, inclusive
  std::optional<std::string> until;   // ISO 8601, inclusive
  std::optional<std::string> serial;
  std::optional<std::string> verdict;
  std::optional<std::string> purpose;
};

// Where a history is kept: the SQLite file of a home folder or a shop's
// PostgreSQL server. Both keep the same records and answer the same filters.
class HistoryStore {
public:
  virtual ~HistoryStore() = default;
  // One record, committed before it returns; its id (and, when empty, its uid) is set.
  virtual FileStatus Record(HistoryRecord& record) = 0;
  // The records the filter selects, oldest first; from the `offset`-th on and
  // at most `limit` of them (all for a negative limit).
  virtual FileStatus Query(const HistoryFilter& filter, std::vector<HistoryRecord>& records, long long offset = 0,
                           long long limit = -1) const = 0;
  // How many records the filter selects.
  virtual FileStatus Count(const HistoryFilter& filter, long long& count) const = 0;
  // The measured values of each characteristic of the selected records,
  // oldest first (records without a value are left out of that one), read
  // in one pass.
  virtual FileStatus Values(const HistoryFilter& filter, HistoryValues& values) const = 0;
  // The store as a user names it: the file, or the server's address.
  virtual std::string Name() const = 0;
};

// The history file of a home folder.
class HistoryDb final : public HistoryStore {
public:
  // Opens (and when `create`, creates) the history of `home`. Fails with the
  // file and the reason for a damaged file, a newer schema, a database
  // locked longer than `waitSeconds`, or a folder it cannot write in.
  static FileStatus Open(const std::filesystem::path& home, std::unique_ptr<HistoryDb>& db, bool create = true,
                         double waitSeconds = 5.0);
  ~HistoryDb();
  HistoryDb(const HistoryDb&) = delete;
  HistoryDb& operator=(const HistoryDb&) = delete;

  FileStatus Record(HistoryRecord& record) override;
  // A record that waits to be sent to the shop's server.
  FileStatus RecordUnsent(HistoryRecord& record);
  FileStatus Query(const HistoryFilter& filter, std::vector<HistoryRecord>& records, long long offset = 0,
                   long long limit = -1) const override;
  FileStatus Count(const HistoryFilter& filter, long long& count) const override;
  FileStatus Values(const HistoryFilter& filter, HistoryValues& values) const override;
  std::string Name() const override;
  const std::filesystem::path& File() const { return file_; }

  // The first `limit` records waiting to be sent, in the order they were recorded.
  FileStatus Unsent(std::vector<HistoryRecord>& records, long long limit) const;
  FileStatus CountUnsent(long long& count) const;
  // Marks the records of these ids as sent, all in one commit.
  FileStatus MarkSent(const std::vector<long long>& ids);

private:
  HistoryDb(struct sqlite3* db, std::filesystem::path file) : db_(db), file_(std::move(file)) {}
  FileStatus Failure(const std::string& what) const;
  FileStatus Insert(HistoryRecord& record, bool unsent);

  struct sqlite3* db_;
  std::filesystem::path file_;
};

// The bounds of a filter for a whole day "YYYY-MM-DD": its first moment, and
// a text after every time of that day whatever its offset. Other texts are
// taken as they stand.
std::string DayStart(const std::string& date);
std::string DayEnd(const std::string& date);

// A new record uid: 128 random bits from the system in the form of a UUID
// (version 4), "0b6f1c2e-8d1a-4f7e-9a41-5e2c0d3b7f60".
std::string NewRecordUid();

// The present moment in ISO 8601 with the local offset.
std::string NowIso8601();
// A file's modification time in ISO 8601 with the local offset; empty when it has none.
std::string FileTimeIso8601(const std::filesystem::path& file);
