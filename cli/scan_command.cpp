/*
 * Runs a whole scan from the command line, either with a simulated gauge over a described sample
 * or with a real camera. It then measures, optionally saves, judges against a job, records in the
 * history and prints the result. ScanCommand first collects the option errors into one message and
 * exits 2 when there is one. Next it builds the measurement setup, the job context, the language
 * and the gauge optics before the scan runs. After the scan, one MeasurementReport carries the
 * numbers, the judgement, the record id and, for a simulation, the sample's truth into the text or
 * JSON output.
 */
#include <unistd.h>

#include <cmath>
#include <cstdio>

#include "cli/camera_scan.h"
#include "cli/command_output.h"
#include "cli/history_records.h"
#include "cli/job_verdicts.h"
#include "cli/commands.h"
#include "cli/measurement_report.h"
#include "cli/program_folder.h"
#include "cli/simulated_scan.h"
#include "capture/reference_samples.h"

namespace {

constexpr const char* kUsage =
    "usage: vqx scan --simulate [--shape flat|trapezoid|v|round] [--depth MM] [--width MM]\n"
    "                [--angle DEG] [--radius MM] [--material steel|bevel|pertinax] [--cal INI]\n"
    "                [--level L] [--home DIR] [--job ID] [--record [--history-db URL]] [--seed N]\n"
    "                [--save FILE.CRY|FILE.jpg] [--station-gauge] [--optics SETTINGS] [--json | --json-lines]\n"
    "       vqx scan --camera DEV [--now] [--wait SECONDS] [--material M] [--cal INI] [--level L]\n"
    "                [--home DIR] [--job ID] [--record [--history-db URL]] [--save FILE.CRY|FILE.jpg]\n"
    "                [--json | --json-lines]\n"
    "  Takes a whole scan with the simulated gauge (live picture, key press, 14-frame\n"
    "  series, combination, analysis) and prints the result beside the sample's truth\n"
    "  and the error of each value.\n"
    "  --camera DEV   scans with the gauge's camera at DEV (/dev/video0) instead: waits for\n"
    "                 the gauge's key, takes the series with the camera's exposure steps and\n"
    "                 measures; vqx cameras shows what the camera offers\n"
    "  --now          (--camera) starts the series at once instead of waiting for the key\n"
    "  --wait SECONDS (--camera) how long to wait for the key (default 60)\n"
    "  --shape S      sample shape (default trapezoid)\n"
    "  --depth MM     depth (default 0.5)        --width MM   width at the surface (default 1.0)\n"
    "  --angle DEG    trapezoid only: flank angle from the vertical (default 15); the\n"
    "                 flanks must not meet above the bottom\n"
    "  --radius MM    round only: bottom radius (default half the width), at most the\n"
    "                 radius of the arc through both edges and the bottom\n"
    "  --material M   channel material (default: MATERIAL of the INI, else steel)\n"
    "  --cal INI      calibration and settings; the simulated gauge is built to match it\n"
    "                 (without: the ideal gauge of 3600 pixels per inch, as vqx analyse)\n"
    "  --level L      width level: 0 the surface, -1..-6 the flank points, > 0 millimetres\n"
    "                 below the surface\n"
    "  --home DIR     home folder: its VELDRAQX.INI is the calibration unless --cal is\n"
    "                 given, and its job catalogue (VELDRAQXJOBS.INI) holds the jobs\n"
    "  --job ID       judges each measurement against the job's tolerances with the\n"
    "                 gauge's uncertainty: OK, NOT OK or NOT DECIDABLE (vqx jobs)\n"
    "  --record       records the measurement in the history of the home folder\n"
    "                 (VELDRAQXHISTORY.sqlite, its tool image under History/; vqx history)\n"
    "                 and sends it to the shop's shared history when one is named\n"
    "  --history-db URL  the shop's shared history, postgresql://user@host/db (default:\n"
    "                 HISTORYDB of VELDRAQX.INI); the password from ~/.pgpass or PGPASSWORD.\n"
    "                 Unreachable, the record waits in the home folder (\"history offline\")\n"
    "  --seed N       sensor noise seed, a whole number 0..4294967295 (default 1)\n"
    "  --station-gauge  the sample lies under the calibration station's simulated gauge (the\n"
    "                 one vqx calibrate --simulate calibrates, with its own scale, depth\n"
    "                 response, tilt and trapezoid) instead of a gauge built to match --cal\n"
    "  --optics SETTINGS  other optics of the simulated gauge: name=value[,name=value...]\n"
    "                 (the properties of docs/simulated-gauge.md, e.g. steel.glowFraction=0.05)\n"
    "  --save FILE    the tool image of the scan (.CRY) or a JPEG of the result picture (.jpg)\n"
    "  --json         the result as a JSON object, with \"truth\" (--json-lines: the same)\n"
    "  Exit codes: 0 measured (also when no channel was found), 1 the scan did not run,\n"
    "  2 usage error, 3 a file could not be read or written.\n";

// π, for turning the trapezoid limit from radians into degrees.
constexpr double kPi = 3.14159265358979323846;

// Only "v" is also accepted in upper case; an unknown word leaves shape unchanged and returns
// false.
bool ParseShape(const std::string& text, synth::ChannelShape& shape) {
  if (text == "flat") shape = synth::ChannelShape::Flat;
  else if (text == "trapezoid") shape = synth::ChannelShape::Trapezoid;
  else if (text == "v" || text == "V") shape = synth::ChannelShape::V;
  else if (text == "round") shape = synth::ChannelShape::Round;
  else return false;
  return true;
}

// Three decimals with the unit: 0.5 becomes "0.500 mm".
std::string Millimetres(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f mm", value);
  return text;
}

// A sample that fits the picture and is the shape it names: positive sizes,
// a depth the image can show, trapezoid flanks that do not meet above the
// bottom, a bottom arc that reaches the edges.
bool CheckSample(const SimulatedSample& sample, std::string& error) {
  // The first failing rule sets error. The tests are negated so that a NaN size fails them too.
  const double half = sample.widthMm / 2;
  if (!(sample.depthMm > 0 && sample.depthMm <= 4)) {
    error = "--depth must lie above 0 and at most 4 mm";
  } else if (!(sample.widthMm > 0 && sample.widthMm <= 8)) {
    error = "--width must lie above 0 and at most 8 mm";
  } else if (sample.shape == synth::ChannelShape::Trapezoid) {
    // This is the flank angle at which both flanks meet exactly at the bottom, atan(half width /
    // depth). Example: width 1.0 and depth 0.5 give atan(1) = 45 degrees, so angles from 0 up to
    // below 45 are allowed.
    const double steepest = std::atan(half / sample.depthMm) * 180 / kPi;
    if (!(sample.flankAngle >= 0 && sample.flankAngle < steepest)) {
      char text[160];
      std::snprintf(text, sizeof text,
                    "--angle must lie from 0 to below %.1f degrees: the flanks of a %.3g mm deep, %.3g mm wide "
                    "trapezoid meet at the bottom there",
                    steepest, sample.depthMm, sample.widthMm);
      error = text;
    }
  } else if (sample.shape == synth::ChannelShape::Round) {
    // This is the radius of the circle through both top edges and the bottom point, (h² + d²) /
    // 2d. Example: width 1.0 and depth 0.5 give (0.25 + 0.25) / 1 = 0.5 mm, so the default of half
    // the width just passes.
    const double widest = (half * half + sample.depthMm * sample.depthMm) / (2 * sample.depthMm);
    if (!(sample.bottomRadiusMm >= 0.01 && sample.bottomRadiusMm <= widest)) {
      error = "--radius must lie from 0.01 to " + Millimetres(widest) +
              ": a wider bottom arc does not reach the edges of this sample";
    }
  }
  return error.empty();
}

// The sign is always written: -0.012 becomes "-0.012 mm" and 0.012 becomes "+0.012 mm".
std::string SignedMillimetres(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%+.3f mm", value);
  return text;
}

// The sample and the error of each measured value against it.
void PrintTruth(std::FILE* out, const SimulatedSample& sample, const MeasurementReport& report, bool surfaceLevel) {
  // Precondition: report.truth must be set, since it is dereferenced for the shape name;
  // ScanCommand sets it for every simulated scan before calling this.
  std::fprintf(out, "sample: %s, depth %s, width %s", report.truth->shape.c_str(), Millimetres(sample.depthMm).c_str(),
               Millimetres(sample.widthMm).c_str());
  if (sample.shape == synth::ChannelShape::Trapezoid) std::fprintf(out, ", flank angle %.1f\u00b0", sample.flankAngle);
  if (sample.shape == synth::ChannelShape::Round) {
    std::fprintf(out, ", bottom radius %s", Millimetres(sample.bottomRadiusMm).c_str());
  }
  std::fprintf(out, "\n");
  // When no channel was found, only the sample line is printed.
  if (!report.channelFound) return;
  const ResultNumbers& n = report.numbers;
  std::string errors = "error: depth " + SignedMillimetres(n.depthMm - sample.depthMm);
  // Width is compared only at surface level, where the sample's width is the one measured;
  // non-finite results are skipped.
  if (surfaceLevel && std::isfinite(n.widthMm)) errors += ", width " + SignedMillimetres(n.widthMm - sample.widthMm);
  if (sample.shape == synth::ChannelShape::Round && std::isfinite(n.radiusMm)) {
    errors += ", bottom radius " + SignedMillimetres(n.radiusMm - sample.bottomRadiusMm);
  }
  std::fprintf(out, "%s\n", errors.c_str());
}

}  // namespace

