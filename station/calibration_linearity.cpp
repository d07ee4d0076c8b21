// The linearity page of the calibration window: reference depths measured
// one after another, the linearisation table built from them.

#include <algorithm>
#include <cmath>
#include <system_error>

#include "measure/calibration_file.h"
#include "measure/numbers.h"
#include "measure/units.h"
#include "station/calibration_station.h"
#include "station/profile_writes.h"
#include "station/tolerance.h"

namespace {

// AddGraph ignores captures after the fourth: n indexes verRef_ and grid columns 1 to 4.
constexpr int kLinearityPoints = 4;
constexpr double kLinearityTolerance = 0.015;  // mm
constexpr double kChartEnd = 0.8;              // mm, where the axes end for the usual references

}  // namespace

double CalibrationStation::ChartEnd() const {
  double end = kChartEnd;
  // Each finite reference is rounded up to the next tenth of a millimetre: 0.93 gives ceil(9.3 -
  // 1e-9) / 10 = 1.0, while 0.9 stays 0.9 because the tiny offset absorbs the rounding noise in
  // 9.0.
  for (int i = 0; i < 5; ++i) {
    if (std::isfinite(verRef_[i])) end = std::max(end, std::ceil(verRef_[i] * 10 - 1e-9) / 10);
  }
  return end;
}

void CalibrationStation::AddGraph(double /*dx*/, double depth) {
  const double a = GetDepth(state_, depth, state_.ImgCalibration.DFaktor);
  const double v = ValUnits(state_, a);
  const std::string s = StrUnits(state_, a);
  const int n = static_cast<int>(chart_.channel.size());
  if (n >= kLinearityPoints) return;
  // The capture is recorded before the tolerance check, so one declined at the question is still
  // in the history; a non-positive depth is recorded as absent.
  RecordCapture(depth > 0 ? PixelsInMm(state_.ImgCalibration, a) : std::nullopt, std::nullopt, verRef_[n],
                std::nullopt, kLinearityTolerance, std::nullopt);
  // Measured minus reference: e.g. reference 0.300 measured as 0.312 gives 0.012, judged by
  // WithinTolerance against 0.015.
  const double delta = v - verRef_[n];
  if (WithinTolerance(delta, kLinearityTolerance)) {
    panel_.PlayMySound(StationSound::OK);
  } else {
    panel_.PlayMySound(StationSound::FAIL);
    const std::string question = "Out of Tolerance " + s + "\r\nDELTA:" + std::string(18, ' ') +
                                 FormatFixedWidth(delta, 3, 5) + "\r\n" + "trotzdem \u00fcbernehmen?";
    // Declining leaves grid and chart unchanged, so the next capture is measured against the same
    // reference again.
    if (!panel_.AskYesNo(question, "")) return;
  }
  // Column n + 1 because column 0 holds the row titles; the chart then grows by one, moving the
  // next capture to the next reference.
  controls.VeryGrid[1][n + 1] = s;
  chart_.channel.push_back({verRef_[n], v});
  chart_.channelDiff.push_back({static_cast<double>(n + 1), delta});
}

void CalibrationStation::ClearGraphbtnClick() {
  chart_.channel.clear();
  chart_.channelDiff.clear();
  // A refused setup file is named at the next capture or save; the grid
  // then shows the references of the defaults.
  StationSetup setup;
  if (setupStatus_.ok) setupStatus_ = ReadStationSetup(StationFile(home_), setup);
  // Only four references are refilled here; the fifth, set by InitCalRef, keeps its value and
  // still counts in ChartEnd.
  for (int i = 1; i <= 4; ++i) {
    verRef_[i - 1] = setup.D[i - 1] / 1000.0;
    controls.VeryGrid[0][i] = FormatFixed(verRef_[i - 1], 3);
    controls.VeryGrid[1][i].clear();
  }
  controls.VeryGrid[0][0] = "REF";
  controls.VeryGrid[1][0] = "Depth";
}

void CalibrationStation::VRefreshbtnClick() {
  panel_.Refresh(controls.ShutterCombo, controls.GainEdit, controls.Flip, controls.Mirror);
}

FileStatus CalibrationStation::SaveVerybtnClick() {
  // A refused setup file or invalid serial stops the write before any folder is made; unlike
  // WriteTables, nothing is shown here.
  if (FileStatus refused = Refusal(); !refused.ok) {
    refused.message = "The linearity file was not written: " + refused.message;
    return refused;
  }
  const std::string serial = GetSerial();
  const std::filesystem::path file = LinearityFile(home_, serial);
  std::error_code ignored;
  // Its error is ignored; only the status of the write below is returned.
  std::filesystem::create_directories(DeviceFolder(home_), ignored);
  FileStatus written = Write([&](FileTransaction& step) {
    step.Replace(file, LinearityFileText(controls.VeryGrid), true);
    return FileStatus::Success();
  });
  if (!written.ok) written.message = "The linearity file " + QuotedPath(file) + " was not written: " + written.message;
  return written;
}

std::string CalibrationStation::TableFiles() {
  std::string files = QuotedPath(fileInUse_);
  // The device file is named only when the serial names one.
  if (CheckSerial(controls.SNEdit, "").ok) files += " and " + QuotedPath(CurrentDeviceFile());
  return files;
}

FileStatus CalibrationStation::WriteTables(const std::vector<ProfileEntry>& entries) {
  if (FileStatus refused = Refusal(); !refused.ok) {
    panel_.PlayMySound(StationSound::FAIL);
    panel_.ShowMessage("The linearisation table was not written to " + TableFiles() + ": " + refused.message);
    return refused;
  }
  std::error_code ignored;
  std::filesystem::create_directories(DeviceFolder(home_), ignored);
  const FileStatus written = Write([&](FileTransaction& step) {
    // The device file is written only after the file in use was; otherwise the first failure is
    // what Write returns.
    FileStatus status = UpdateProfile(step, fileInUse_, entries);
    return status.ok ? UpdateProfile(step, CurrentDeviceFile(), entries) : status;
  });
  // Inside an open step the files change at its commit, which reloads then.
  if (!stepOpen_) ShowRefusal(LoadLUT(state_, fileInUse_));
  panel_.PlayMySound(written.ok ? StationSound::OK : StationSound::FAIL);
  if (!written.ok) {
    panel_.ShowMessage("The linearisation table was not written to " + TableFiles() + ": " + written.message);
  }
  return written;
}

void CalibrationStation::ClearLUTBtnClick() {
  if (!panel_.AskYesNo("Delete LUT from INI file?", "")) return;
  // The table is cleared in memory first; the cleared entries then go to both files.
  ClearLUTInMemory(state_.ImgCalibration);
  WriteTables(ClearedLUTEntries());
}

bool CalibrationStation::SaveLUTbtnClick() {
  // The grid's measured depths and the reference depth CALD make the table in memory that is then
  // written.
  GetLUT(state_, controls.VeryGrid, calRef_.CALD);
  return WriteTables(LUTEntries(state_.ImgCalibration)).ok;
}

void CalibrationStation::LoadLUTbtnClick() {
  const FileStatus loaded = LoadLUT(state_, fileInUse_);
  if (loaded.ok) panel_.PlayMySound(StationSound::OK);
  ShowRefusal(loaded);
}


