/*
 * Drives the calibration window. InitCalRef reads the station setup into references and controls,
 * FindMaxPos checks the surface, and Capture feeds captures into CalcPPI, which averages COUNTH of
 * them into PixelPerInch and ZFaktor, or into the linearity page. Saves and table writes go
 * through Write, which joins a step opened by BeginStep until CommitStep, or writes a transaction
 * of its own. setupStatus_ is shared: once refused, Capture and ClearGraphbtnClick stop rereading
 * the setup file and Refusal blocks every write until InitCalRef reads a good one.
 */
#include "station/calibration_station.h"

#include <cmath>
#include <system_error>
#include <utility>

#include "history/measurement_record.h"
#include "measure/calibration_file.h"
#include "measure/mymath.h"
#include "measure/numbers.h"
#include "measure/units.h"
#include "station/profile_writes.h"

// ShutterCombo indexes this list, so the order must match the camera's shutter steps; index 10 is
// kCalibrationShutter.
const std::array<const char*, 19> kShutterTexts = {
    "    1/2 second", "    1/4 second", "    2/15 second", "    1/15 second", "    1/20 second",
    "    1/30 second", "    1/50 second", "    1/60",        "    1/100",       "    1/120",
    "    1/200",       "    1/250",       "    1/500",       "    1/750",       "    1/1000",
    "    1/2000",      "    1/3000",      "    1/4000",      "    1/5000"};

const std::array<const char*, 3> kBrandTexts = {"SANTIR", "HOLMAR", "VELDRA"};

namespace {

// The profile section that holds SERIAL and BRAND.
constexpr const char* kMainSection = "VELDRAQX";

// E.g. CountText(2, 3) gives "2/3".
std::string CountText(int count, int of) { return std::to_string(count) + "/" + std::to_string(of); }

}  // namespace

CalibrationStation::CalibrationStation(MeasureState& state, StationPictures& pictures, StationPanel& panel,
                                       std::filesystem::path home, std::filesystem::path fileInUse)
    : state_(state), pictures_(pictures), panel_(panel), home_(std::move(home)), fileInUse_(std::move(fileInUse)) {}

std::filesystem::path CalibrationStation::CurrentDeviceFile() { return DeviceFile(home_, GetSerial()); }

FileStatus CalibrationStation::InitCalRef(int brand) {
  StationSetup setup;
  // InitCalRef reads the setup file even after a refusal, so it is the only call here that can
  // clear one.
  setupStatus_ = ReadStationSetup(StationFile(home_), setup);
  if (!setupStatus_.ok) {
    panel_.PlayMySound(StationSound::FAIL);
    panel_.ShowMessage(setupStatus_.message);
  }
  // After a failed read, setup keeps its defaults and those fill the controls.
  setup_ = setup;
  calRef_.CALTOP = setup.CALTOP;
  controls.TopRefLabel = std::to_string(setup.CALTOP);
  calRef_.CALB = setup.CALB;
  controls.BRRefLabel = std::to_string(setup.CALB);
  // Setup lengths are in thousandths of a millimetre: CALD 300 gives 0.300.
  calRef_.CALD = setup.CALD / 1000.0;
  controls.CalHEdit = FormatFixed(calRef_.CALD, 3);
  calRef_.CALW = setup.CALW / 1000.0;
  controls.CALWEdit = FormatFixed(calRef_.CALW, 3);
  // The number of captures CalcPPI averages; ResetAverage drops any partial average.
  messCountH_ = setup.COUNTH;
  ResetAverage();
  controls.BrandGrp = brand;
  controls.ShutterCombo = kCalibrationShutter;
  controls.GainEdit = kCalibrationGain;
  controls.Mirror = false;
  controls.Flip = false;
  for (int i = 1; i <= 5; ++i) {
    verRef_[i - 1] = setup.D[i - 1] / 1000.0;
    controls.VeryGrid[0][i] = FormatFixed(verRef_[i - 1], 3);
    controls.VeryGrid[1][i].clear();
  }
  panel_.SetShutterSpeed(kCalibrationShutter, kCalibrationGain, false, false);
  return setupStatus_;
}

