/*
 * Simulates a camera gauge. SimulatedGauge renders frames of a sample through fixed optics, keeps
 * camera settings, an I2C register map and a snapshot key, and can be unplugged and plugged in
 * again. Open hands out a Stream, and at most one Stream is attached at a time: Start attaches it
 * and Stop detaches it. Frames are rendered either on the caller's thread at each RequestFrame or,
 * in real-time mode, by a worker thread that serves requests on a fixed frame clock. Unplugging
 * marks the attached stream lost, which reports DeviceLost to its sink and suppresses further
 * frames.
 */
#include "capture/simulated_gauge.h"

#include <chrono>
#include <condition_variable>
#include <thread>
#include <utility>

namespace {

constexpr double kDefaultFramesPerSecond = 15;
constexpr std::int32_t kRegisterCount = 256;

}  // namespace

// One opened connection to the gauge. Its mutex guards the request and run
// state; the gauge's mutex guards what is shared with the gauge. Lock order:
// the gauge's before the stream's, never the other way.
class SimulatedGauge::Stream final : public CaptureDevice {
public:
  explicit Stream(SimulatedGauge& gauge) : gauge_(gauge) {}
  ~Stream() override { Stop(); }

  std::vector<CaptureMode> Modes() override { return {{kSensorWidth, kSensorHeight}}; }

  bool Start(int modeIndex, double framesPerSecond, FrameSink& sink) override {
    // Only mode 0 exists. Start fails on a stream that is already running, while another stream
    // holds the gauge, or while the gauge is unplugged.
    if (modeIndex != 0 || running_) return false;
    if (!gauge_.Attach(this)) return false;
    {
      std::lock_guard lock(mutex_);
      sink_ = &sink;
      // lost_ and requested_ are reset so a stream restarted after a loss begins clean.
      running_ = true;
      lost_ = false;
      requested_ = false;
    }
    if (gauge_.options_.realTime) {
      // A rate of zero or less falls back to 15 frames per second.
      const double rate = framesPerSecond > 0 ? framesPerSecond : kDefaultFramesPerSecond;
      worker_ = std::thread([this, rate] { Run(rate); });
    }
    return true;
  }

  void Stop() override {
    {
      std::lock_guard lock(mutex_);
      // A second Stop, such as the destructor's after an explicit Stop, does nothing.
      if (!running_) return;
      running_ = false;
    }
    // mutex_ is released before notifying and joining, because the worker needs it to wake up and
    // return.
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
    // Detached only after the join, so the worker can no longer deliver a frame to this stream.
    gauge_.Detach(this);
  }

  void RequestFrame() override {
    {
      std::lock_guard lock(mutex_);
      if (!running_ || lost_) return;
      if (gauge_.options_.realTime) {
        requested_ = true;
        wake_.notify_all();
        return;
      }
    }
    // Without real time the frame is rendered and delivered synchronously on the calling thread,
    // outside mutex_.
    Bitmap frame;
    gauge_.RenderFrame(frame);
    sink_->FrameGrabbed(std::move(frame));
  }

  // Each interface is either the gauge itself or null, as the options decide.
  IVideologyCommon* CommonInterface() override { return gauge_.options_.commonInterface ? &gauge_ : nullptr; }
  IVideologyCMOS* CmosInterface() override { return gauge_.options_.cmosInterface ? &gauge_ : nullptr; }

  // Called by the gauge, under its mutex, when it is unplugged.
  void Lose() {
    // Taken while the gauge's mutex is held, which keeps the stated lock order; DeviceLost reaches
    // the sink at most once per run.
    std::lock_guard lock(mutex_);
    if (!running_ || lost_) return;
    lost_ = true;
    sink_->DeviceLost();
  }

private:
  using Clock = std::chrono::steady_clock;

  // Serves each request at the next tick of a clock running at `rate`.
  void Run(double rate) {
    // One frame period: at 15 frames per second, about 66.7 ms.
    const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1 / rate));
    const Clock::time_point start = Clock::now();
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return !running_ || requested_; });
      if (!running_) return;
      // The next tick strictly after now: 100 ms into a 66.7 ms period, integer division gives 1,
      // so ticks is 2 and the frame is due at 133 ms. Requests made within one period are served
      // together at one tick.
      const auto ticks = (Clock::now() - start) / period + 1;
      // wait_until yields true only if Stop came during the wait; the pending request is then
      // dropped.
      if (wake_.wait_until(lock, start + ticks * period, [this] { return !running_; })) return;
      requested_ = false;
      // A request made after the loss is consumed without producing a frame.
      if (lost_) continue;
      // mutex_ is released while rendering, because RenderFrame takes the gauge's mutex and the
      // lock order forbids holding the stream's mutex first.
      lock.unlock();
      Bitmap frame;
      gauge_.RenderFrame(frame);
      lock.lock();
      // Checked again, since Stop or Lose may have happened while rendering.
      if (running_ && !lost_) sink_->FrameGrabbed(std::move(frame));
    }
  }

  SimulatedGauge& gauge_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::thread worker_;
  FrameSink* sink_ = nullptr;
  bool running_ = false;
  bool lost_ = false;
  bool requested_ = false;
};

SimulatedGauge::SimulatedGauge(const SimulatedSample& sample, const GaugeOptics& optics,
                               const SimulatedGaugeOptions& options)
    : optics_(optics), options_(options), view_(std::make_shared<SimulatedOptics>(sample, optics)) {}