int ScanCommand(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
  ParsedArguments parsed;
  std::string error;
  const bool parsedOk =
      ParseArguments(args, {"--shape", "--depth", "--width", "--angle", "--radius", "--material", "--cal", "--level",
                            "--seed", "--save", "--home", "--job", "--camera", "--wait", "--history-db", "--optics"},
                     {"--simulate", "--json", "--json-lines", "--record", "--station-gauge", "--help", "--now"}, parsed,
                     error);
  // The help text is flushed too, so a closed pipe gives exit 3.
  if (parsedOk && parsed.Has("--help")) {
    std::fputs(kUsage, out);
    return FlushResults(out, err, "scan") ? 0 : 3;
  }
  // Exactly one of --simulate and --camera DEV is required.
  const auto camera = parsed.Option("--camera");
  if (parsedOk && !parsed.Has("--simulate") && !camera) error = "a scan needs --simulate or --camera DEV";
  if (parsedOk && parsed.Has("--simulate") && camera) error = "--simulate and --camera exclude each other";
  if (parsedOk && camera) {
    // The sample, seed and optics options belong to the simulation; only the first one found is
    // named.
    for (const char* option : {"--shape", "--depth", "--width", "--angle", "--radius", "--seed", "--optics",
                               "--station-gauge"}) {
      if (error.empty() && (parsed.Option(option) || parsed.Has(option))) {
        error = std::string(option) + " applies to --simulate only";
      }
    }
  }
  if (parsedOk && !camera) {
    for (const char* option : {"--wait", "--now"}) {
      if (error.empty() && (parsed.Option(option) || parsed.Has(option))) {
        error = std::string(option) + " applies to --camera only";
      }
    }
  }
  CameraScanOptions cameraOptions;
  if (camera) cameraOptions.device = *camera;
  cameraOptions.now = parsed.Has("--now");
  // --wait is parsed only when it is given; a parsed value outside the range above 0 up to 3600
  // seconds is refused, and the negated test refuses NaN too.
  if (error.empty() && parsed.Option("--wait") && NumberOption(parsed, "--wait", cameraOptions.waitSeconds, error) &&
      !(cameraOptions.waitSeconds > 0 && cameraOptions.waitSeconds <= 3600)) {
    error = "--wait must lie above 0 and at most 3600 seconds";
  }
  // A stray positional argument replaces any earlier message.
  if (parsedOk && !parsed.positional.empty()) error = "unexpected argument '" + parsed.positional.front() + "'";
  SimulatedSample sample;
  sample.shape = synth::ChannelShape::Trapezoid;
  std::uint32_t seed = 1;
  if (error.empty() && parsed.Option("--shape") && !ParseShape(*parsed.Option("--shape"), sample.shape)) {
    error = "unknown shape '" + *parsed.Option("--shape") + "' (flat, trapezoid, v or round)";
  }
  // Both flags come from the parsed shape and are reused below for the option checks, the default
  // angle and the truth.
  const bool trapezoid = sample.shape == synth::ChannelShape::Trapezoid;
  const bool round = sample.shape == synth::ChannelShape::Round;
  if (error.empty() && parsed.Option("--angle") && !trapezoid) error = "--angle applies to a trapezoid sample only";
  if (error.empty() && parsed.Option("--radius") && !round) error = "--radius applies to a round sample only";
  // The default flank angle is 15 degrees for a trapezoid and 0 for other shapes; --angle has
  // already been refused for other shapes.
  sample.flankAngle = trapezoid ? 15 : 0;
  if (error.empty()) {
    // The && chain stops at the first bad number, and its message stays in error.
    NumberOption(parsed, "--depth", sample.depthMm, error) && NumberOption(parsed, "--width", sample.widthMm, error) &&
        NumberOption(parsed, "--angle", sample.flankAngle, error) && SeedOption(parsed, "--seed", seed, error);
  }
  // The default of half the width is set after --width is read, so it follows that width: --width
  // 2 gives 1 mm unless --radius is given.
  sample.bottomRadiusMm = sample.widthMm / 2;
  if (error.empty()) NumberOption(parsed, "--radius", sample.bottomRadiusMm, error);
  // Checked only after every size is known, because the angle and radius limits depend on depth
  // and width.
  if (error.empty()) CheckSample(sample, error);
  std::vector<OpticsSetting> opticsSettings;
  if (error.empty() && parsed.Option("--optics")) ParseOpticsSettings(*parsed.Option("--optics"), opticsSettings, error);
  if (error.empty() && parsed.Has("--json") && parsed.Has("--json-lines")) {
    error = "--json and --json-lines exclude each other";
  }
  SaveKind saveKind = SaveKind::ToolImage;
  const auto save = parsed.Option("--save");
  if (error.empty() && save) SaveKindOf(*save, saveKind, error);
  // place serves only to check the history choice early, as a usage error; it goes out of scope
  // after the check.
  if (HistoryPlace place("."); error.empty() && parsed.Has("--record")) {
    if (const FileStatus chosen = HistoryPlaceOf(parsed, place); !chosen.ok) error = chosen.message;
  }
  if (!error.empty()) {
    PrintError(err, "scan", error + " (try vqx scan --help)");
    return 2;
  }
  // Runs before PrepareSetup, which takes the calibration from the parsed options.
  CalibrationOfHome(parsed);
  MeasurementSetup setup;
  if (int code = 0; !PrepareSetup(parsed, setup, error, code)) {
    PrintError(err, "scan", error);
    return code;
  }
  std::optional<JobContext> job;
  // PrepareJob chooses the exit code on failure, as PrepareSetup does.
  if (int code = 0; !PrepareJob(parsed, setup.state, job, error, code)) {
    PrintError(err, "scan", error);
    return code;
  }
  // The sample is of the material the program is set to measure.
  sample.material = setup.material == Material::Pertinax ? synth::Material::Pertinax : synth::Material::Steel;
  LanguageStore language = CreateLanguage();
  // The scan loads English regardless of the INI's language; if that file cannot be loaded, the
  // scan did not run, exit 1.
  if (const FileStatus loaded = language.LoadLanguage(ProgramFolder(), "English"); !loaded.ok) {
    PrintError(err, "scan", loaded.message);
    return 1;
  }
  // Progress and the key prompt are shown only when err is a terminal, so redirected output gets
  // no carriage-return lines.
  const bool showProgress = isatty(fileno(err));
  // The gauge: the station's own, or one built to match the calibration.
  const bool stationGauge = parsed.Has("--station-gauge");
  // With --station-gauge the sample is also moved under the station's gauge by UnderGauge below;
  // the seed goes into the optics in both cases.
  GaugeOptics optics =
      stationGauge ? TrueOptics(kSimulatedGaugeTruth, seed) : OpticsOf(setup.state.ImgCalibration, seed);
  // The parsed --optics settings are applied on top of the chosen base optics.
  ApplyOpticsSettings(opticsSettings, optics, error);
  const SimulatedSample laid = stationGauge ? UnderGauge(kSimulatedGaugeTruth, sample) : sample;
  SimulatedScan scan;
  const auto showPercent = [&](int percent) {
    if (showProgress) std::fprintf(err, "\rscanning %3d %%", percent);
  };
  const auto showMessage = [&](const std::string& text) { PrintError(err, "scan", text); };
  if (camera && !cameraOptions.now && showProgress) {
    std::fprintf(err, "press the gauge's key (waiting %g seconds)\n", cameraOptions.waitSeconds);
  }
  const bool done = camera ? RunCameraScan(setup, cameraOptions, language, scan, error, showPercent, showMessage)
                           : RunSimulatedScan(setup, laid, optics, language, scan, error, showPercent, showMessage);
  // Spaces overwrite the progress line, and the cursor returns to the start of the line.
  if (showProgress) std::fputs("\r               \r", err);
  if (!done) {
    PrintError(err, "scan", error);
    return 1;
  }
  // A failed save is reported and later gives exit 3, but the measurement is still judged,
  // recorded and printed.
  int exitCode = 0;
  std::string name = camera ? "camera scan" : "simulated scan";
  if (save) {
    const FileStatus saved = SaveResult(*save, saveKind, scan.image, scan.picture);
    if (saved.ok) {
      // The saved file's name labels the result instead of "camera scan" or "simulated scan".
      name = *save;
    } else {
      PrintError(err, "scan", saved.message);
      exitCode = 3;
    }
  }
  MeasurementReport report = MakeReport(setup.state, setup.material, name, scan.outcome);
  if (job) report.judgement = JudgeMeasurement(*job, report.numbers);
  bool unrecorded = false;
  if (parsed.Has("--record")) {
    long long id = 0;
    std::string offline;
    // An offline notice is printed whether or not recording succeeded.
    const FileStatus recorded = RecordReport(parsed, report, setup.state, setup.material, scan.image, id, offline);
    if (!offline.empty()) PrintError(err, "scan", offline);
    if (recorded.ok) {
      report.recordId = id;
    } else {
      PrintError(err, "scan", "the measurement was not recorded: " + recorded.message);
      // A failed record does not stop the output; it only makes the final exit code 3.
      unrecorded = true;
    }
  }
  // Indexed by the numeric value of synth::ChannelShape, so this order must follow that enum's
  // numbering.
  const char* shapeNames[] = {"flat", "trapezoid", "v", "round"};
  if (!camera) {
    // In the truth the radius is 0 for any shape other than round.
    report.truth = SampleTruth{shapeNames[static_cast<int>(sample.shape)], sample.depthMm, sample.widthMm,
                               sample.flankAngle, round ? sample.bottomRadiusMm : 0};
  }
  if (parsed.Has("--json") || parsed.Has("--json-lines")) {
    JsonWriter writer;
    WriteReport(writer, report);
    std::fprintf(out, "%s\n", writer.Text().c_str());
  } else {
    std::fprintf(out, "%s\n", ReportLine(setup.state, report).c_str());
    // Truth and errors are printed only for a simulation; Level == 0 marks the surface level,
    // where the width is comparable.
    if (!camera) PrintTruth(out, sample, report, setup.state.Level == 0);
  }
  if (!FlushResults(out, err, "scan")) return 3;
  // A flush failure, then a failed record, then a failed save give exit 3; otherwise the result is
  // 0.
  return unrecorded ? 3 : exitCode;
}
