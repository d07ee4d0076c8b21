// The desktop program with the gauge's camera as the double, in a real X
// server: the program as `veldra-qx --camera /dev/video0` builds it, its
// windows shown. This program starts and stops its own Xvfb and runs under
// vqx-camera-double --control FILE (see tests/CMakeLists.txt); the tests
// press the key and unplug the camera through that file.

#include <QApplication>
#include <QLabel>
#include <QToolButton>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "app/main_window.h"
#include "app/program.h"
#include "app/tools/pump_until.h"
#include "imaging/scan_sequence.h"
#include "tests/app/program_fixture.h"
#include "ui/image_view.h"

namespace {

void Tell(const std::string& command) {
  const char* file = std::getenv("VQX_DOUBLE_CONTROL");
  ASSERT_NE(file, nullptr) << "run under vqx-camera-double --control FILE";
  std::ofstream(file, std::ios::app) << command << "\n";
}

double Shown(const QLabel* label) { return label->text().toDouble(); }

TEST(DesktopCamera, LivePictureKeyScanUnplugInTheScanAndPlugInAgain) {
  ProgramFixture f;
  ProgramOptions options;
  options.home = f.home.Path();
  options.programFile = VQX_PROGRAM;
  options.cameraFolder = "/dev";
  options.cameraNode = "video0";
  f.program = std::make_unique<VeldraProgram>(options, f.user);
  f.program->openReports = false;
  f.program->Show();
  TFrmMain& main = f.program->Main();
  TFrmPreview& camera = f.program->Camera();
  ASSERT_TRUE(PumpUntil([&] { return main.isVisible(); }, 10000));

  // Refresh: the camera is found and its live picture shown.
  main.Refreshbtn->click();
  ASSERT_TRUE(PumpUntil([&] { return camera.VideoStatus == 2; }, 10000));
  EXPECT_EQ(camera.camera, "Videology USB-C");
  EXPECT_EQ(camera.DriverStatus, 2);
  const QImage before = main.AnalysisImg->Picture().copy();
  ASSERT_TRUE(PumpUntil([&] { return main.AnalysisImg->Picture() != before; }, 5000)) << "no live picture";

  // The gauge's key scans; the result appears.
  Tell("press");
  ASSERT_TRUE(PumpUntil([&] { return camera.VideoStatus == 4 && main.DepthResult->text() != "0.000"; }, 30000))
      << "VideoStatus " << camera.VideoStatus;
  EXPECT_NEAR(Shown(main.DepthResult), 0.5, 0.02);
  ASSERT_TRUE(PumpUntil([&] { return camera.CheckKey() == 0; }, 20000));  // the double lets go after the scan

  // Back to the live picture, then a scan the camera does not finish.
  main.Refreshbtn->click();
  ASSERT_TRUE(PumpUntil([&] { return camera.VideoStatus == 2; }, 10000));
  const std::size_t messages = f.user.messages.size();
  Tell("press");
  ASSERT_TRUE(PumpUntil([&] { return camera.VideoStatus > 4 && camera.bmpcount >= 3; }, 20000));
  Tell("unplug");
  ASSERT_TRUE(PumpUntil([&] { return f.user.messages.size() > messages; }, 10000));
  EXPECT_TRUE(f.user.messages.back().startsWith("No video device found!")) << f.user.messages.back().toStdString();
  EXPECT_EQ(camera.VideoStatus, 0);
  EXPECT_TRUE(camera.camera.empty());
  // The program keeps running: its window is there and a loaded picture's
  // road (Refresh without a camera) says the camera is missing again.
  EXPECT_TRUE(main.isVisible());
  main.Refreshbtn->click();
  ASSERT_TRUE(PumpUntil([&] { return f.user.messages.size() > messages + 1; }, 10000));
  EXPECT_TRUE(f.user.messages.back().startsWith("No video device found!"));

  // Plugged in again, Refresh finds the camera and the next scan measures.
  Tell("plug");
  PumpUntil([] { return false; }, 200);
  main.Refreshbtn->click();
  ASSERT_TRUE(PumpUntil([&] { return camera.VideoStatus == 2; }, 10000));
  EXPECT_EQ(camera.camera, "Videology USB-C");
  main.DepthResult->setText("0.000");
  Tell("press");
  ASSERT_TRUE(PumpUntil([&] { return camera.VideoStatus == 4 && main.DepthResult->text() != "0.000"; }, 30000))
      << "VideoStatus " << camera.VideoStatus;
  EXPECT_NEAR(Shown(main.DepthResult), 0.5, 0.02);
}

// An X server of the test's own, on the first free display from :90.
class Xvfb {
public:
  Xvfb() {
    for (int display = 90; display < 120 && pid_ <= 0; ++display) {
      const std::string lock = "/tmp/.X" + std::to_string(display) + "-lock";
      if (access(lock.c_str(), F_OK) == 0) continue;
      int pipes[2];
      if (pipe(pipes) != 0) return;
      pid_ = fork();
      if (pid_ == 0) {
        close(pipes[0]);
        unsetenv("LD_PRELOAD");  // the X server has no camera
        const std::string fd = std::to_string(pipes[1]);
        const std::string name = ":" + std::to_string(display);
        execlp("Xvfb", "Xvfb", name.c_str(), "-screen", "0", "1600x1200x24", "-nolisten", "tcp", "-displayfd",
               fd.c_str(), static_cast<char*>(nullptr));
        _exit(127);
      }
      close(pipes[1]);
      // The server writes the number and the newline apart; it ends when the
      // newline finds the pipe closed.
      std::string answer;
      char c = 0;
      while (answer.size() < 16 && read(pipes[0], &c, 1) == 1 && c != '\n') answer += c;
      close(pipes[0]);
      if (c == '\n' && !answer.empty()) {
        display_ = ":" + answer;
      } else {
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
      }
    }
  }
  ~Xvfb() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& Display() const { return display_; }

private:
  pid_t pid_ = -1;
  std::string display_;
};

}  // namespace

int main(int argc, char** argv) {
  Xvfb server;
  if (server.Display().empty()) {
    std::fprintf(stderr, "Xvfb could not be started\n");
    return 1;
  }
  setenv("DISPLAY", server.Display().c_str(), 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  int result = 0;
  {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    result = RUN_ALL_TESTS();
  }
  return result;
}