SimulatedGauge::~SimulatedGauge() = default;

void SimulatedGauge::SetSample(const SimulatedSample& sample) {
  // The new view is built outside the lock; a render already in progress keeps the old view
  // through its own shared_ptr copy.
  auto view = std::make_shared<const SimulatedOptics>(sample, optics_);
  std::lock_guard lock(mutex_);
  view_ = std::move(view);
}

// A press resets keySeen_ only when the key was up. A release before any GetSnapshotState poll saw
// the press is deferred, so the click is still seen once. Example: press, release, poll gives
// state 1 and clears the key, and the next poll gives 0.
void SimulatedGauge::PressKey(bool pressed) {
  std::lock_guard lock(mutex_);
  if (pressed) {
    if (!keyPressed_) keySeen_ = false;
    keyPressed_ = true;
    releasePending_ = false;
  } else if (keyPressed_ && !keySeen_) {
    releasePending_ = true;
  } else {
    keyPressed_ = false;
  }
}

bool SimulatedGauge::KeyDown() const {
  std::lock_guard lock(mutex_);
  return keyPressed_;
}

void SimulatedGauge::Unplug() {
  std::lock_guard lock(mutex_);
  plugged_ = false;
  if (stream_) stream_->Lose();
}

void SimulatedGauge::PlugIn() {
  std::lock_guard lock(mutex_);
  plugged_ = true;
}

CameraSettings SimulatedGauge::Settings() const {
  std::lock_guard lock(mutex_);
  return settings_;
}

std::vector<std::string> SimulatedGauge::DeviceNames() {
  std::lock_guard lock(mutex_);
  if (!plugged_) return {};
  return {kSimulatedGaugeName};
}

std::unique_ptr<CaptureDevice> SimulatedGauge::Open(const std::string& name) {
  std::lock_guard lock(mutex_);
  if (!plugged_ || name != kSimulatedGaugeName) return nullptr;
  return std::make_unique<Stream>(*this);
}

VideologyStatus SimulatedGauge::ReadI2C(std::int32_t device, std::int32_t reg, std::uint16_t& value) {
  std::lock_guard lock(mutex_);
  // Only device 0 with registers 0 to 255 is accepted; a register never written reads as 0.
  if (!plugged_ || device != 0 || reg < 0 || reg >= kRegisterCount) return kVideologyFailed;
  const auto found = registers_.find(reg);
  value = found == registers_.end() ? 0 : found->second;
  return kVideologyOk;
}

VideologyStatus SimulatedGauge::WriteI2C(std::int32_t device, std::int32_t reg, std::uint16_t value) {
  std::lock_guard lock(mutex_);
  if (!plugged_ || device != 0 || reg < 0 || reg >= kRegisterCount) return kVideologyFailed;
  registers_[reg] = value;
  return kVideologyOk;
}

VideologyStatus SimulatedGauge::GetSnapshotState(std::int32_t& state) {
  std::lock_guard lock(mutex_);
  if (!plugged_) return kVideologyFailed;
  state = keyPressed_ ? 1 : 0;
  if (keyPressed_) {
    keySeen_ = true;
    // A click shorter than a frame: seen once as pressed, released from now on.
    if (releasePending_) keyPressed_ = releasePending_ = false;
  }
  return kVideologyOk;
}

VideologyStatus SimulatedGauge::SetAGC(std::uint32_t gain) {
  std::lock_guard lock(mutex_);
  if (!plugged_) return kVideologyFailed;
  settings_.gain = gain;
  return kVideologyOk;
}

VideologyStatus SimulatedGauge::SetMirror(std::uint32_t on) {
  std::lock_guard lock(mutex_);
  if (!plugged_) return kVideologyFailed;
  settings_.mirror = on != 0;
  return kVideologyOk;
}

VideologyStatus SimulatedGauge::SetFlip(std::uint32_t on) {
  std::lock_guard lock(mutex_);
  if (!plugged_) return kVideologyFailed;
  settings_.flip = on != 0;
  return kVideologyOk;
}

VideologyStatus SimulatedGauge::SetShutterSpeed(eShutterSpeedCMOS step) {
  std::lock_guard lock(mutex_);
  // Shutter steps beyond sscMax are rejected.
  if (!plugged_ || step > sscMax) return kVideologyFailed;
  settings_.shutter = step;
  return kVideologyOk;
}

void SimulatedGauge::RenderFrame(Bitmap& out) {
  std::shared_ptr<const SimulatedOptics> view;
  CameraSettings settings;
  std::uint64_t frame = 0;
  {
    // The view, settings and a new frame number are copied under the lock and rendered outside it,
    // so each frame uses one consistent snapshot and frame numbers rise by one per render.
    std::lock_guard lock(mutex_);
    view = view_;
    settings = settings_;
    frame = frameCount_++;
  }
  view->Render(settings, frame, out);
}

bool SimulatedGauge::Attach(Stream* stream) {
  std::lock_guard lock(mutex_);
  // Attaching the already attached stream again succeeds.
  if (!plugged_ || (stream_ && stream_ != stream)) return false;
  stream_ = stream;
  return true;
}

void SimulatedGauge::Detach(Stream* stream) {
  std::lock_guard lock(mutex_);
  // Only the attached stream can detach itself; any other call leaves the attachment as it is.
  if (stream_ == stream) stream_ = nullptr;
}