std::string CalibrationStation::GetSerial() {
  // The round trip through SerialNumber and SerialText rewrites SNEdit in normal form, so the
  // shown text and the saved file name agree.
  controls.SNEdit = SerialText(SerialNumber(controls.SNEdit));
  return controls.SNEdit;
}

void CalibrationStation::NextSNbtnClick() { controls.SNEdit = NextSerial(controls.SNEdit); }

void CalibrationStation::ShutterComboChange() {
  panel_.SetShutterSpeed(controls.ShutterCombo, controls.GainEdit, controls.Flip, controls.Mirror);
  state_.ImgCalibration.Shutter = controls.ShutterCombo;
}

void CalibrationStation::GainEditChange() {
  panel_.SetGain(controls.GainEdit);
  state_.ImgCalibration.Gain = controls.GainEdit;
}

void CalibrationStation::RefreshbtnClick() {
  panel_.Refresh(controls.ShutterCombo, controls.GainEdit, controls.Flip, controls.Mirror);
  controls.BRTolShape = Indicator::White;
  controls.DimShape = Indicator::White;
  TImgCalibration& cal = state_.ImgCalibration;
  // All factors 1 and no table, so the next captures are measured unscaled; ending the history
  // session makes the next recorded capture open a new one.
  cal.CalVer = 1;
  cal.DFaktor = cal.WFaktor = cal.PWFaktor = cal.WVFaktor = cal.DVFaktor = 1;
  cal.top = calRef_.CALTOP;
  ClearLUTInMemory(cal);
  if (history_) history_->EndSession();
}

void CalibrationStation::MaxBtnClick(const Bitmap& bmpcap) {
  FindMaxPos(bmpcap);
  ResetAverage();
  ClearLUTInMemory(state_.ImgCalibration);
  ClearResults();
}

void CalibrationStation::FindMaxPos(const Bitmap& bmpcap) {
  pictures_.ImgBrightness = bmpcap;
  TImgCalibration& cal = state_.ImgCalibration;
  const SurfaceReference found = MeasureSurfaceReference(pictures_.ImgBrightness, cal.m, cal.c);
  cal.top = found.top;
  state_.SampleRep.ImgBr = found.top;
  controls.SampleTop = std::to_string(found.top);
  controls.BRLabel = controls.BRLabel2 = std::to_string(found.brightness);
  state_.SampleRep.ActBr = found.brightness;
  state_.SampleRep.Angle = found.angle;
  controls.HorizLabel = FormatFixed(found.angle, 1) + "\u00b0";
  controls.BRTolShape = SurfaceInTolerance(calRef_, found) ? Indicator::Green : Indicator::Red;
  controls.DimShape = Indicator::White;
}

void CalibrationStation::Capture(const Bitmap& abmp, CalibratePage page) {
  // Kept even when the capture is refused; it becomes ImgChannel only after a complete average.
  calImg_ = abmp;
  // The setup file is read again at every capture (the width level); a
  // capture never counts against references from a refused file.
  StationSetup setup;
  // With a refused setup nothing reaches CalcPPI or AddGraph, so no capture is counted or
  // recorded.
  if (setupStatus_.ok) setupStatus_ = ReadStationSetup(StationFile(home_), setup);
  if (!setupStatus_.ok) {
    controls.DimShape = Indicator::Red;
    panel_.PlayMySound(StationSound::FAIL);
    panel_.ShowMessage(setupStatus_.message);
    return;
  }
  setup_ = setup;
  const TChannel& channel = state_.MyChannel;
  if (page == CalibratePage::Calibrate) {
    const std::pair<TRealPoint, TRealPoint> ends = [&] {
      // LEVEL picks the end pair: 0 plt/prt, 1 pl10/pr10, 3 pl50/pr50, and 2 or any other value
      // pl20/pr20.
      switch (setup.LEVEL) {
        case 0:
          return std::pair{channel.plt, channel.prt};
        case 1:
          return std::pair{channel.pl10, channel.pr10};
        case 3:
          return std::pair{channel.pl50, channel.pr50};
        default:
          return std::pair{channel.pl20, channel.pr20};
      }
    }();
    CalcPPI(PTRAbstand(ends.first, ends.second, 1), channel.depth);
  } else if (page == CalibratePage::Verify) {
    // The linearity page always uses the pl20/pr20 pair whatever LEVEL says; a Report page capture
    // does nothing.
    AddGraph(PTRAbstand(channel.pl20, channel.pr20, 1), channel.depth);
  }
}

