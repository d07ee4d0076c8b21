// vqx-camera-double: runs a command with the gauge's USB camera as a double
// (the library camera_double.cpp loaded with LD_PRELOAD): /dev/video0 is a
// "Videology USB-C" showing the sample, /dev/input/event9 its button.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "measure/calibration_file.h"
#include "measure/records.h"

namespace {

// Printed to stdout for --help and appended to every argument error on stderr, so each usage
// mistake ends with the full option list and exit status 2.
constexpr const char* kUsage =
    "usage: vqx-camera-double [--shape flat|trapezoid|v|round] [--depth MM] [--width MM] [--angle DEG]\n"
    "         [--radius MM] [--material steel|pertinax] [--cal INI] [--seed N] [--format mjpeg|yuyv|both]\n"
    "         [--sizes WxH,...] [--key-after-frames N] [--unplug-after-frames N] [--replug-after-ms M]\n"
    "         [--control FILE] [--log FILE] [--no-exposure] [--auto-exposure-only] [--no-button]\n"
    "         [--stall-after-frames N] [--late-after-frames N --late-ms M] [--repeat-frames]\n"
    "         -- COMMAND ARGS...\n"
    "  Runs COMMAND with a double of the gauge's camera at /dev/video0: its frames show the\n"
    "  sample (defaults as vqx scan --simulate: a trapezoid 0.5 mm deep, 1.0 mm wide, 15\n"
    "  degree flanks) at the exposure and gain last set; its key goes down after N frames\n"
    "  and up after the scan. --control FILE: lines appended to FILE (unplug, plug, press,\n"
    "  release) act at once. --log FILE records every control set and every frame.\n"
    "  --repeat-frames: frames of unchanged settings repeat the last (for benchmarks).\n";

// Pid of the command: -1 before fork, 0 inside the forked child, negative if fork failed; Forward
// reads it from a signal handler.
pid_t child = -1;

// A signal to the runner goes to the command.
void Forward(int signal) {
  // The check keeps kill from getting 0 or -1, which would signal the runner's whole process group
  // or every process it may reach.
  if (child > 0) kill(child, signal);
}

// Options that take no value; main maps each one to its variable set to "1", while any other
// option consumes the next argument.
bool Flag(const std::string& name) {
  return name == "--no-exposure" || name == "--auto-exposure-only" || name == "--no-button" ||
         name == "--repeat-frames";
}

}  // namespace

