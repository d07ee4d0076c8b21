#pragma once

// The verification window's logic: captures of a target channel judged
// against its width and depth, the verification factors derived once per
// calibration file, statistics and correction slopes over up to 30 stored
// captures, and the verification report. The window copies its edits into
// `controls` before a call and shows `controls` afterwards.

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/bitmap.h"
#include "platform/file_status.h"
#include "measure/records.h"
#include "station/capture_history.h"
#include "station/station_panel.h"
#include "station/station_pictures.h"

// Captures kept for the statistics; later captures are judged only.
constexpr int kStoredCaptures = 30;
// Items of the level group "Level"; item i sets Level to -i.
extern const std::array<const char*, 5> kLevelItems;

struct VerificationControls {
  // Edited by the user.
  std::string CALWEdit;  // target width, mm
  std::string CALDEdit;  // target depth, mm
  int Levelgrp = 0;
  // Shown.
  std::string BWidth = "...";
  std::string BDepth = "...";
  Indicator DepthShape = Indicator::White;
  bool VerifyPDF = false;  // the report button is enabled
  std::string CountLabel;
  std::vector<std::string> DListBx;
  std::vector<std::string> WListBx;
  std::string SLDepth;  // statistics "mean:deviation", or the depth slope
  std::string SLWidth;
};

class VerificationStation {
public:
  // `fileInUse` is the settings file holding the calibration in use.
  VerificationStation(MeasureState& state, StationPictures& pictures, StationPanel& panel,
                      std::filesystem::path fileInUse);

  VerificationControls controls;

  // The settings file in use changes when another device file is chosen.
  void SetFileInUse(std::filesystem::path file) { fileInUse_ = std::move(file); }
  // From now on every stored capture is recorded in the history of `place`
  // as a "verification": the stored captures of one target, from the first
  // after a reset, share a session (a new target starts a new one).
  void RecordCapturesIn(const HistoryPlace& place);
  int hwc() const { return hwc_; }
  const std::array<double, kStoredCaptures + 1>& hl() const { return hl_; }
  const std::array<double, kStoredCaptures + 1>& wl() const { return wl_; }

  // Display reset and the targets of section "MORKELTARGET" (3.000 / 0.520
  // when missing); the stored captures stay. A stored target outside its
  // plausible range is shown as it is, with a message.
  FileStatus FormActivate();
  // The live view with the camera settings of the calibration in use.
  void RefreshbtnClick();
  // Level := minus the index of the selected level item. The verdict of the
  // last capture is withdrawn: it never stands for the capture to come.
  // False when there is no live picture to capture from (`livePicture`);
  // the window then says so and starts nothing.
  bool CapturebtnClick(bool livePicture);
  // The user changed a target edit: a pass judged against other targets is
  // withdrawn (indicator white, report button disabled).
  void TargetsEdited();
  // Indicator white and the report button disabled until the next capture
  // is judged.
  void WithdrawVerdict();
  // True while the verdict shown is a pass judged against the targets in
  // the edits and the calibration in memory.
  bool PassStands() const;
  // Judges the capture analysed into state.MyChannel (`rBild` its result picture).
  void SetValues(const Bitmap& rBild);
  void DrawStat();
  void CalcSlppebtnClick();
  void DrawSlopes();
  // Statistics cleared, slopes 1 (also in the file in use).
  void RESETSlopeClick();
  // Targets into the file in use, the report, and the slopes when the slope
  // panel is shown. Only while the pass stands (targets and calibration as
  // judged); otherwise the pass is withdrawn, said, and false returned. False
  // also when a step failed.
  bool VerifyPDFClick(bool slopePanelVisible);

private:
  // Failure when the targets (mm) are no channel the gauge can measure.
  FileStatus TargetStatus(double width, double depth) const;
  bool DeriveFactor(const char* key, double target, double value, double& factor);
  // The stored capture (its depth d and width w in pixels as the station
  // computes them) against the targets D and W (mm).
  void RecordCapture(double d, double w, double D, double W);

  MeasureState& state_;
  StationPictures& pictures_;
  StationPanel& panel_;
  std::filesystem::path fileInUse_;

  std::array<double, kStoredCaptures + 1> hl_{};
  std::array<double, kStoredCaptures + 1> wl_{};
  int hwc_ = 0;
  // False after a slope calculation that gave no number; such a slope is not written.
  bool depthSlopeValid_ = true;
  bool widthSlopeValid_ = true;
  std::string refusedTargets_;  // the message last shown for the targets
  // What the last pass was judged against: the target edits and the
  // calibration in memory.
  std::string passWidth_;
  std::string passDepth_;
  TImgCalibration passCalibration_;
  std::unique_ptr<CaptureHistory> history_;
  double sessionDepth_ = 0;  // the targets of the session in the history
  double sessionWidth_ = 0;
};
