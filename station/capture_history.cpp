/*
 * Stamps each capture record with a purpose and the current session text, then writes it to the
 * history database in the place's home folder. When a server is named, the record is stored as
 * unsent instead of written directly. A failed write is shown once per unbroken run of failures.
 */
#include "station/capture_history.h"

#include <unistd.h>

#include <cmath>
#include <memory>
#include <utility>

std::optional<double> PixelsInMm(const TImgCalibration& calibration, double pixels) {
  const double mm = pixels * 25.4 / calibration.PixelPerInch;
  // The negated test also rejects a NaN scale. For example, 100 pixels at 254 pixels per inch give
  // 10 mm.
  if (!(calibration.PixelPerInch > 0) || !std::isfinite(mm)) return std::nullopt;
  return mm;
}

CaptureHistory::CaptureHistory(HistoryPlace place, std::string purpose)
    : place_(std::move(place)), purpose_(std::move(purpose)) {}

void CaptureHistory::BeginSession(const std::string& serial) {
  static int sessions = 0;  // several sessions of one process in one second
  // The counter is shared by every instance in the process, so two sessions begun in the same
  // second still get different texts.
  session_ = serial + "/" + NowIso8601() + "/" + std::to_string(::getpid()) + "." + std::to_string(++sessions);
}

void CaptureHistory::Record(HistoryRecord& record, StationPanel& panel) {
  record.purpose = purpose_;
  record.session = session_;
  std::unique_ptr<HistoryDb> db;
  FileStatus written = HistoryDb::Open(place_.home, db);
  if (written.ok) written = place_.server.empty() ? db->Record(record) : db->RecordUnsent(record);
  // Only a successful write clears the flag, so a failure after a success is shown again.
  if (written.ok) {
    failureShown_ = false;
  } else if (!failureShown_) {
    failureShown_ = true;
    panel.ShowMessage("The " + purpose_ + " goes on without its history: " + written.message);
  }
}
