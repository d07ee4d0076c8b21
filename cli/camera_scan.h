#pragma once

// A whole scan with the gauge's camera through the V4L2 capture, headless:
// the camera window's sequence as the program runs it (live picture, the
// gauge's key or an immediate start, the 28 frames of the series,
// combination, analysis). Every wait has a time limit.

#include <functional>
#include <string>

#include "cli/measurement_setup.h"
#include "cli/simulated_scan.h"
#include "platform/language.h"

struct CameraScanOptions {
  std::string device;        // "/dev/video0"
  bool now = false;          // start the series at once instead of waiting for the key
  double waitSeconds = 60;   // for the key
  double pictureSeconds = 5; // for the first live frame and between frames of the series
};

// False with a message when the scan does not complete.
bool RunCameraScan(MeasurementSetup& setup, const CameraScanOptions& options, const LanguageStore& language,
                   SimulatedScan& scan, std::string& error, const std::function<void(int)>& progress = {},
                   const std::function<void(const std::string&)>& message = {});
