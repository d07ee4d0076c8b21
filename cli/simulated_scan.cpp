/*
 * Runs one whole scan of a simulated sample without a window. A queued event loop, a simulated
 * gauge, a video capture fed by it, a host and a preview window are built in turn, then the
 * preview is driven through its video states by pumping the loop. The host keeps the result
 * through HeadlessScanHost and, once the result is kept, posts the key release to the gauge. The
 * seed overload only turns the seed into optics derived from the calibration and hands on to the
 * optics overload.
 */
#include "cli/simulated_scan.h"

#include "cli/scan_host.h"

#include "imaging/scan_sequence.h"
#include "capture/simulated_gauge.h"
#include "capture/video_capture.h"
#include "platform/event_loop.h"

namespace {

// Lets go of the key once the result is there, as an operator would.
class ScanHost final : public HeadlessScanHost {
public:
  ScanHost(MeasurementSetup& setup, SimulatedGauge& gauge, EventLoop& loop, SimulatedScan& scan,
           const std::function<void(int)>& progress, const std::function<void(const std::string&)>& message)
      : HeadlessScanHost(setup, scan, progress, message), gauge_(gauge), loop_(loop) {}

private:
  void Captured() override {
    // Posting defers the release until the loop next processes events, so the gauge sees it after
    // Capture has returned.
    loop_.Post([this] { gauge_.PressKey(false); });
  }

  SimulatedGauge& gauge_;
  EventLoop& loop_;
};

// Runs events until `done` holds; false after two seconds without any event.
template <typename Done>
bool PumpUntil(EventLoop& loop, Done done) {
  // Counts consecutive 100 ms waits with no event: 20 of them make the two seconds, and any
  // processed event starts the count again.
  int quietWaits = 0;
  while (!done()) {
    if (loop.ProcessPendingEvents() > 0) {
      quietWaits = 0;
    } else if (!loop.WaitForEvents(std::chrono::milliseconds(100)) && ++quietWaits >= 20) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool RunSimulatedScan(MeasurementSetup& setup, const SimulatedSample& sample, std::uint32_t seed,
                      const LanguageStore& language, SimulatedScan& scan, std::string& error,
                      const std::function<void(int)>& progress,
                      const std::function<void(const std::string&)>& message) {
  // The seed chooses the noise of optics derived from the calibration's image settings.
  return RunSimulatedScan(setup, sample, OpticsOf(setup.state.ImgCalibration, seed), language, scan, error, progress,
                          message);
}

bool RunSimulatedScan(MeasurementSetup& setup, const SimulatedSample& sample, const GaugeOptics& optics,
                      const LanguageStore& language, SimulatedScan& scan, std::string& error,
                      const std::function<void(int)>& progress,
                      const std::function<void(const std::string&)>& message) {
  // The loop, gauge and capture are declared before the preview built from them, so they outlive
  // it and are destroyed after it.
  QueuedEventLoop loop;
  SimulatedGauge gauge(sample, optics);
  VideoCapture capture(loop, {&gauge});
  ScanHost host(setup, gauge, loop, scan, progress, message);
  TFrmPreview preview(loop, capture, host, setup.state, language);
  const MaterialSettings& material = SettingsOf(setup.material);
  preview.brstart = material.scanStart;
  preview.GKTH = material.threshold;

  const TImgCalibration& cal = setup.state.ImgCalibration;
  preview.Refresh(cal.Shutter - 3, cal.Gain, cal.Mirror, cal.Flip);
  preview.WaitKeyRelease(1000);
  // Setting VideoStatus to 1 starts the live picture; the preview moving it to 2 is the sign that
  // frames arrive.
  preview.VideoStatus = 1;
  if (!PumpUntil(loop, [&] { return preview.VideoStatus == 2; })) {
    error = "the simulated gauge delivers no live picture";
    return false;
  }
  // Pressing the key starts the scan; completion needs both the host's captured flag and
  // VideoStatus back at 4 or below.
  gauge.PressKey(true);
  if (!PumpUntil(loop, [&] { return host.captured && preview.VideoStatus <= 4; })) {
    error = "the scan did not complete";
    return false;
  }
  return true;
}