// Turns the options before "--" into the VQX_DOUBLE_* variables that ReadDoubleConfig reads in the
// preloaded library, runs the command under LD_PRELOAD, and returns the command's own exit status.
int main(int argc, char** argv) {
  std::string shape = "trapezoid", material = "steel", cal, seed = "1";
  double depth = 0.5, width = 1.0, angle = -1, radius = -1;
  // Declared outside the loop: after it, i indexes the command's first word.
  int i = 1;
  for (; i < argc; ++i) {
    const std::string option = argv[i];
    // Options end only at "--"; without it the loop runs to argc and the check after the loop
    // reports no command, and a bare command word is refused as an unknown option.
    if (option == "--") {
      ++i;
      break;
    }
    if (option == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    // Flags are checked before the value test, so a flag placed just before "--" needs no value.
    if (Flag(option)) {
      setenv(option == "--no-exposure"          ? "VQX_DOUBLE_NO_EXPOSURE"
             : option == "--auto-exposure-only" ? "VQX_DOUBLE_AUTO_ONLY"
             : option == "--repeat-frames"      ? "VQX_DOUBLE_REPEAT_FRAMES"
                                                : "VQX_DOUBLE_NO_BUTTON",
             "1", 1);
      continue;
    }
    // Example: "vqx-camera-double --depth" ends here with status 2, since i + 1 equals argc.
    if (i + 1 >= argc) {
      std::fprintf(stderr, "vqx-camera-double: %s needs a value\n%s", option.c_str(), kUsage);
      return 2;
    }
    const std::string value = argv[++i];
    // Passes the value through unparsed to a variable of the library; sample and optics options
    // are instead collected and combined after the loop.
    const auto env = [&](const char* name) { setenv(name, value.c_str(), 1); };
    if (option == "--shape") shape = value;
    else if (option == "--depth") depth = std::atof(value.c_str());
    else if (option == "--width") width = std::atof(value.c_str());
    else if (option == "--angle") angle = std::atof(value.c_str());
    else if (option == "--radius") radius = std::atof(value.c_str());
    else if (option == "--material") material = value;
    else if (option == "--cal") cal = value;
    else if (option == "--seed") seed = value;
    else if (option == "--format") env("VQX_DOUBLE_FORMAT");
    else if (option == "--sizes") env("VQX_DOUBLE_SIZES");
    else if (option == "--key-after-frames") env("VQX_DOUBLE_KEY_AFTER_FRAMES");
    else if (option == "--unplug-after-frames") env("VQX_DOUBLE_UNPLUG_AFTER_FRAMES");
    else if (option == "--replug-after-ms") env("VQX_DOUBLE_REPLUG_AFTER_MS");
    else if (option == "--control") {
      // Commands are read from the start of the file: begin with none.
      std::FILE* control = std::fopen(value.c_str(), "w");
      // Opening with "w" creates or empties the file; if it cannot be opened the variable is still
      // set.
      if (control) std::fclose(control);
      env("VQX_DOUBLE_CONTROL");
    }
    else if (option == "--log") env("VQX_DOUBLE_LOG");
    else if (option == "--stall-after-frames") env("VQX_DOUBLE_STALL_AFTER_FRAMES");
    else if (option == "--late-after-frames") env("VQX_DOUBLE_LATE_AFTER_FRAMES");
    else if (option == "--late-ms") env("VQX_DOUBLE_LATE_MS");
    else {
      std::fprintf(stderr, "vqx-camera-double: unknown option %s\n%s", option.c_str(), kUsage);
      return 2;
    }
  }
  if (i >= argc) {
    std::fprintf(stderr, "vqx-camera-double: no command\n%s", kUsage);
    return 2;
  }
  // Only the shape is checked; the material is passed as given, and ReadDoubleConfig takes
  // anything but "pertinax" as steel.
  if (shape != "flat" && shape != "trapezoid" && shape != "v" && shape != "round") {
    std::fprintf(stderr, "vqx-camera-double: unknown shape %s\n", shape.c_str());
    return 2;
  }
  // The same defaults as the simulated scan.
  if (angle < 0) angle = shape == "trapezoid" ? 15 : 0;
  // Example: the default width 1.0 mm gives a bottom radius of 0.5 mm.
  if (radius < 0) radius = width / 2;

  // The gauge is built as the calibration describes it (without one: the
  // ideal gauge of an uncalibrated program).
  MeasureState state;
  LoadCal(state, cal.empty() ? std::filesystem::path() : std::filesystem::path(cal));
  const TImgCalibration& c = state.ImgCalibration;
  char text[256];
  // Seven comma-separated fields, the count ReadDoubleConfig requires; %.17g keeps each double
  // exact through strtod. The defaults give "channel,trapezoid,steel,0.5,1,15,0.5".
  std::snprintf(text, sizeof text, "channel,%s,%s,%.17g,%.17g,%.17g,%.17g", shape.c_str(), material.c_str(), depth,
                width, angle, radius);
  setenv("VQX_DOUBLE_SAMPLE", text, 1);
  // Five fields in the order ReadDoubleConfig hands them to ScaledOptics; the seed goes through as
  // text and is read there with strtoul.
  std::snprintf(text, sizeof text, "%.17g,%.17g,%d,%.17g,%s", c.PixelPerInch, c.ZFaktor, c.top, c.Trapez,
                seed.c_str());
  setenv("VQX_DOUBLE_OPTICS", text, 1);
  setenv("VQX_CAMERA_DOUBLE", "1", 1);

  // The double comes first in LD_PRELOAD so its symbols win; a preload already set is kept after
  // it.
  std::string preload = VQX_CAMERA_DOUBLE_LIBRARY;
  if (const char* old = std::getenv("LD_PRELOAD"); old && *old) preload += std::string(":") + old;
  setenv("LD_PRELOAD", preload.c_str(), 1);
  // A preloaded library comes before the address sanitizer's run-time.
  std::string asan = "verify_asan_link_order=0";
  // Appended, so sanitizer options set by the caller still hold.
  if (const char* old = std::getenv("ASAN_OPTIONS"); old && *old) asan = std::string(old) + ":" + asan;
  setenv("ASAN_OPTIONS", asan.c_str(), 1);

  // The camera's nodes live in a folder of this run, removed when the
  // command ends, however it ends.
  char folder[] = "/tmp/vqx-camera-double-run-XXXXXX";
  // mkdtemp replaces the XXXXXX in place, which is why the name is a writable array.
  if (mkdtemp(folder) == nullptr) {
    std::fprintf(stderr, "vqx-camera-double: no folder for the camera: %s\n", std::strerror(errno));
    return 1;
  }
  setenv("VQX_DOUBLE_FOLDER", folder, 1);
  // Every variable is set before fork, so the command and the library loaded into it inherit them.
  child = fork();
  if (child == 0) {
    execvp(argv[i], argv + i);
    std::fprintf(stderr, "vqx-camera-double: cannot run %s: %s\n", argv[i], std::strerror(errno));
    // _exit skips the exit handlers and stdio flushing of the copied parent; 127 is the shell's
    // status for a command that cannot be run.
    _exit(127);
  }
  int status = 0;
  if (child > 0) {
    for (int s : {SIGINT, SIGTERM, SIGHUP}) ::signal(s, Forward);
    // A forwarded signal can interrupt waitpid with EINTR; it is retried until the command has
    // really ended.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }
  std::error_code error;
  // The error_code overload does not throw, and the folder is removed even when fork failed.
  std::filesystem::remove_all(folder, error);
  if (child < 0) return 1;
  // Killed by a signal, the command reports 128 plus its number, as a shell does: SIGTERM (15)
  // gives 143.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
