#pragma once

// What the camera double is told through its environment (the runner
// vqx-camera-double sets these; a test may set them itself):
//   VQX_CAMERA_DOUBLE=1                  the camera exists (without it the library does nothing)
//   VQX_DOUBLE_SAMPLE=kind,shape,material,depth,width,angle,radius   the sample under the gauge
//   VQX_DOUBLE_OPTICS=ppi,zfactor,top,trapez,seed                   the gauge's optics
//   VQX_DOUBLE_FORMAT=mjpeg|yuyv|both    the formats offered (both: MJPEG first, as UVC lists them)
//   VQX_DOUBLE_SIZES=1280x1024,640x512   the frame sizes offered in each format
//   VQX_DOUBLE_KEY_AFTER_FRAMES=N        the key goes down after N frames, up after the scan
//   VQX_DOUBLE_UNPLUG_AFTER_FRAMES=N     the camera is unplugged after N frames
//   VQX_DOUBLE_REPLUG_AFTER_MS=M         ... and plugged in again M ms later
//   VQX_DOUBLE_CONTROL=FILE              lines appended to FILE: unplug, plug, press, release
//   VQX_DOUBLE_LOG=FILE                  every control set and every frame with its settings
//   VQX_DOUBLE_NO_EXPOSURE=1             the camera has no exposure controls
//   VQX_DOUBLE_AUTO_ONLY=1               its auto exposure cannot be switched off
//   VQX_DOUBLE_NO_BUTTON=1               no input device for the button
//   VQX_DOUBLE_STALL_AFTER_FRAMES=N      no frame after the Nth
//   VQX_DOUBLE_LATE_AFTER_FRAMES=N, VQX_DOUBLE_LATE_MS=M   the frame after the Nth comes M ms late
//   VQX_DOUBLE_REPEAT_FRAMES=1           frames of unchanged settings repeat the last one (benchmarks:
//                                        the camera's own rendering stays out of the measurement)

#include <linux/videodev2.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "capture/simulated_optics.h"

struct DoubleConfig {
  bool enabled = false;
  SimulatedSample sample;
  GaugeOptics optics;
  std::vector<std::uint32_t> formats{V4L2_PIX_FMT_MJPEG, V4L2_PIX_FMT_YUYV};
  std::vector<std::pair<int, int>> sizes{{1280, 1024}, {640, 512}};
  long keyAfterFrames = -1;
  long unplugAfterFrames = -1;
  long replugAfterMs = -1;
  std::string controlFile;
  std::string log;
  bool exposureControl = true;
  bool autoExposureOnly = false;
  bool button = true;
  bool releaseAfterScan = true;
  long stallAfterFrames = -1;
  long lateAfterFrames = -1;
  int lateMs = 0;
  bool repeatFrames = false;
};

inline std::vector<std::string> SplitDoubleList(const std::string& text) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : text) {
    if (c == ',') {
      parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  parts.push_back(part);
  return parts;
}

inline DoubleConfig ReadDoubleConfig() {
  DoubleConfig config;
  const auto env = [](const char* name) -> std::string {
    const char* value = std::getenv(name);
    return value ? value : "";
  };
  const auto number = [&](const char* name, long fallback) {
    const std::string text = env(name);
    return text.empty() ? fallback : std::strtol(text.c_str(), nullptr, 10);
  };
  config.enabled = env("VQX_CAMERA_DOUBLE") == "1";
  if (const auto s = SplitDoubleList(env("VQX_DOUBLE_SAMPLE")); s.size() == 7) {
    config.sample.kind = s[0] == "flat" ? SampleKind::FlatReference : SampleKind::Channel;
    config.sample.shape = s[1] == "v"       ? synth::ChannelShape::V
                          : s[1] == "round" ? synth::ChannelShape::Round
                          : s[1] == "flat"  ? synth::ChannelShape::Flat
                                            : synth::ChannelShape::Trapezoid;
    config.sample.material = s[2] == "pertinax" ? synth::Material::Pertinax : synth::Material::Steel;
    config.sample.depthMm = std::strtod(s[3].c_str(), nullptr);
    config.sample.widthMm = std::strtod(s[4].c_str(), nullptr);
    config.sample.flankAngle = std::strtod(s[5].c_str(), nullptr);
    config.sample.bottomRadiusMm = std::strtod(s[6].c_str(), nullptr);
  }
  if (const auto o = SplitDoubleList(env("VQX_DOUBLE_OPTICS")); o.size() == 5) {
    config.optics = ScaledOptics(std::strtod(o[0].c_str(), nullptr), std::strtod(o[1].c_str(), nullptr),
                                 static_cast<int>(std::strtol(o[2].c_str(), nullptr, 10)),
                                 std::strtod(o[3].c_str(), nullptr),
                                 static_cast<std::uint32_t>(std::strtoul(o[4].c_str(), nullptr, 10)));
  }
  const std::string format = env("VQX_DOUBLE_FORMAT");
  if (format == "mjpeg") config.formats = {V4L2_PIX_FMT_MJPEG};
  if (format == "yuyv") config.formats = {V4L2_PIX_FMT_YUYV};
  if (const std::string sizes = env("VQX_DOUBLE_SIZES"); !sizes.empty()) {
    config.sizes.clear();
    for (const std::string& size : SplitDoubleList(sizes)) {
      int w = 0, h = 0;
      if (std::sscanf(size.c_str(), "%dx%d", &w, &h) == 2 && w > 0 && h > 0) config.sizes.push_back({w, h});
    }
  }
  config.keyAfterFrames = number("VQX_DOUBLE_KEY_AFTER_FRAMES", -1);
  config.unplugAfterFrames = number("VQX_DOUBLE_UNPLUG_AFTER_FRAMES", -1);
  config.replugAfterMs = number("VQX_DOUBLE_REPLUG_AFTER_MS", -1);
  config.controlFile = env("VQX_DOUBLE_CONTROL");
  config.log = env("VQX_DOUBLE_LOG");
  config.exposureControl = env("VQX_DOUBLE_NO_EXPOSURE") != "1";
  config.autoExposureOnly = env("VQX_DOUBLE_AUTO_ONLY") == "1";
  config.button = env("VQX_DOUBLE_NO_BUTTON") != "1";
  config.stallAfterFrames = number("VQX_DOUBLE_STALL_AFTER_FRAMES", -1);
  config.lateAfterFrames = number("VQX_DOUBLE_LATE_AFTER_FRAMES", -1);
  config.lateMs = static_cast<int>(number("VQX_DOUBLE_LATE_MS", 0));
  config.repeatFrames = env("VQX_DOUBLE_REPEAT_FRAMES") == "1";
  return config;
}
