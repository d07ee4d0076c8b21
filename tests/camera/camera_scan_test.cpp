// Scans through the V4L2 capture with the camera double (vqx-camera-double):
// every line of the camera code runs as with the gauge's USB camera.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/vqx_run.h"
#include "tests/temp_folder.h"

namespace {

// vqx under the double with `doubleOptions`, with a time limit.
VqxOutput RunWithCamera(const std::string& doubleOptions, const std::string& arguments, const TempFolder& folder) {
  return RunCommand(std::string(VQX_CAMERA_DOUBLE) + " " + doubleOptions + " -- " + VqxTimeLimit() + VQX_BINARY + " " +
                        arguments,
                    folder);
}

std::vector<std::string> Lines(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Whether `out` holds the result line of the double's default sample (a
// trapezoid 0.5 mm deep and 1.0 mm wide, classed flat) read within the
// verification tolerances.
testing::AssertionResult ReadsTheDefaultSample(const std::string& out) {
  const std::size_t at = out.find("camera scan: ");
  double depth = 0, width = 0;
  char shape[16] = {};
  if (at == std::string::npos ||
      std::sscanf(out.c_str() + at, "camera scan: %15[a-zA-Z], depth %lf mm, width %lf mm", shape, &depth, &width) != 3) {
    return testing::AssertionFailure() << "no result line in:\n" << out;
  }
  if (std::string(shape) != "flat" || std::fabs(depth - 0.5) > 0.01 || std::fabs(width - 1.0) > 0.02) {
    return testing::AssertionFailure() << "read " << shape << " " << depth << " x " << width << " mm";
  }
  return testing::AssertionSuccess();
}

// The message of the language file for a lost or missing camera.
constexpr const char* kNoCamera = "No video device found!";

struct Sample {
  const char* name;
  const char* options;  // the same for the double and vqx scan --simulate
};

const Sample kSamples[] = {
    {"trapezoid", "--shape trapezoid --depth 0.5 --width 1.0 --angle 15"},
    {"round", "--shape round --depth 0.8 --width 1.6 --radius 0.8"},
    // A rectangle 0.3 x 0.8 mm lies where the reading follows the noise (0.28 or 0.31 mm by seed).
    {"flat", "--shape flat --depth 0.5 --width 1.2"},
};

TEST(CameraScan, MeasuresWhatTheSimulatedGaugeMeasuresInBothFormats) {
  for (const Sample& sample : kSamples) {
    TempFolder folder;
    const VqxOutput simulated = RunVqx(std::string("scan --simulate --json ") + sample.options, folder);
    ASSERT_EQ(simulated.exitCode, 0) << simulated.err;
    const nlohmann::json truth = nlohmann::json::parse(simulated.out);
    ASSERT_EQ(truth["status"], "measured") << sample.name;
    for (const char* format : {"mjpeg", "yuyv"}) {
      SCOPED_TRACE(std::string(sample.name) + " " + format);
      const std::string log = (folder / (std::string(format) + ".log")).string();
      const VqxOutput camera = RunWithCamera(std::string(sample.options) + " --format " + format + " --log " + log,
                                             "scan --camera /dev/video0 --now --json", folder);
      ASSERT_EQ(camera.exitCode, 0) << camera.err;
      const nlohmann::json measured = nlohmann::json::parse(camera.out);
      EXPECT_EQ(measured["status"], "measured");
      EXPECT_EQ(measured["shapeName"], truth["shapeName"]);
      EXPECT_NEAR(measured["depthMm"].get<double>(), truth["depthMm"].get<double>(), 0.01);
      EXPECT_NEAR(measured["widthMm"].get<double>(), truth["widthMm"].get<double>(), 0.02);
      // The frames came in the format asked for, at the gauge's size.
      const std::string stream = std::string("streamon ") + (format == std::string("mjpeg") ? "MJPEG" : "YUYV") +
                                 " 1280x1024";
      const std::vector<std::string> lines = Lines(log);
      EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                              [&](const std::string& l) { return l.find(stream) != std::string::npos; }));
    }
  }
}