void CalibrationStation::CalcPPI(double dx, double depth) {
  double W = 0;
  GetValue(controls.CALWEdit, W);
  // When the edit yields 0, the setup's fallback, given in thousandths, is used instead; the same
  // holds for D below.
  if (W == 0) W = setup_.FallbackCALW * 0.001;
  double D = 0;
  GetValue(controls.CalHEdit, D);
  if (D == 0) D = setup_.FallbackCALD * 0.001;
  const TImgCalibration& measuredWith = state_.ImgCalibration;
  // Recorded with the calibration in memory before any new scale is derived; non-positive
  // measurements are recorded as absent.
  RecordCapture(depth > 0 ? PixelsInMm(measuredWith, GetDepth(state_, depth, 1)) : std::nullopt,
                dx > 0 ? PixelsInMm(measuredWith, dx) : std::nullopt, D, W, kCalibrationDepthTolerance,
                kCalibrationWidthTolerance);

  ++countH_;
  controls.CountHLabel = CountText(countH_, messCountH_);
  hdx_ += dx;
  hdy_ += depth;
  // Until the COUNTH-th capture only pixel sums grow: with COUNTH 3 the label reads 1/3, 2/3, then
  // 3/3 and the scale is derived.
  if (countH_ != messCountH_) {
    panel_.PlayMySound(StationSound::OK);
    controls.DimShape = Indicator::White;
    return;
  }
  const double w = hdx_ / messCountH_;
  const double d = hdy_ / messCountH_;
  // The average is reset before the checks, so a rejected set must be captured again in full.
  ResetAverage();

  // A capture without a channel, or references that are not lengths, give no
  // scale: the calibration in memory stays as it was.
  if (!(w > 0)) return RejectCapture("no channel width");
  if (!(d > 0)) return RejectCapture("no channel depth");
  if (!(W > 0)) return RejectCapture("no reference width");
  if (!(D > 0)) return RejectCapture("no reference depth");

  TImgCalibration& cal = state_.ImgCalibration;
  TImgCalReport& sample = state_.SampleRep;
  // Copies so the whole scale can be restored if the derived factors are unusable.
  const TImgCalibration keptCalibration = cal;
  const TImgCalReport keptSample = sample;
  const TCalRef keptReference = calRef_;
  cal.ZFaktor = 1;
  calRef_.CALW = W;
  // E.g. a mean width of 120 px over a reference of 0.400 mm gives 25.4 * 120 / 0.4 = 7620.
  cal.PixelPerInch = 25.4 * w / W;
  sample.width = ValUnits(state_, w);
  calRef_.CALD = D;
  sample.depth = ValUnits(state_, d);
  // E.g. reference 0.300 and measured 0.250 give ZFaktor 1.2; a measured depth of 0 makes it
  // infinite and triggers the restore below.
  cal.ZFaktor = D / sample.depth;
  if (!std::isfinite(cal.PixelPerInch) || cal.PixelPerInch == 0 || !std::isfinite(cal.ZFaktor)) {
    cal = keptCalibration;
    sample = keptSample;
    calRef_ = keptReference;
    return RejectCapture("no scale");
  }
  controls.BWidth = StrUnits(state_, w);
  controls.PPIRes = std::to_string(Round(cal.PixelPerInch));
  controls.BHeight = StrUnits(state_, GetDepth(state_, d, 1));
  // Recomputed through GetDepth with the state that now holds the new ZFaktor, replacing the depth
  // stored above.
  sample.depth = ValUnits(state_, GetDepth(state_, d, 1));
  controls.ZFactorRes = FormatFixed(cal.ZFaktor, 3);
  pictures_.ImgChannel = calImg_;

  // A green DimShape here, together with a green BRTolShape, is what CreatePDFbtnClick requires.
  if (DimensionsInTolerance(calRef_, sample.width, sample.depth)) {
    controls.DimShape = Indicator::Green;
    panel_.PlayMySound(StationSound::tada);
  } else {
    controls.DimShape = Indicator::Red;
    panel_.PlayMySound(StationSound::FAIL);
  }
}

