/*
 * Lists the video capture nodes of a folder and reads, straight from the V4L2 driver, each node's
 * card and driver names, every pixel format with its frame sizes and frame rates, and the
 * exposure, gain and flip controls. It also finds the node's button input device in sysfs.
 * ListCameras fills one CameraInventory per node with the helpers in the anonymous namespace.
 * OfferedModes, PictureSizeProblem and ExposureProblem then turn a finished inventory into text:
 * an empty string means no problem, otherwise a sentence that names the node and its card.
 */
#include "capture/v4l2_inventory.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Repeats the call while a signal interrupts it (EINTR), so only real driver failures come back as
// negative results.
int Ioctl(int fd, unsigned long request, void* argument) {
  int result = 0;
  do {
    result = ::ioctl(fd, request, argument);
  } while (result < 0 && errno == EINTR);
  return result;
}

// Driver name fields fill their whole array and may then have no terminating NUL, so strnlen stops
// at `size`.
std::string Text(const std::uint8_t* bytes, std::size_t size) {
  return std::string(reinterpret_cast<const char*>(bytes), strnlen(reinterpret_cast<const char*>(bytes), size));
}

// The lowest byte becomes the first character. Trailing spaces are trimmed, so a three-letter code
// yields a three-character string.
std::string FourCc(std::uint32_t code) {
  std::string text;
  for (int i = 0; i < 4; ++i) text += static_cast<char>((code >> (8 * i)) & 0xFF);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::optional<ControlRange> Range(int fd, std::uint32_t id) {
  v4l2_queryctrl query{};
  query.id = id;
  // A disabled control counts as absent, the same as one the driver does not know.
  if (Ioctl(fd, VIDIOC_QUERYCTRL, &query) < 0 || (query.flags & V4L2_CTRL_FLAG_DISABLED)) return std::nullopt;
  return ControlRange{query.minimum, query.maximum, query.step};
}

// Frame rates come from frame intervals: rate = denominator / numerator, so an interval of 1/30 s
// gives 30.0. Intervals with a zero numerator are skipped, which avoids a division by zero.
std::vector<double> Rates(int fd, std::uint32_t format, CaptureMode size) {
  std::vector<double> rates;
  v4l2_frmivalenum interval{};
  interval.pixel_format = format;
  interval.width = static_cast<std::uint32_t>(size.width);
  interval.height = static_cast<std::uint32_t>(size.height);
  while (Ioctl(fd, VIDIOC_ENUM_FRAMEINTERVALS, &interval) == 0) {
    if (interval.type == V4L2_FRMIVAL_TYPE_DISCRETE) {
      if (interval.discrete.numerator > 0) {
        rates.push_back(static_cast<double>(interval.discrete.denominator) / interval.discrete.numerator);
      }
    } else if (interval.stepwise.min.numerator > 0) {
      // A range: its fastest rate.
      rates.push_back(static_cast<double>(interval.stepwise.min.denominator) / interval.stepwise.min.numerator);
      // A stepwise or continuous range is reported once. The driver returns it only at index 0, so
      // enumeration stops here.
      break;
    }
    ++interval.index;
  }
  return rates;
}

// Skips the five characters of "video". ListCameras admits only names longer than that.
int NodeNumber(const std::string& name) { return std::atoi(name.c_str() + 5); }

bool Decoded(const std::string& fourcc) { return fourcc == "MJPG" || fourcc == "YUYV"; }

}  // namespace

std::string ButtonDevice(const std::string& videoPath) {
  const fs::path inputs = fs::path("/sys/class/video4linux") / fs::path(videoPath).filename() / "device/input";
  std::error_code error;
  for (const auto& input : fs::directory_iterator(inputs, error)) {
    for (const auto& entry : fs::directory_iterator(input.path(), error)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("event", 0) == 0) return "/dev/input/" + name;
    }
  }
  return {};
}

