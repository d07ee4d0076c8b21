// vqx_bench_camera: the desktop program's live picture through the V4L2
// capture, with the gauge's camera as the double. Run it under the double:
//   vqx-camera-double --repeat-frames --format mjpeg -- vqx_bench_camera
//   vqx-camera-double --repeat-frames --format yuyv -- vqx_bench_camera
// (--repeat-frames: the camera hands the same picture again while its
// settings stay, so its own rendering stays out of the process's CPU time.)
//   DecodeFrame   baseline: one 1280 x 1024 MJPEG frame of the camera decoded
//                 to BGR with libjpeg, in this run
//   LivePicture   five seconds of live picture at the camera's 15 frames per
//                 second: frames shown per second, CPU of the whole process
//                 (the capture's decoding and conversion included) in percent
//                 of one core, and the median time from a frame's arrival at
//                 the capture (ready to be dequeued) to the main window
//                 showing it, also as a multiple of DecodeFrame
// Medians of 3 repetitions.

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include <jpeglib.h>

#include "app/main_window.h"
#include "app/program.h"
#include "app/tools/pump_until.h"
#include "capture/simulated_optics.h"
#include "imaging/scan_sequence.h"
#include "ui/user_dialogs.h"

namespace {

class SilentUser final : public UserDialogs {
public:
  void Message(QWidget*, const QString&, const QString&) override {}
  bool Question(QWidget*, const QString&, const QString&) override { return true; }
  void Fatal(const QString&) override { std::exit(1); }
  int ExecModal(QDialog*) override { return 2; }
  QString OpenFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
  QString SaveFileName(QWidget*, const QString&, const QString&, const QString&, const QString&) override {
    return {};
  }
  void OpenUrl(const QUrl&) override {}
};

double Monotonic() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double ProcessCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The camera's frame of the default sample, as MJPEG.
std::vector<unsigned char> CameraJpeg() {
  const SimulatedOptics optics(SimulatedSample{}, GaugeOptics{});
  Bitmap frame;
  optics.RenderTime(1.0 / 60, 80, false, false, 1, frame);
  jpeg_compress_struct c{};
  jpeg_error_mgr error{};
  c.err = jpeg_std_error(&error);
  jpeg_create_compress(&c);
  unsigned char* memory = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &memory, &size);
  c.image_width = static_cast<JDIMENSION>(frame.Width());
  c.image_height = static_cast<JDIMENSION>(frame.Height());
  c.input_components = 3;
  c.in_color_space = JCS_EXT_BGR;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 92, TRUE);
  c.comp_info[0].h_samp_factor = 2;
  c.comp_info[0].v_samp_factor = 1;
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = frame.Row(static_cast<int>(c.next_scanline));
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::vector<unsigned char> bytes(memory, memory + size);
  std::free(memory);
  return bytes;
}

void Decode(const std::vector<unsigned char>& jpeg, std::vector<unsigned char>& bgr) {
  jpeg_decompress_struct d{};
  jpeg_error_mgr error{};
  d.err = jpeg_std_error(&error);
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, jpeg.data(), jpeg.size());
  jpeg_read_header(&d, TRUE);
  d.out_color_space = JCS_EXT_BGR;
  jpeg_start_decompress(&d);
  bgr.resize(static_cast<std::size_t>(d.output_width) * d.output_height * 3);
  while (d.output_scanline < d.output_height) {
    JSAMPROW row = bgr.data() + static_cast<std::size_t>(d.output_scanline) * d.output_width * 3;
    jpeg_read_scanlines(&d, &row, 1);
  }
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
}

double decodeSeconds = 0;

void DecodeFrame(benchmark::State& state) {
  const std::vector<unsigned char> jpeg = CameraJpeg();
  std::vector<unsigned char> bgr;
  std::vector<double> times;
  for (auto _ : state) {
    const double start = Monotonic();
    Decode(jpeg, bgr);
    times.push_back(Monotonic() - start);
    benchmark::DoNotOptimize(bgr.data());
  }
  decodeSeconds = Median(times);
}

void LivePicture(benchmark::State& state) {
  using ReadyFn = double (*)();
  const auto ready = reinterpret_cast<ReadyFn>(dlsym(RTLD_DEFAULT, "vqx_camera_double_last_frame_ready"));
  if (ready == nullptr) {
    state.SkipWithError("run under vqx-camera-double");
    return;
  }
  const std::filesystem::path home = std::filesystem::temp_directory_path() / "vqx_bench_camera_home";
  std::filesystem::remove_all(home);
  std::filesystem::copy(std::filesystem::path(VQX_SOURCE_DIR) / "data/demo", home,
                        std::filesystem::copy_options::recursive);
  SilentUser user;
  ProgramOptions options;
  options.home = home;
  options.programFile = VQX_PROGRAM;
  options.cameraFolder = "/dev";
  options.cameraNode = "video0";
  VeldraProgram program(options, user);
  TFrmMain& main = program.Main();
  main.show();
  PumpUntil([&] { return !main.firstActivatePending(); });
  main.Refreshbtn->click();
  std::vector<double> latencies;
  int frames = 0;
  QObject::connect(main.Flash, &QRadioButton::toggled, [&] {
    ++frames;
    latencies.push_back(Monotonic() - ready());
  });
  if (!PumpUntil([&] { return frames > 5; }, 10000)) {
    state.SkipWithError("no live picture");
    return;
  }
  for (auto _ : state) {
    frames = 0;
    latencies.clear();
    const double cpu0 = ProcessCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    QEventLoop loop;
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    const double seconds = wall.elapsed() / 1000.0;
    state.counters["fps"] = frames / seconds;
    state.counters["cpu_pct"] = 100 * (ProcessCpuSeconds() - cpu0) / seconds;
    const double latency = Median(latencies);
    state.counters["arrival_to_shown_ms"] = 1000 * latency;
    state.counters["x_decode"] = decodeSeconds > 0 ? latency / decodeSeconds : 0;
  }
}

}  // namespace

BENCHMARK(DecodeFrame)->Unit(benchmark::kMillisecond)->Iterations(30)->Repetitions(3)->ReportAggregatesOnly();
BENCHMARK(LivePicture)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly();

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