// The shutter steps 1 .. 14 of a steel scan (1/4 s .. 1/1000 s) in the
// camera's units of 100 microseconds, rounded.
const std::vector<int> kSeriesUnits = {2500, 1333, 667, 500, 333, 200, 167, 100, 83, 50, 40, 20, 13, 10};

TEST(CameraScan, TheKeyStartsASeriesAtTheShutterStepsInOrderEachReachingAFrame) {
  TempFolder folder;
  const std::string log = (folder / "camera.log").string();
  const VqxOutput run = RunWithCamera("--key-after-frames 6 --log " + log, "scan --camera /dev/video0 --wait 30",
                                      folder);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(ReadsTheDefaultSample(run.out));

  // From the key press on: the exposures set, and for each the exposures of
  // the frames the camera took before the next was set (the command sets no
  // other exposure after the series).
  const std::vector<std::string> lines = Lines(log);
  auto line = std::find_if(lines.begin(), lines.end(),
                           [](const std::string& l) { return l.find("key press") != std::string::npos; });
  ASSERT_NE(line, lines.end());
  std::vector<int> set;
  std::vector<std::vector<int>> framesAfter;
  for (; line != lines.end(); ++line) {
    int value = 0;
    if (std::sscanf(line->c_str(), "%*f set exposure_absolute %d", &value) == 1) {
      set.push_back(value);
      framesAfter.emplace_back();
    } else if (std::sscanf(line->c_str(), "%*f frame %*u exposure_absolute %d", &value) == 1 && !set.empty()) {
      framesAfter.back().push_back(value);
    }
  }
  // The key's frame sets the first step, then each of the 28 frames that
  // follow sets the step of the frame after it (every second one) or is
  // stored.
  std::vector<int> expected = {kSeriesUnits.front()};
  expected.insert(expected.end(), kSeriesUnits.begin(), kSeriesUnits.end());
  ASSERT_GE(set.size(), expected.size());
  EXPECT_EQ(std::vector<int>(set.begin(), set.begin() + expected.size()), expected);
  // The camera shows a new exposure one frame late; the series waits for it.
  for (std::size_t i = 2; i < expected.size(); ++i) {
    EXPECT_NE(std::find(framesAfter[i].begin(), framesAfter[i].end(), expected[i]), framesAfter[i].end())
        << "no frame at " << expected[i];
  }
}

struct Fault {
  const char* name;
  const char* doubleOptions;
  const char* scanOptions;
  int exitCode;
  std::vector<const char*> said;  // in the messages, in any order
};

TEST(CameraScan, CameraFaultsEndTheScanWithAClearMessageInsteadOfHanging) {
  const Fault faults[] = {
      {"only YUYV", "--format yuyv", "--now", 0, {}},
      {"only MJPEG", "--format mjpeg", "--now", 0, {}},
      {"no 1280 x 1024", "--sizes 800x600,640x512", "--now", 1,
       {"offers no 1280 x 1024 picture", "MJPG 800x600", "MJPG 640x512", "YUYV 800x600", "YUYV 640x512"}},
      {"no exposure control", "--no-exposure", "--now", 1,
       {"The camera control interfaces are missing", "no exposure time control", "the live picture runs"}},
      {"auto exposure only", "--auto-exposure-only", "--now", 1,
       {"The camera control interfaces are missing", "cannot be switched to manual exposure",
        "the live picture runs"}},
      {"no button, waiting for the key", "--no-button", "--wait 30", 1, {"no input device was found", "--now"}},
      {"no button, started at once", "--no-button", "--now", 0, {}},
      {"a key never pressed", "", "--wait 1", 1, {"key was not pressed within 1 seconds"}},
      {"a late frame", "--late-after-frames 12 --late-ms 1500", "--now", 0, {}},
      {"frames stop in the series", "--stall-after-frames 15", "--now", 1,
       {"stopped delivering frames during the scan"}},
      {"no frame at all", "--stall-after-frames 0", "--now", 1, {"delivered no picture within 5 seconds"}},
      {"no camera", "--sizes 1280x1024", "--now", 1, {"is no video capture device"}},
  };
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.name);
    TempFolder folder;
    const std::string device = std::string(fault.name) == "no camera" ? "/dev/video7" : "/dev/video0";
    const VqxOutput run =
        RunWithCamera(fault.doubleOptions, "scan --camera " + device + " " + fault.scanOptions, folder);
    EXPECT_EQ(run.exitCode, fault.exitCode) << run.err;
    for (const char* text : fault.said) EXPECT_NE(run.err.find(text), std::string::npos) << text << "\n" << run.err;
    if (fault.exitCode == 0) EXPECT_TRUE(ReadsTheDefaultSample(run.out));
  }
}