std::vector<CameraInventory> ListCameras(const std::string& folder, const std::string& onlyNode) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    if (!onlyNode.empty() && name != onlyNode) continue;
    if (name.rfind("video", 0) == 0 && name.size() > 5) names.push_back(name);
  }
  // Sorts by node number rather than by text, so video2 comes before video10.
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return NodeNumber(a) < NodeNumber(b); });
  std::vector<CameraInventory> cameras;
  for (const std::string& name : names) {
    CameraInventory camera;
    camera.path = (fs::path(folder) / name).string();
    // O_NONBLOCK keeps open and the queries from waiting on a busy device.
    const int fd = ::open(camera.path.c_str(), O_RDWR | O_NONBLOCK);
    if (fd < 0) continue;
    v4l2_capability capability{};
    if (Ioctl(fd, VIDIOC_QUERYCAP, &capability) < 0) {
      ::close(fd);
      continue;
    }
    // When V4L2_CAP_DEVICE_CAPS is set, device_caps describes this node alone. Otherwise
    // `capabilities` has to serve.
    const std::uint32_t caps = (capability.capabilities & V4L2_CAP_DEVICE_CAPS) ? capability.device_caps
                                                                                : capability.capabilities;
    // Nodes without video capture are skipped, like nodes that fail to open or to answer the
    // query.
    if (!(caps & V4L2_CAP_VIDEO_CAPTURE)) {
      ::close(fd);
      continue;
    }
    camera.card = Text(capability.card, sizeof capability.card);
    camera.driver = Text(capability.driver, sizeof capability.driver);
    v4l2_fmtdesc format{};
    format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    // Each format and frame size becomes its own CameraFormat entry. A format with three discrete
    // sizes adds three entries.
    while (Ioctl(fd, VIDIOC_ENUM_FMT, &format) == 0) {
      v4l2_frmsizeenum size{};
      size.pixel_format = format.pixelformat;
      while (Ioctl(fd, VIDIOC_ENUM_FRAMESIZES, &size) == 0) {
        CaptureMode mode{};
        if (size.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
          mode = {static_cast<int>(size.discrete.width), static_cast<int>(size.discrete.height)};
        } else {
          // A stepwise size range is recorded only at its largest size.
          mode = {static_cast<int>(size.stepwise.max_width), static_cast<int>(size.stepwise.max_height)};
        }
        camera.formats.push_back({FourCc(format.pixelformat), Text(format.description, sizeof format.description),
                                  mode, Rates(fd, format.pixelformat, mode)});
        if (size.type != V4L2_FRMSIZE_TYPE_DISCRETE) break;
        ++size.index;
      }
      ++format.index;
    }
    camera.exposure = Range(fd, V4L2_CID_EXPOSURE_ABSOLUTE);
    // An exposure mode control counts as automatic exposure. Manual exposure is then possible only
    // if the menu has an entry at V4L2_EXPOSURE_MANUAL.
    camera.autoExposure = Range(fd, V4L2_CID_EXPOSURE_AUTO).has_value();
    if (camera.autoExposure) {
      v4l2_querymenu manual{};
      manual.id = V4L2_CID_EXPOSURE_AUTO;
      manual.index = V4L2_EXPOSURE_MANUAL;
      camera.manualExposure = Ioctl(fd, VIDIOC_QUERYMENU, &manual) == 0;
    }
    camera.gain = Range(fd, V4L2_CID_GAIN);
    camera.hflip = Range(fd, V4L2_CID_HFLIP).has_value();
    camera.vflip = Range(fd, V4L2_CID_VFLIP).has_value();
    ::close(fd);
    // Reads sysfs rather than the device, so it runs after the descriptor is closed.
    camera.buttonDevice = ButtonDevice(camera.path);
    cameras.push_back(std::move(camera));
  }
  return cameras;
}

std::string OfferedModes(const CameraInventory& camera) {
  std::string text;
  for (const CameraFormat& format : camera.formats) {
    if (!text.empty()) text += ", ";
    text += format.fourcc + " " + std::to_string(format.size.width) + "x" + std::to_string(format.size.height);
  }
  // A camera with no formats gives "no picture format", never an empty string.
  return text.empty() ? "no picture format" : text;
}

std::string PictureSizeProblem(const CameraInventory& camera, CaptureMode wanted) {
  // Only MJPG and YUYV entries count, and they need the exact width and height. A larger or
  // stepwise-maximum size does not match.
  const bool offered = std::any_of(camera.formats.begin(), camera.formats.end(), [&](const CameraFormat& f) {
    return Decoded(f.fourcc) && f.size.width == wanted.width && f.size.height == wanted.height;
  });
  if (offered) return {};
  return camera.path + " (" + camera.card + ") offers no " + std::to_string(wanted.width) + " x " +
         std::to_string(wanted.height) + " picture in MJPEG or YUYV; it offers " + OfferedModes(camera);
}

// A missing exposure time control is reported before the automatic-only case. An empty result
// means both checks passed.
std::string ExposureProblem(const CameraInventory& camera) {
  if (!camera.exposure) return camera.path + " (" + camera.card + ") has no exposure time control";
  if (camera.autoExposure && !camera.manualExposure) {
    return camera.path + " (" + camera.card + ") exposes automatically and cannot be switched to manual exposure";
  }
  return {};
}
