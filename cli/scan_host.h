#pragma once

// The main window as a headless scan needs it: keeps the result of the scan
// in a SimulatedScan and passes progress and camera messages on. What a
// particular scan does with live frames or after the result is its own.

#include <functional>
#include <string>

#include "cli/measurement_setup.h"
#include "cli/simulated_scan.h"
#include "imaging/measurement.h"
#include "imaging/scan_sequence.h"

class HeadlessScanHost : public PreviewHost {
public:
  HeadlessScanHost(MeasurementSetup& setup, SimulatedScan& scan, const std::function<void(int)>& progress,
                   const std::function<void(const std::string&)>& message)
      : setup_(setup), scan_(scan), progress_(progress), message_(message) {}

  void PreviewImage(const Bitmap&) override {}
  void Capture(const Bitmap& image, int count) override {
    scan_.outcome = CaptureResult(setup_.state, images_, image, count, setup_.material, setup_.options);
    scan_.image = images_.iBild;
    scan_.picture = images_.rBild;
    scan_.frames = count;
    captured = true;
    Captured();
  }
  void ResetAnalyseImg() override {}
  void ClearResults() override {}
  void SetKeyIndicator(bool) override {}
  void SetProgress(int percent) override {
    if (progress_) progress_(percent);
  }
  Bitmap& BrightnessImage() override { return brightness_; }
  void ShowMessage(const std::string& text) override {
    if (message_) message_(text);
  }

  bool captured = false;

protected:
  // Called once the result is kept.
  virtual void Captured() {}

private:
  MeasurementSetup& setup_;
  SimulatedScan& scan_;
  const std::function<void(int)>& progress_;
  const std::function<void(const std::string&)>& message_;
  MeasurementImages images_;
  Bitmap brightness_;
};
