// vqx cameras: the video devices as the gauge's software sees them, for a
// technician setting up a gauge.
#include <cstdio>
#include <string>

#include "capture/v4l2_inventory.h"
#include "cli/arguments.h"
#include "cli/command_output.h"
#include "cli/commands.h"
#include "cli/json_writer.h"

namespace {

// Printed to `out` for --help; the exit code is 0 when the output can be flushed and 3 otherwise.
constexpr const char* kUsage =
    "usage: vqx cameras [--json] [--folder DIR]\n"
    "  Lists the video capture devices: card name, the formats with their sizes and frame\n"
    "  rates, the exposure and gain ranges, and whether the input device of the camera's\n"
    "  button was found; then whether each can serve as the gauge's camera (\"Videology\n"
    "  USB-C\", 1280 x 1024 in MJPEG or YUYV, exposure time settable).\n"
    "  --json         the same as a JSON array\n"
    "  --folder DIR   the device folder (default /dev)\n"
    "  Exit codes: 0 listed (also when there is none), 2 usage error, 3 output failed.\n";

// The size Verdict passes to PictureSizeProblem for every listed device.
constexpr CaptureMode kGaugeMode{1280, 1024};
// Matched as a substring of the card name, so any card whose name contains it passes that check.
constexpr const char* kGaugeCard = "Videology USB-C";

// An absent range prints "none"; otherwise minimum, maximum and step, so 1, 5000 and 1 give "1 ..
// 5000, step 1".
std::string Range(const std::optional<ControlRange>& range) {
  if (!range) return "none";
  char text[96];
  std::snprintf(text, sizeof text, "%lld .. %lld, step %lld", static_cast<long long>(range->minimum),
                static_cast<long long>(range->maximum), static_cast<long long>(range->step));
  return text;
}

// Joins the rates with ", " in %g form, so 30 and 7.5 give "30, 7.5"; an empty list prints "?".
std::string Rates(const std::vector<double>& rates) {
  std::string text;
  for (double rate : rates) {
    char one[32];
    std::snprintf(one, sizeof one, "%s%g", text.empty() ? "" : ", ", rate);
    text += one;
  }
  return text.empty() ? "?" : text;
}

// Gathers every problem into one line separated by "; "; only when none applies does it report the
// camera usable.
std::string Verdict(const CameraInventory& camera) {
  std::string problems;
  if (camera.card.find(kGaugeCard) == std::string::npos) problems = "not the gauge's camera (no \"Videology USB-C\")";
  for (const std::string& problem : {PictureSizeProblem(camera, kGaugeMode), ExposureProblem(camera)}) {
    if (problem.empty()) continue;
    if (!problems.empty()) problems += "; ";
    // Keeps only the text after the first ") " of each message, dropping its leading part before
    // joining.
    problems += problem.substr(problem.find(") ") + 2);
  }
  // A missing button device also counts as a problem, and the message points to a scan with --now.
  if (camera.buttonDevice.empty()) {
    if (!problems.empty()) problems += "; ";
    problems += "no button device (scan with --now)";
  }
  return problems.empty() ? "usable as the gauge's camera" : problems;
}

// Writes null for an absent range, otherwise an object with minimum, maximum and step as integers.
void WriteRange(JsonWriter& json, const std::optional<ControlRange>& range) {
  if (!range) {
    json.Null();
    return;
  }
  json.BeginObject();
  json.Key("minimum");
  json.Integer(range->minimum);
  json.Key("maximum");
  json.Integer(range->maximum);
  json.Key("step");
  json.Integer(range->step);
  json.EndObject();
}

}  // namespace