void CalibrationStation::RecordCaptures(const std::string& historyServer) {
  // A later call replaces the history object, destroying the earlier one.
  history_ = std::make_unique<CaptureHistory>(HistoryPlace(home_, historyServer), "calibration");
}

void CalibrationStation::RecordCapture(std::optional<double> depth, std::optional<double> width,
                                       std::optional<double> referenceDepth, std::optional<double> referenceWidth,
                                       std::optional<double> toleranceDepth, std::optional<double> toleranceWidth) {
  if (!history_) return;
  // Normalised for the record without writing SNEdit back, unlike GetSerial.
  const std::string serial = SerialText(SerialNumber(controls.SNEdit));
  // The first recorded capture after RefreshbtnClick ended the session opens a new one under the
  // current serial.
  if (!history_->InSession()) history_->BeginSession(serial);
  HistoryRecord record = CalibrationRecord(state_, fileInUse_);
  record.serial = serial;
  record.depthMm = depth;
  record.widthMm = width;
  record.referenceDepthMm = referenceDepth;
  record.referenceWidthMm = referenceWidth;
  record.toleranceDepthMm = toleranceDepth;
  record.toleranceWidthMm = toleranceWidth;
  history_->Record(record, panel_);
}

void CalibrationStation::RejectCapture(const std::string& reason) {
  // E.g. "3/3 no channel width".
  controls.CountHLabel += " " + reason;
  controls.DimShape = Indicator::Red;
  panel_.PlayMySound(StationSound::FAIL);
}

std::vector<ProfileEntry> CalibrationStation::SerialAndBrandEntries(const std::string& serial) const {
  // The brand is stored as its index into kBrandTexts, not as text.
  return {{kMainSection, "SERIAL", serial}, {kMainSection, "BRAND", std::to_string(controls.BrandGrp)}};
}

bool CalibrationStation::SavebtnClick() {
  if (const FileStatus refused = Refusal(); !refused.ok) {
    panel_.PlayMySound(StationSound::FAIL);
    panel_.ShowMessage("The calibration was not saved: " + refused.message);
    return false;
  }
  TImgCalibration& cal = state_.ImgCalibration;
  cal.CalVer = 1;
  cal.Shutter = controls.ShutterCombo;
  cal.Gain = controls.GainEdit;
  cal.Mirror = controls.Mirror;
  cal.Flip = controls.Flip;

  const std::string serial = GetSerial();
  std::error_code error;
  std::filesystem::create_directories(DeviceFolder(home_), error);
  const std::filesystem::path device = DeviceFile(home_, serial);
  // A missing device file is written without asking; a failing exists check counts as missing.
  const bool overwrite = !std::filesystem::exists(device, error) ||
                         panel_.AskYesNo("Calibration File exists!", "File exists - save anyway?");
  // The file in use and the device file change together or not at all.
  const FileStatus written = Write([&](FileTransaction& step) {
    std::vector<ProfileEntry> inUse = CalEntries(state_);
    // When the overwrite is declined, only the file in use gets the calibration, without serial
    // and brand, and the device file is left alone.
    if (!overwrite) return UpdateProfile(step, fileInUse_, inUse);
    const std::vector<ProfileEntry> serialAndBrand = SerialAndBrandEntries(serial);
    inUse.insert(inUse.end(), serialAndBrand.begin(), serialAndBrand.end());
    std::vector<ProfileEntry> deviceEntries = serialAndBrand;
    const std::vector<ProfileEntry> calibration = CalEntries(state_);
    deviceEntries.insert(deviceEntries.end(), calibration.begin(), calibration.end());
    FileStatus status = UpdateProfile(step, fileInUse_, inUse);
    return status.ok ? UpdateProfile(step, device, deviceEntries) : status;
  });
  if (!written.ok) {
    panel_.PlayMySound(StationSound::FAIL);
    panel_.ShowMessage("The calibration was not saved: " + written.message);
    return false;
  }
  panel_.PlayMySound(StationSound::OK);
  return true;
}

