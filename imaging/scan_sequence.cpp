/*
 * Drives the gauge's camera: the live picture, the key on the camera and a scan of frames at
 * rising shutter steps. Each grabbed frame calls gCapBitmapGrabbed, which acts on VideoStatus and,
 * except in state 0 or below, asks for the next frame, so the chain of frames lasts only while a
 * state wants it. Above 4 the state counts a scan down, changing the shutter on even values and
 * storing a frame on odd ones, until FinishScan combines the frames at 5; the count then rests at
 * 4, which waits for a press, 3 for its release, and 2 is the live picture again. WaitScope
 * numbers nested key waits so a close request reaches the one it is meant for.
 */
#include "imaging/scan_sequence.h"

#include <algorithm>
#include <cstring>

#include "imaging/exposure_combination.h"
#include "imaging/frame_mean.h"
#include "imaging/pixel_ops.h"
#include "imaging/trapez.h"
#include "capture/videology.h"

namespace {

// Matched as a substring: it picks the camera in Refresh and decides in InitCam whether the camera
// filters are set up.
constexpr const char* kGaugeName = "Videology USB-C";

std::chrono::milliseconds SteadyNow() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
}

}  // namespace

// One wait for the key: its depth, and whether a close request arrived in it.
class TFrmPreview::WaitScope {
public:
  // Each nested wait gets the next depth, so the innermost wait has the highest number.
  explicit WaitScope(TFrmPreview& preview) : preview_(preview), depth_(++preview.waitDepth_) {}
  ~WaitScope() {
    // A close request for this wait or a deeper one ends with it; one for an outer wait stays for
    // that wait.
    if (preview_.closeForWait_ >= depth_) preview_.closeForWait_ = 0;
    --preview_.waitDepth_;
  }
  WaitScope(const WaitScope&) = delete;
  WaitScope& operator=(const WaitScope&) = delete;
  bool CloseRequested() const { return preview_.closeForWait_ == depth_; }

private:
  TFrmPreview& preview_;
  int depth_;
};

TFrmPreview::TFrmPreview(EventLoop& loop, VideoCapture& capture, PreviewHost& host, MeasureState& state,
                         const LanguageStore& language, Clock clock)
    : loop_(loop), gCap(capture), host_(host), state_(state), language_(language), clock_(std::move(clock)) {
  FormCreate();
  // The callbacks hold `this`; the destructor clears them first so no frame reaches a destroyed
  // form.
  gCap.OnBitmapGrabbed = [this](const Bitmap& frame) { gCapBitmapGrabbed(frame); };
  gCap.OnDeviceLost = [this] { gCapDeviceLost(); };
}

TFrmPreview::~TFrmPreview() {
  gCap.OnBitmapGrabbed = nullptr;
  gCap.OnDeviceLost = nullptr;
  FormCloseQuery();
  FormDestroy();
}

void TFrmPreview::FormCreate() {
  gCap.SaveGraph(graphConfig);
  camera.clear();
  MyDrvIndex = -1;
  MyRvIndex = -1;
  DriverStatus = 0;
  // The bitmaps of a scan are allocated once and reused by every scan.
  bmpcap.SetSize(kWidth, kHeight);
  bmpcap2.SetSize(kWidth, kHeight);
  for (Bitmap& frame : bmpscan) frame.SetSize(kWidth, kHeight);
  bmpcount = 0;
}

void TFrmPreview::FormDestroy() {
  bmpcap = Bitmap();
  bmpcap2 = Bitmap();
  for (Bitmap& frame : bmpscan) frame = Bitmap();
}

// A clock can be injected; the default is the steady clock in milliseconds.
std::chrono::milliseconds TFrmPreview::Now() const { return clock_ ? clock_() : SteadyNow(); }

void TFrmPreview::FormCloseQuery() {
  if (gCap.Previewing()) gCap.StopPreview();
}

void TFrmPreview::Refresh(int shutter, int gain, bool Mirror, bool Flip) {
  gbCaptured = false;
  if (gCap.Previewing()) {
    gCap.StopPreview();
    gCap.SetWantPreview(false);
  }
  const std::vector<std::string> devices = gCap.GetVideoDevicesList();
  // Without devices message 1 is shown; with devices but no gauge among them Refresh returns
  // quietly.
  if (devices.empty()) {
    host_.ShowMessage(language_.GetMessageString(1));
    return;
  }
  auto found = std::find_if(devices.begin(), devices.end(),
                            [](const std::string& name) { return name.find(kGaugeName) != std::string::npos; });
  if (found == devices.end()) return;
  camera = *found;
  gCap.SetFrameRate(15);
  gCap.SetUseFrameRate(true);
  const int r = InitCam(static_cast<int>(found - devices.begin()), camera, 0, shutter, gain, Mirror, Flip);
  // 1 means the gauge was found but its filters could not be set up.
  if (r == 1) host_.ShowMessage(language_.GetMessageString(2));
  // State 1 makes the first grabbed frame only ask for another and move to the live picture.
  VideoStatus = 1;
  gCap.StartPreview();
  gCap.CaptureFrame();
  SetShutterSpeed(shutter, gain, Mirror, Flip);
  gCap.StartPreview();
  gCap.CaptureFrame();
  gbCaptured = false;
}