int CamerasCommand(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
  ParsedArguments parsed;
  std::string error;
  // The comma expression sets `error` for a stray positional argument and yields true, so both
  // failures share one message and exit code 2.
  if (!ParseArguments(args, {"--folder"}, {"--json", "--help"}, parsed, error) ||
      (!parsed.positional.empty() && (error = "unexpected argument '" + parsed.positional.front() + "'", true))) {
    PrintError(err, "cameras", error + " (try vqx cameras --help)");
    return 2;
  }
  if (parsed.Has("--help")) {
    std::fputs(kUsage, out);
    return FlushResults(out, err, "cameras") ? 0 : 3;
  }
  // --folder defaults to /dev. An empty list is not an error: it prints an empty array with --json
  // or a line saying so, and exits 0.
  const std::vector<CameraInventory> cameras = ListCameras(parsed.Option("--folder").value_or("/dev"));
  if (parsed.Has("--json")) {
    JsonWriter json;
    json.BeginArray();
    for (const CameraInventory& camera : cameras) {
      json.BeginObject();
      json.Key("device");
      json.String(camera.path);
      json.Key("card");
      json.String(camera.card);
      json.Key("driver");
      json.String(camera.driver);
      json.Key("formats");
      json.BeginArray();
      for (const CameraFormat& format : camera.formats) {
        json.BeginObject();
        json.Key("format");
        json.String(format.fourcc);
        json.Key("description");
        json.String(format.description);
        json.Key("width");
        json.Integer(format.size.width);
        json.Key("height");
        json.Integer(format.size.height);
        json.Key("frames_per_second");
        json.BeginArray();
        for (double rate : format.framesPerSecond) json.Number(rate);
        json.EndArray();
        json.EndObject();
      }
      json.EndArray();
      json.Key("exposure_absolute");
      WriteRange(json, camera.exposure);
      json.Key("exposure_auto");
      json.Bool(camera.autoExposure);
      json.Key("manual_exposure");
      // Manual exposure counts as available when the inventory says so, or when an exposure range
      // exists and auto exposure is not reported.
      json.Bool(camera.manualExposure || (camera.exposure && !camera.autoExposure));
      json.Key("gain");
      WriteRange(json, camera.gain);
      json.Key("hflip");
      json.Bool(camera.hflip);
      json.Key("vflip");
      json.Bool(camera.vflip);
      json.Key("button_device");
      if (camera.buttonDevice.empty()) json.Null();
      else json.String(camera.buttonDevice);
      json.Key("verdict");
      json.String(Verdict(camera));
      json.EndObject();
    }
    json.EndArray();
    std::fprintf(out, "%s\n", json.Text().c_str());
  } else if (cameras.empty()) {
    std::fprintf(out, "no video capture device\n");
  } else {
    for (const CameraInventory& camera : cameras) {
      std::fprintf(out, "%s: \"%s\" (%s)\n", camera.path.c_str(), camera.card.c_str(), camera.driver.c_str());
      for (const CameraFormat& format : camera.formats) {
        std::fprintf(out, "  %-4s %4d x %-4d  %s fps  (%s)\n", format.fourcc.c_str(), format.size.width,
                     format.size.height, Rates(format.framesPerSecond).c_str(), format.description.c_str());
      }
      // The note on auto exposure appears only when the camera has it; manualExposure then chooses
      // whether it reads as switchable off or not.
      std::fprintf(out, "  exposure time (100 us): %s%s\n", Range(camera.exposure).c_str(),
                   camera.autoExposure ? (camera.manualExposure ? ", auto exposure can be switched off"
                                                                : ", auto exposure cannot be switched off")
                                       : "");
      std::fprintf(out, "  gain: %s\n", Range(camera.gain).c_str());
      std::fprintf(out, "  flips: horizontal %s, vertical %s\n", camera.hflip ? "yes" : "no",
                   camera.vflip ? "yes" : "no");
      std::fprintf(out, "  button: %s\n", camera.buttonDevice.empty() ? "not found" : camera.buttonDevice.c_str());
      std::fprintf(out, "  %s\n", Verdict(camera).c_str());
    }
  }
  // Output failures are found only at this final flush and give exit code 3.
  return FlushResults(out, err, "cameras") ? 0 : 3;
}
