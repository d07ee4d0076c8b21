/*
 * Runs one headless scan on a V4L2 device given by its path. It checks the device and its picture
 * size, then builds the event loop, backend, capture, host and preview in that order, each later
 * object taking the earlier ones. The preview gets the material's scan start and threshold, and a
 * refresh from the stored image calibration. The scan then passes up to three PumpUntil waits on
 * VideoStatus: the live picture, the gauge's key unless options.now is set, and the end of the
 * series. A timeout or a lost camera at any wait becomes the message in `error` and a false
 * result.
 */
#include "cli/camera_scan.h"

#include "cli/scan_host.h"

#include <chrono>
#include <filesystem>

#include "capture/v4l2_camera.h"
#include "capture/v4l2_inventory.h"
#include "capture/video_capture.h"
#include "imaging/scan_sequence.h"
#include "platform/event_loop.h"

namespace {

using Clock = std::chrono::steady_clock;

// Counts the live frames and notes when the last one came.
class CameraHost final : public HeadlessScanHost {
public:
  using HeadlessScanHost::HeadlessScanHost;

  void PreviewImage(const Bitmap&) override {
    ++frames;
    lastFrame = Clock::now();
  }

  long frames = 0;
  // Set at construction. PumpUntil uses the later of this and its own start, so a frame older than
  // the wait never shortens it.
  Clock::time_point lastFrame = Clock::now();
};

enum class Wait { Done, TimedOut, Lost };

// Runs events until `done` holds, the camera is lost, or `limit` passes
// without a frame (`anyEvent`: without `done` at all).
template <typename Done>
Wait PumpUntil(EventLoop& loop, const TFrmPreview& preview, const CameraHost& host, Done done,
               std::chrono::milliseconds limit, bool framesCount) {
  const Clock::time_point start = Clock::now();
  while (!done()) {
    // Checked before the time limit, so a camera that vanished reports Lost even when time is also
    // up.
    if (preview.camera.empty()) return Wait::Lost;
    // With framesCount each frame restarts the limit. A limit of 5 s with frames 3 s and 7 s after
    // the start times out only past 12 s with no further frame.
    const Clock::time_point since = framesCount ? std::max(start, host.lastFrame) : start;
    if (Clock::now() - since > limit) return Wait::TimedOut;
    // Sleeps up to 20 ms only when nothing was pending, so an idle wait does not spin.
    if (loop.ProcessPendingEvents() == 0) loop.WaitForEvents(std::chrono::milliseconds(20));
  }
  return Wait::Done;
}

std::chrono::milliseconds Millis(double seconds) {
  return std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
}

}  // namespace

bool RunCameraScan(MeasurementSetup& setup, const CameraScanOptions& options, const LanguageStore& language,
                   SimulatedScan& scan, std::string& error, const std::function<void(int)>& progress,
                   const std::function<void(const std::string&)>& message) {
  // "/dev/video0" gives folder "/dev" and name "video0"; only the first device listed for them is
  // used.
  const std::filesystem::path node(options.device);
  const std::string folder = node.parent_path().string();
  const std::string name = node.filename().string();
  const std::vector<CameraInventory> found = ListCameras(folder, name);
  if (found.empty()) {
    error = options.device + " is no video capture device (vqx cameras lists them)";
    return false;
  }
  const CameraInventory& camera = found.front();
  if (const std::string problem = PictureSizeProblem(camera, {TFrmPreview::kWidth, TFrmPreview::kHeight});
      !problem.empty()) {
    error = problem;
    return false;
  }

  QueuedEventLoop loop;
  V4l2Backend backend({TFrmPreview::kWidth, TFrmPreview::kHeight}, folder, name);
  VideoCapture capture(loop, {&backend});
  CameraHost host(setup, scan, progress, message);
  TFrmPreview preview(loop, capture, host, setup.state, language);
  const MaterialSettings& material = SettingsOf(setup.material);
  preview.brstart = material.scanStart;
  preview.GKTH = material.threshold;

  const TImgCalibration& cal = setup.state.ImgCalibration;
  // An empty camera after Refresh means the device was not taken as the gauge's camera, so the
  // error names the card it reports instead.
  preview.Refresh(cal.Shutter - 3, cal.Gain, cal.Mirror, cal.Flip);
  if (preview.camera.empty()) {
    error = options.device + " is \"" + camera.card + "\", not the gauge's camera (Videology USB-C)";
    return false;
  }
  preview.WaitKeyRelease(1000);
  preview.VideoStatus = 1;
  const auto live = [&] { return preview.VideoStatus == 2; };
  switch (PumpUntil(loop, preview, host, live, Millis(options.pictureSeconds), false)) {
    case Wait::Done: break;
    case Wait::Lost: error = "the camera was lost before its first picture"; return false;
    case Wait::TimedOut:
      error = "the camera delivered no picture within " + std::to_string(static_cast<int>(options.pictureSeconds)) +
              " seconds";
      return false;
  }
  // Without its controls the camera shows its live picture, but a series
  // needs the exposure steps.
  if (preview.DriverStatus < 2) {
    const std::string problem = ExposureProblem(camera);
    error = (problem.empty() ? options.device + ": the camera's controls cannot be reached" : problem) +
            ": the live picture runs, but a scan needs the exposure steps";
    return false;
  }
  if (options.now) {
    preview.StartCapture(preview.brstart, TFrmPreview::kScanFrames, preview.GKTH);
  } else {
    if (capture.COMFilter() == nullptr) {
      error = "no input device was found for the gauge's key beside " + options.device + " (start with --now)";
      return false;
    }
    const auto pressed = [&] { return preview.VideoStatus >= 5; };
    // Frames do not extend this wait: the whole of waitSeconds runs from the call.
    switch (PumpUntil(loop, preview, host, pressed, Millis(options.waitSeconds), false)) {
      case Wait::Done: break;
      case Wait::Lost: error = "the camera was lost while waiting for the gauge's key"; return false;
      case Wait::TimedOut:
        error = "the gauge's key was not pressed within " + std::to_string(static_cast<int>(options.waitSeconds)) +
                " seconds";
        return false;
    }
  }
  // Done once the host reports a capture and VideoStatus is back at 4 or less. Each frame restarts
  // pictureSeconds, so a long series fails only when frames stop.
  const auto finished = [&] { return host.captured && preview.VideoStatus <= 4; };
  switch (PumpUntil(loop, preview, host, finished, Millis(options.pictureSeconds), true)) {
    case Wait::Done: return true;
    case Wait::Lost: error = "the camera was lost during the scan"; return false;
    case Wait::TimedOut:
      error = "the camera stopped delivering frames during the scan (no frame for " +
              std::to_string(static_cast<int>(options.pictureSeconds)) + " seconds)";
      return false;
  }
  return false;
}