FileStatus CalibrationStation::Refusal() {
  // A refused setup file takes precedence, so its message is shown rather than the serial check's.
  FileStatus refused = setupStatus_.ok ? CheckSerial(controls.SNEdit, "The serial number") : setupStatus_;
  // A refusal inside an open step ends it: nothing of the step is written.
  if (!refused.ok && stepOpen_) {
    // openStep_ is dropped without Commit; stepFailure_ then answers every later Write and
    // CommitStep of this step.
    openStep_.reset();
    stepFailure_ = refused;
  }
  return refused;
}

FileStatus CalibrationStation::Write(const std::function<FileStatus(FileTransaction&)>& fill) {
  if (!stepOpen_) return WriteStationStep(home_, kStationWriter, fill);
  // After a failure the step stays open, but each later write returns the first failure without
  // calling fill.
  if (!openStep_) return stepFailure_;
  FileStatus filled = fill(*openStep_);
  if (!filled.ok) {
    openStep_.reset();
    stepFailure_ = filled;
  }
  return filled;
}

FileStatus CalibrationStation::BeginStep() {
  stepOpen_ = true;
  // stepOpen_ is set even if Begin fails, so later writes return that failure instead of writing
  // on their own.
  stepFailure_ = FileTransaction::Begin(home_, kStationWriter, openStep_);
  return stepFailure_;
}

FileStatus CalibrationStation::CommitStep() {
  // Cleared first, so the station writes outside steps again whatever the outcome.
  stepOpen_ = false;
  if (!openStep_) return stepFailure_;
  const FileStatus committed = openStep_->Commit();
  openStep_.reset();
  // The table as the files hold it now.
  ShowRefusal(LoadLUT(state_, fileInUse_));
  return committed;
}

void CalibrationStation::LoadIni(const std::filesystem::path& file) {
  const FileStatus loaded = LoadCal(state_, file);
  ShowRefusal(loaded);
  // Gain and shutter follow memory whether or not the load succeeded.
  controls.GainEdit = state_.ImgCalibration.Gain;
  controls.ShutterCombo = state_.ImgCalibration.Shutter;
  // The serial belongs to the calibration loaded, as for the main window.
  if (loaded.ok) controls.SNEdit = state_.SNEditText;
}

void CalibrationStation::NewbtnClick(int brand) {
  InitCalRef(brand);
  // InitCalRef leaves the table in memory; a new calibration starts without one.
  ClearLUTInMemory(state_.ImgCalibration);
}

void CalibrationStation::DeletebtnClick() {
  const FileStatus loaded = LoadCal(state_, fileInUse_);
  ShowRefusal(loaded);
  if (loaded.ok) controls.SNEdit = state_.SNEditText;
}

void CalibrationStation::ShowRefusal(const FileStatus& loaded) {
  if (loaded.ok) return;
  panel_.PlayMySound(StationSound::FAIL);
  panel_.ShowMessage(loaded.message);
}

bool CalibrationStation::CreatePDFbtnClick() {
  // RefreshbtnClick turns both white, so each calibration needs its own surface check and complete
  // average.
  if (controls.BRTolShape != Indicator::Green || controls.DimShape != Indicator::Green) {
    panel_.ShowMessage("Calibration out of Tolerance or incomplete!");
    return false;
  }
  // The certificate follows only after both files are written.
  if (!SavebtnClick()) return false;
  return panel_.CreatePDF(kCalibrationCertificate);
}

void CalibrationStation::ResetAverage() {
  countH_ = 0;
  hdx_ = 0;
  hdy_ = 0;
}

void CalibrationStation::ClearResults() {
  controls.BHeight.clear();
  controls.BWidth.clear();
  controls.PPIRes.clear();
  controls.ZFactorRes.clear();
}
