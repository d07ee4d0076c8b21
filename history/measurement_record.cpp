/*
 * Builds history records from the measure state and its results, and stores them with an optional
 * tool image. CalibrationRecord fills the time, serial, calibration and channel fields, and
 * MeasurementRecord starts from it and adds the results, their texts and the judgement's verdicts.
 * RecordMeasurement opens the home folder's database, prunes and saves the image under History/,
 * then hands the record to RecordInHistory, removing the image again when the record could not be
 * written.
 */
#include "history/measurement_record.h"

#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <system_error>

#include "imaging/tool_image.h"
#include "platform/profile_file.h"

namespace {

// Infinite and NaN results become empty optionals, so the record holds no such number.
std::optional<double> Value(double v) { return std::isfinite(v) ? std::optional<double>(v) : std::nullopt; }

// Without a precision, to_chars writes the shortest text that reads back as the same double, e.g.
// 0.1 as "0.1"; only a failed conversion gives "nan".
std::string Shortest(double value) {
  char text[32];
  const auto [end, error] = std::to_chars(text, text + sizeof text, value);
  return error == std::errc() ? std::string(text, end) : std::string("nan");
}

// Six x:y pairs joined by ';', e.g. "0:0;1.5:2;…", read from the first six entries of LUTX and
// LUTY.
std::string Table(const TImgCalibration& cal) {
  std::string table;
  for (int i = 0; i < 6; ++i) {
    if (i) table += ";";
    table += Shortest(cal.LUTX[i]) + ":" + Shortest(cal.LUTY[i]);
  }
  return table;
}

// Removes the kept images older than `days` (all of them for 0).
void RemoveOldImages(const std::filesystem::path& folder, int days) {
  std::error_code error;
  // With days = 0 the limit is now, so every kept image goes; errors land in `error` and a file
  // that cannot be read or removed simply stays.
  const auto limit = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24) * days;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    // Only regular files with the exact extension ".CRY" are touched; the comparison is
    // case-sensitive.
    if (entry.is_regular_file(error) && entry.path().extension() == ".CRY" && entry.last_write_time(error) < limit) {
      std::filesystem::remove(entry.path(), error);
    }
  }
}

}  // namespace

HistoryRecord CalibrationRecord(const MeasureState& state, const std::filesystem::path& calibrationFile) {
  HistoryRecord r;
  r.time = NowIso8601();
  r.serial = state.SNEditText;
  // An empty path is kept empty rather than turned into the current folder.
  r.calibrationFile = calibrationFile.empty() ? "" : std::filesystem::absolute(calibrationFile).string();
  r.calibrationTime = FileTimeIso8601(calibrationFile);
  const TImgCalibration& cal = state.ImgCalibration;
  r.pixelPerInch = cal.PixelPerInch;
  r.zFactor = cal.ZFaktor;
  r.table = Table(cal);
  r.level = state.Level;
  r.fibre = state.Fiber;
  r.levelOK = state.MyChannel.levelOK;
  return r;
}

HistoryRecord MeasurementRecord(const MeasureState& state, Material material, const ResultNumbers& numbers,
                                const ResultTexts& t, const std::string& units, int shapeFound,
                                const std::optional<Judgement>& judgement,
                                const std::filesystem::path& calibrationFile) {
  // The measurement shares the calibration record's time, serial and calibration fields.
  HistoryRecord r = CalibrationRecord(state, calibrationFile);
  // Without a judgement, the job, verdicts and uncertainties keep their defaults.
  r.jobId = judgement ? judgement->jobId : "";
  r.material = SettingsOf(material).name;
  r.depthMm = Value(numbers.depthMm);
  r.widthMm = Value(numbers.widthMm);
  r.radiusMm = Value(numbers.radiusMm);
  r.openDeg = Value(numbers.openDeg);
  r.alphaVDeg = Value(numbers.alphaVDeg);
  r.depthText = t.depth;
  r.widthText = t.width;
  r.radiusText = t.radius;
  r.openText = t.open;
  r.units = units;
  r.shape = shapeFound;
  if (const auto& j = judgement) {
    r.verdict = std::string(VerdictText(j->overall));
    r.depthVerdict = std::string(VerdictText(j->depth));
    r.widthVerdict = std::string(VerdictText(j->width));
    r.depthU = j->depthU;
    r.widthU = j->widthU;
  }
  return r;
}

FileStatus RecordMeasurement(const HistoryPlace& place, HistoryRecord& record, const Bitmap* toolImage,
                             const std::filesystem::path& calibrationFile, SyncOutcome* sync,
                             HistorySender* sender) {
  const std::filesystem::path& home = place.home;
  std::unique_ptr<HistoryDb> db;
  if (FileStatus opened = HistoryDb::Open(home, db); !opened.ok) return opened;
  // The retention comes from the calibration file; without one it is kDefaultHistoryDays.
  const int days = calibrationFile.empty() ? kDefaultHistoryDays
                                           : ReadProfileInt("VELDRAQX", "HISTORYDAYS", kDefaultHistoryDays, calibrationFile);
  // No image is kept for days <= 0, so RemoveOldImages is never called with 0 here.
  if (toolImage && days > 0) {
    const std::filesystem::path folder = home / "History";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    RemoveOldImages(folder, days);
    // The time up to its seconds with ':' turned into '-', so "12:34:56" becomes "12-34-56" and
    // the name is a valid file name on every platform.
    std::string stamp = record.time.substr(0, 19);
    for (char& c : stamp) c = (c == ':') ? '-' : c;
    // The counter grows over the process's life and the pid separates processes, so two records in
    // one second never share a name.
    static int kept = 0;  // several measurements of one process in one second
    const std::string name = stamp + "_" + std::to_string(::getpid()) + "_" + std::to_string(++kept) + ".CRY";
    // A failed save returns before anything is recorded.
    if (FileStatus saved = SaveBmpAsPNG(*toolImage, folder / name); !saved.ok) return saved;
    // Stored relative to home, which the cleanup below joins back.
    record.image = "History/" + name;
  }
  // RecordInHistory fails only when the local write failed; a failed send still counts as
  // recorded.
  const FileStatus recorded = RecordInHistory(*db, place.server, record, sync, sender);
  if (!recorded.ok && !record.image.empty()) {
    // No image without its record.
    std::error_code error;
    std::filesystem::remove(home / record.image, error);
    record.image.clear();
  }
  return recorded;
}