TEST(CameraScan, AnUnpluggedCameraEndsTheScanWithTheMessageAtEveryStep) {
  // Frame 1 is the first live picture; the series runs from frame 2 to
  // about 45 (three frames a step: the new exposure reaches the second).
  for (int frame = 1; frame <= 43; frame += 3) {
    SCOPED_TRACE("unplugged after frame " + std::to_string(frame));
    TempFolder folder;
    const VqxOutput run =
        RunWithCamera("--unplug-after-frames " + std::to_string(frame), "scan --camera /dev/video0 --now", folder);
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.err.find(kNoCamera), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("the camera was lost"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

TEST(CameraScan, OptionsThatDoNotFitACameraScanAreUsageErrors) {
  struct Case {
    const char* arguments;
    const char* said;
  };
  const Case cases[] = {
      {"scan", "a scan needs --simulate or --camera DEV"},
      {"scan --simulate --camera /dev/video0", "--simulate and --camera exclude each other"},
      {"scan --camera /dev/video0 --shape round", "--shape applies to --simulate only"},
      {"scan --camera /dev/video0 --seed 3", "--seed applies to --simulate only"},
      {"scan --simulate --now", "--now applies to --camera only"},
      {"scan --simulate --wait 5", "--wait applies to --camera only"},
      {"scan --camera /dev/video0 --wait 0", "--wait must lie above 0 and at most 3600 seconds"},
      {"cameras extra", "unexpected argument 'extra'"},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    const VqxOutput run = RunVqx(c.arguments, folder);
    EXPECT_EQ(run.exitCode, 2) << c.arguments;
    EXPECT_NE(run.err.find(c.said), std::string::npos) << c.arguments << "\n" << run.err;
  }
}

TEST(CamerasCommand, ListsTheDoubleAsATechnicianNeedsIt) {
  TempFolder folder;
  const VqxOutput text = RunWithCamera("", "cameras", folder);
  ASSERT_EQ(text.exitCode, 0) << text.err;
  for (const char* line : {"/dev/video0: \"Videology USB-C\" (uvcvideo)", "MJPG 1280 x 1024  15 fps",
                           "YUYV  640 x 512   15 fps", "exposure time (100 us): 1 .. 5000, step 1",
                           "gain: 0 .. 255, step 1", "button: /dev/input/event9", "usable as the gauge's camera"}) {
    EXPECT_NE(text.out.find(line), std::string::npos) << line << "\n" << text.out;
  }
  const VqxOutput json = RunWithCamera("--no-button --auto-exposure-only --format yuyv", "cameras --json", folder);
  ASSERT_EQ(json.exitCode, 0) << json.err;
  const nlohmann::json cameras = nlohmann::json::parse(json.out);
  ASSERT_EQ(cameras.size(), 1u);
  EXPECT_EQ(cameras[0]["card"], "Videology USB-C");
  EXPECT_EQ(cameras[0]["formats"].size(), 2u);
  EXPECT_EQ(cameras[0]["formats"][0]["format"], "YUYV");
  EXPECT_EQ(cameras[0]["formats"][0]["frames_per_second"][0], 15);
  EXPECT_EQ(cameras[0]["exposure_absolute"]["maximum"], 5000);
  EXPECT_EQ(cameras[0]["manual_exposure"], false);
  EXPECT_TRUE(cameras[0]["button_device"].is_null());
  EXPECT_NE(cameras[0]["verdict"].get<std::string>().find("cannot be switched to manual"), std::string::npos);
}

}  // namespace