// Returns 0 for a camera that is not the gauge, 1 for the gauge without its filters, 2 with them.
int TFrmPreview::InitCam(int drvIndex, const std::string& s, int RVIndex, int /*Shutter*/, int /*gain*/,
                         bool /*Mirror*/, bool /*Flip*/) {
  DriverStatus = 0;
  MyDrvIndex = drvIndex;
  MyRvIndex = RVIndex;
  gCap.SaveGraph(graphConfig);
  graphConfig.VCapSource = s;
  graphConfig.ACapSource = s;
  graphConfig.WantAudio = false;
  graphConfig.WantAudioPreview = false;
  graphConfig.WantBitmaps = true;
  graphConfig.WantCapture = false;
  graphConfig.WantDVAudio = false;
  graphConfig.WantPreview = true;
  gCap.SetVCapMode(RVIndex);
  gCap.RestoreGraph(graphConfig);
  if (s.find(kGaugeName) != std::string::npos) {
    DriverStatus = 1;
    if (gCap.InitMFilters(IID_VideologyCOM, CLSID_Videology24B13)) DriverStatus = 2;
    gCap.CaptureFrame();
    VideoStatus = 0;
  }
  return DriverStatus;
}

void TFrmPreview::StartCapture(int start, int count, int th) {
  if (VideoStatus >= 3) return;  // a scan or a result is in progress
  // E.g. count 3 sets state 10: 10 sets shutter start + 0, 9 stores frame 0, 8 sets start + 1, 7
  // stores frame 1, 6 sets start + 2, 5 stores frame 2 and finishes.
  count = std::clamp(count, 0, kScanFrames);
  VideoStatus = 2 * count + 4;
  bmpcount = 0;
  brstart = start;
  GKTH = th;
  host_.SetProgress(0);  // not the previous scan's 100 %
  if (count >= 2) {
    const TImgCalibration& cal = state_.ImgCalibration;
    SetShutterSpeed(start, cal.Gain, cal.Mirror, cal.Flip);
  }
}

void MirrorFrame(const Bitmap& frame, Bitmap& out) {
  if (out.Width() != frame.Width() || out.Height() != frame.Height()) out.SetSize(frame.Width(), frame.Height());
  const int height = frame.Height();
  const std::size_t rowBytes = frame.RowBytes();
  for (int y = 0; y < height; ++y) {
    // Rows 0 to 2 are copied as they are; the rest are reversed, so row 3 takes the last row and
    // the last row takes row 3.
    const int source = y < 3 ? y : height + 2 - y;
    std::memcpy(out.Row(y), frame.Row(source), rowBytes);
  }
}

void TFrmPreview::TransferFrame(const Bitmap& frame) {
  MirrorFrame(frame, bmpcap);
  host_.PreviewImage(bmpcap);
}

void TFrmPreview::gCapBitmapGrabbed(const Bitmap& CapturedImage) {
  const TImgCalibration& cal = state_.ImgCalibration;
  switch (VideoStatus) {
    case 0:
      // No frame is requested, so the chain stops until a command asks for one.
      return;  // no new request: the chain stops
    case 1:
      gCap.CaptureFrame();
      VideoStatus = 2;
      return;
    case 2: {
      TransferFrame(CapturedImage);
      const bool pressed = CheckKey() != 0;
      if (pressed) StartCapture(brstart, kScanFrames, GKTH);
      host_.SetKeyIndicator(pressed);
      gCap.CaptureFrame();
      return;
    }
    case 3:
      gbCaptured = true;
      if (CheckKey() == 0) {
        host_.SetKeyIndicator(false);
        --VideoStatus;
      }
      gCap.CaptureFrame();
      return;
    case 4:
      if (CheckKey() != 0) {
        host_.SetKeyIndicator(true);
        // The shutter goes three steps below the calibrated one while the key is held.
        SetShutterSpeed(cal.Shutter - 3, cal.Gain, cal.Mirror, cal.Flip);
        host_.ResetAnalyseImg();
        host_.ClearResults();
        --VideoStatus;
      } else {
        host_.SetKeyIndicator(false);
      }
      gCap.CaptureFrame();
      return;
    default:
      // Negative states stop the chain without a new request.
      if (VideoStatus < 0) return;
      ScanStep(CapturedImage);
      gCap.CaptureFrame();
      // A command run during the wait at the end of a scan may have moved the
      // state to 4 or below (Refresh to 1, loading an image to 0); the
      // decrement then would stop the live picture, so it applies only to a
      // state the scan still owns.
      if (VideoStatus > 4) --VideoStatus;
      return;
  }
}

