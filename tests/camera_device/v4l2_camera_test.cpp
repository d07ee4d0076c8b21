// The V4L2 camera against the camera double: this test program runs under
// vqx-camera-double (see tests/CMakeLists.txt), which appends nothing itself;
// the tests steer the camera through its control file, VQX_DOUBLE_CONTROL.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <fcntl.h>
#include <linux/input.h>
#include <poll.h>
#include <unistd.h>

#include "capture/v4l2_camera.h"
#include "capture/v4l2_inventory.h"

namespace {

using namespace std::chrono_literals;

// Tells the double to act: unplug, plug, press, release.
void Tell(const std::string& command) {
  const char* file = std::getenv("VQX_DOUBLE_CONTROL");
  ASSERT_NE(file, nullptr) << "run under vqx-camera-double --control FILE";
  std::ofstream(file, std::ios::app) << command << "\n";
}

class Sink final : public FrameSink {
public:
  void FrameGrabbed(Bitmap frame) override {
    std::lock_guard lock(mutex_);
    frame_ = std::move(frame);
    changed_.notify_all();
  }
  void DeviceLost() override {
    std::lock_guard lock(mutex_);
    lost_ = true;
    changed_.notify_all();
  }
  std::optional<Bitmap> Next(CaptureDevice& device, std::chrono::milliseconds limit = 3000ms) {
    std::unique_lock lock(mutex_);
    frame_.reset();
    device.RequestFrame();
    if (!changed_.wait_for(lock, limit, [&] { return frame_.has_value() || lost_; }) || lost_) return std::nullopt;
    return std::move(frame_);
  }
  bool WaitLost(std::chrono::milliseconds limit = 3000ms) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return lost_; });
  }

private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<Bitmap> frame_;
  bool lost_ = false;
};

// Bytes at full scale: none at 1/5000 s, where the trace's core reaches half
// of it; thousands at 1/4 s.
long Saturated(const Bitmap& frame) {
  long count = 0;
  for (int y = 0; y < frame.Height(); ++y) {
    const std::uint8_t* row = frame.Row(y);
    for (int x = 0; x < frame.RowBytes(); ++x) count += row[x] >= 250;
  }
  return count;
}

TEST(V4l2Camera, AFrameAskedForAfterAnExposureChangeShowsTheNewExposure) {
  V4l2Backend backend;
  ASSERT_EQ(backend.DeviceNames(), std::vector<std::string>{"Videology USB-C"});
  std::unique_ptr<CaptureDevice> camera = backend.Open("Videology USB-C");
  ASSERT_NE(camera, nullptr);
  ASSERT_EQ(camera->Modes().front().width, 1280);
  IVideologyCMOS* cmos = camera->CmosInterface();
  ASSERT_NE(cmos, nullptr);
  Sink sink;
  ASSERT_TRUE(camera->Start(0, 15, sink));
  // The camera applies a new exposure one frame late; the frame handed over
  // after a change must already have it, every time.
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    cmos->SetShutterSpeed(ssc5000);
    const std::optional<Bitmap> dark = sink.Next(*camera);
    ASSERT_TRUE(dark);
    ASSERT_EQ(dark->Width(), 1280);
    ASSERT_EQ(dark->Height(), 1024);
    cmos->SetShutterSpeed(ssc4);
    const std::optional<Bitmap> bright = sink.Next(*camera);
    ASSERT_TRUE(bright);
    EXPECT_EQ(Saturated(*dark), 0);
    EXPECT_GT(Saturated(*bright), 10000);
  }
  camera->Stop();
}

TEST(V4l2Camera, TheButtonIsReadAndAnUnpluggedCameraIsLostAndFoundAgain) {
  V4l2Backend backend;
  std::unique_ptr<CaptureDevice> camera = backend.Open("Videology USB-C");
  ASSERT_NE(camera, nullptr);
  IVideologyCommon* common = camera->CommonInterface();
  ASSERT_NE(common, nullptr);
  Sink sink;
  ASSERT_TRUE(camera->Start(0, 15, sink));
  ASSERT_TRUE(sink.Next(*camera));

  std::int32_t key = -3;
  ASSERT_GE(common->GetSnapshotState(key), 0);
  EXPECT_EQ(key, 0);
  // The button's device beside the video node reports the key as events too.
  const std::string button = ButtonDevice("/dev/video0");
  ASSERT_EQ(button, "/dev/input/event9");
  const int events = ::open(button.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(events, 0);
  Tell("press");
  ASSERT_TRUE(sink.Next(*camera));  // the double acts on its next call
  key = -3;
  ASSERT_GE(common->GetSnapshotState(key), 0);
  EXPECT_EQ(key, 1);
  pollfd waiting{events, POLLIN, 0};
  ASSERT_EQ(::poll(&waiting, 1, 1000), 1);
  input_event event{};
  ASSERT_EQ(::read(events, &event, sizeof event), static_cast<ssize_t>(sizeof event));
  EXPECT_EQ(event.type, EV_KEY);
  EXPECT_EQ(event.code, KEY_CAMERA);
  EXPECT_EQ(event.value, 1);
  ::close(events);
  Tell("release");
  ASSERT_TRUE(sink.Next(*camera));
  key = -3;
  ASSERT_GE(common->GetSnapshotState(key), 0);
  EXPECT_EQ(key, 0);

  Tell("unplug");
  EXPECT_TRUE(sink.WaitLost());
  key = -3;
  EXPECT_LT(common->GetSnapshotState(key), 0);
  camera->Stop();
  camera.reset();
  EXPECT_TRUE(backend.DeviceNames().empty());
  EXPECT_EQ(backend.Open("Videology USB-C"), nullptr);

  Tell("plug");
  std::this_thread::sleep_for(50ms);
  ASSERT_EQ(backend.DeviceNames(), std::vector<std::string>{"Videology USB-C"});
  camera = backend.Open("Videology USB-C");
  ASSERT_NE(camera, nullptr);
  Sink again;
  ASSERT_TRUE(camera->Start(0, 15, again));
  EXPECT_TRUE(again.Next(*camera));
  EXPECT_NE(camera->CommonInterface(), nullptr);
  camera->Stop();
}

}  // namespace
