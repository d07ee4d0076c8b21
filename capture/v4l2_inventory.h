#pragma once

// What a technician setting up a gauge needs to know of the video devices:
// each capture node's card name, its own formats with their sizes and frame
// rates, the exposure and gain controls and whether the button's input
// device was found, read straight from the driver (not through the format
// conversion the capture uses).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "capture/capture_device.h"
#include "capture/v4l2_rules.h"

struct CameraFormat {
  std::string fourcc;       // "MJPG", "YUYV"
  std::string description;  // the driver's
  CaptureMode size;
  std::vector<double> framesPerSecond;
};

struct CameraInventory {
  std::string path;
  std::string card;
  std::string driver;
  std::vector<CameraFormat> formats;
  std::optional<ControlRange> exposure;  // absolute exposure, 100 microsecond units
  bool autoExposure = false;             // the camera has an exposure mode control
  bool manualExposure = false;           // ... and it can be set to manual
  std::optional<ControlRange> gain;
  bool hflip = false;
  bool vflip = false;
  std::string buttonDevice;  // empty when none was found
};

// The capture nodes of `folder` (only `onlyNode` when given), in node order.
std::vector<CameraInventory> ListCameras(const std::string& folder = "/dev", const std::string& onlyNode = {});

// Why the camera cannot take the gauge's pictures of `wanted` in a format the
// capture decodes (MJPEG, YUYV), naming the modes it offers; empty when it can.
std::string PictureSizeProblem(const CameraInventory& camera, CaptureMode wanted);

// Why exposure settings do nothing on this camera; empty when they work.
std::string ExposureProblem(const CameraInventory& camera);

// The modes a camera offers, as "MJPG 1280x1024, YUYV 640x512".
std::string OfferedModes(const CameraInventory& camera);

// The input event device of the camera's button ("/dev/input/eventN"): the
// UVC driver registers it below the video node's USB interface in sysfs.
// Empty when there is none.
std::string ButtonDevice(const std::string& videoPath);