void TFrmPreview::ScanStep(const Bitmap& frame) {
  const TImgCalibration& cal = state_.ImgCalibration;
  const int s = VideoStatus;
  TransferFrame(frame);
  if (bmpcount < kScanFrames) {
    // Odd states store a frame; even ones set the shutter for the frame after them.
    if ((s - 5) % 2 == 0) {
      bmpscan[bmpcount] = bmpcap;
      ++bmpcount;
      // Integer percent, e.g. 3 of 10 frames gives 30.
      host_.SetProgress(bmpcount * 100 / kScanFrames);
    } else {
      SetShutterSpeed(brstart + bmpcount, cal.Gain, cal.Mirror, cal.Flip);
    }
  }
  if (s == 5) FinishScan();
}

void TFrmPreview::FinishScan() {
  const TImgCalibration& cal = state_.ImgCalibration;
  std::span<Bitmap> frames(bmpscan.data(), bmpcount);
  TrapezLinFrames(frames, cal.top, cal.Trapez);
  int r = Kombinieren(bmpcap, host_.BrightnessImage(), frames, 0, bmpcount, GKTH, GKTH, state_.MyLine);
  // Clamped to 1 … bmpcount - 4; the upper bound wins, so with fewer than five frames r falls
  // below 1, e.g. 3 frames give -1.
  r = std::max(r, 1);
  r = std::min(r, bmpcount - 4);
  // The frame mean is defined for five frames or more; shorter scans average
  // what they have instead of reading before the first frame.
  const int first = std::clamp(r - 1, 0, std::max(bmpcount - 1, 0));
  const int last = std::clamp(bmpcount - 3, first + 1, std::max(bmpcount, 1));
  Mitteln(bmpcap2, frames, first, last);
  ImgChW(bmpcap2, bmpcap, 0, 2, 0.9);
  host_.Capture(bmpcap, bmpcount);
  host_.SetProgress(100);
  const WaitScope wait(*this);
  // Events are processed while the key stays held, so commands run during the wait; it ends on
  // release, on a close request, or when such a command has left the scan's states.
  while (CheckKey() != 0 && VideoStatus > 4 && !wait.CloseRequested()) {
    loop_.WaitForEvents(std::chrono::milliseconds(1));
    loop_.ProcessPendingEvents();
  }
}

void TFrmPreview::gCapDeviceLost() {
  if (gCap.Previewing()) {
    gCap.StopPreview();
    gCap.SetWantPreview(false);
  }
  camera.clear();
  MyDrvIndex = -1;
  MyRvIndex = -1;
  DriverStatus = 0;
  // A series broken off measured nothing: its bar does not stay part or all the way full.
  if (VideoStatus > 4) host_.SetProgress(0);
  // State 0 ends the chain of frames.
  VideoStatus = 0;
  host_.ShowMessage(language_.GetMessageString(1));
}

int TFrmPreview::CheckKey() {
  // -1 for a camera not ready, 0 for no key or none pressed, -2 for a failed query, else the
  // camera's snapshot state.
  if (!CameraReady()) return -1;
  IVideologyCommon* common = gCap.COMFilter();
  // A camera without the common interface has no key to press.
  if (common == nullptr) return 0;
  std::int32_t abtn = -3;
  if (common->GetSnapshotState(abtn) >= 0) return abtn;
  return -2;
}

void TFrmPreview::WaitKeyRelease(int TimeOut) {
  const std::chrono::milliseconds start = Now();
  const WaitScope wait(*this);
  // Waits at most TimeOut milliseconds by Now() for the release; a close request stops the preview
  // and ends the wait.
  while (Now() - start < std::chrono::milliseconds(TimeOut) && CheckKey() != 0) {
    loop_.WaitForEvents(std::chrono::milliseconds(1));
    loop_.ProcessPendingEvents();
    if (wait.CloseRequested()) {
      FormCloseQuery();
      return;
    }
  }
}

void TFrmPreview::SetShutterSpeed(int shutter, int gain, bool Mirror, bool Flip) {
  IVideologyCMOS* cmos = gCap.CMOSFilter();
  if (!CameraReady() || cmos == nullptr) return;
  cmos->SetAGC(static_cast<std::uint32_t>(gain));
  // Only the low eight bits become the shutter step.
  cmos->SetShutterSpeed(static_cast<eShutterSpeedCMOS>(shutter & 0xFF));
  cmos->SetMirror(Mirror ? 1 : 0);
  cmos->SetFlip(Flip ? 1 : 0);
}

void TFrmPreview::SetGain(int gain) {
  IVideologyCMOS* cmos = gCap.CMOSFilter();
  if (!CameraReady() || cmos == nullptr) return;
  cmos->SetAGC(static_cast<std::uint32_t>(gain));
}

int TFrmPreview::ReadIC(int addr) {
  IVideologyCommon* common = gCap.COMFilter();
  if (!CameraReady() || common == nullptr) return 0;
  std::uint16_t value = 0;
  // 0 also stands for no camera or a failed read.
  if (common->ReadI2C(0, addr, value) < 0) return 0;
  return value;
}

int TFrmPreview::WriteIC(int addr, int val) {
  IVideologyCommon* common = gCap.COMFilter();
  if (!CameraReady() || common == nullptr) return 0;
  // 1 for a successful write, 0 otherwise.
  return common->WriteI2C(0, addr, static_cast<std::uint16_t>(val)) >= 0 ? 1 : 0;
}
