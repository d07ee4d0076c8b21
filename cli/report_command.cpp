/*
 * Analyses one to three stored tool images with the setup of a calibration INI, writes their
 * measurement report as a PDF and prints the PDF's path. ReportInputs is filled step by step:
 * first the settings, the language file, the home folder's logo and text, the job and the gauge's
 * uncertainty. Then each image's result texts go either into the single current result or into the
 * snapshots V, H and D. ReportComposer reads the filled inputs once at the end.
 */
#include <cstdio>
#include <filesystem>

#include "cli/command_output.h"
#include "cli/commands.h"
#include "cli/measurement_report.h"
#include "cli/measurement_setup.h"
#include "cli/program_folder.h"
#include "imaging/bmp_codec.h"
#include "imaging/measurement.h"
#include "imaging/tool_image.h"
#include "measure/job_judgement.h"
#include "measure/numbers.h"
#include "measure/result_numbers.h"
#include "measure/result_texts.h"
#include "measure/uncertainty.h"
#include "measure/settings_file.h"
#include "measure/units.h"
#include "platform/atomic_file.h"
#include "platform/file_names.h"
#include "platform/language.h"
#include "platform/text_decoding.h"
#include "report/report_composer.h"

namespace {

constexpr const char* kUsage =
    "usage: vqx report FILE.CRY... --cal INI [--job ID] [--home DIR] [--material steel|bevel|pertinax]\n"
    "                  [--level L]\n"
    "  Writes the measurement report of tool images (.CRY) as a PDF and prints its path.\n"
    "  One file gives the report of the current result; two or three files are the\n"
    "  stored results V, H and D, in this order, side by side.\n"
    "  --cal INI      calibration and settings (units, digits, show flags, language,\n"
    "                 report options, SERIAL, PDFCOMPRESSION)\n"
    "  --job ID       the JOB ID (default DEFAULT); a job of the catalogue of the home\n"
    "                 folder adds its limits and the verdict of each result\n"
    "  --home DIR     home folder: the report goes to DIR/Reports; PRLOGO.bmp and\n"
    "                 PRLOGO.txt there are the report logo and text (default: the\n"
    "                 working folder)\n"
    "  --material M   channel material (default: MATERIAL of the INI, else steel)\n"
    "  --level L      width level, as for vqx analyse\n"
    "  The gauge's U (from section VELDRAQXUNCERTAINTY of the INI) stands beside depth and width.\n"
    "  Exit codes: 0 written, 2 usage error, 3 a file could not be read or written (also the\n"
    "  job catalogue, or the uncertainty of a job's verdict).\n";

// The texts of the main window and the report that come from the language
// file; a language that cannot be loaded is said and English stays.
void ApplyLanguage(const ProgramSettings& settings, ReportInputs& inputs, std::FILE* err) {
  // inputs.language is set only after a successful load, so a failed load leaves the English texts
  // and the language of the inputs untouched.
  LanguageStore store;
  if (const FileStatus loaded = store.LoadLanguage(ProgramFolder(), settings.Language); !loaded.ok) {
    std::fprintf(err, "vqx report: %s; the report is in English\n", loaded.message.c_str());
    return;
  }
  inputs.language = settings.Language;
  ApplyLanguageTexts(store, inputs);
}

// The user's logo and text of the home folder, else the brand logo. A logo
// or text that cannot be read is named; the report is made without it.
void ApplyUserLogo(const std::filesystem::path& home, ReportInputs& inputs, std::FILE* err) {
  // The brand logo is set first, so every path below that does not load a user logo leaves it in
  // place.
  inputs.logoBmp = DrawBrandLogo();
  std::error_code missing;
  // The name is matched regardless of case. symlink_status looks at the entry itself, so a broken
  // link still counts as present and its read error is reported.
  const std::filesystem::path logo = FindPathIgnoringCase(home, "PRLOGO.bmp");
  if (std::filesystem::exists(std::filesystem::symlink_status(logo, missing))) {
    Bitmap loaded;
    if (const FileStatus read = LoadBmpFile(loaded, logo); !read.ok) {
      std::fprintf(err, "vqx report: the report logo cannot be used: %s; the brand logo is printed\n",
                   read.message.c_str());
    } else {
      inputs.logoBmp = std::move(loaded);
    }
  }
  const std::filesystem::path textFile = FindPathIgnoringCase(home, "PRLOGO.txt");
  if (!std::filesystem::exists(std::filesystem::symlink_status(textFile, missing))) return;
  std::string text;
  // Only the first kReportTextFileBytes bytes are read, and the text is decoded to UTF-8 before it
  // is split into memo lines.
  if (const FileStatus read = ReadFileStart(textFile, text, kReportTextFileBytes); !read.ok) {
    std::fprintf(err, "vqx report: the report text cannot be used: %s\n", read.message.c_str());
    return;
  }
  inputs.memoLines = ReportTextLines(DecodeTextToUtf8(text));
}

// The settings dialog's level and fibre edits: millimetres with 3 decimals.
std::string LevelEditText(const MeasureState& state) {
  const TImgCalibration& cal = state.ImgCalibration;
  // A scale of 0 prints 0.000 instead of dividing by zero. Otherwise this is the inverse of the
  // --level conversion: level 14.17 at 3600 pixels per inch with factors 1 gives 0.100.
  if (cal.PixelPerInch == 0) return FormatFixed(0, 3);
  return FormatFixed(state.Level * cal.ZFaktor * cal.DFaktor * 25.4 / cal.PixelPerInch, 3);
}

std::string FiberEditText(const MeasureState& state) {
  // Converts the fibre from pixels to millimetres with the same zero guard; for example 36 pixels
  // at 3600 pixels per inch is 0.254.
  const double ppi = state.ImgCalibration.PixelPerInch;
  return FormatFixed(ppi == 0 ? 0 : state.Fiber * 25.4 / ppi, 3);
}

}  // namespace

int ReportCommand(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
  ParsedArguments parsed;
  std::string error;
  // A parse error exits 2 before --help is looked at.
  if (!ParseArguments(args, {"--cal", "--job", "--home", "--material", "--level"}, {"--help"}, parsed, error)) {
    std::fprintf(err, "vqx report: %s (try vqx report --help)\n", error.c_str());
    return 2;
  }
  if (parsed.Has("--help")) {
    std::fputs(kUsage, out);
    return 0;
  }
  // The count of files chooses the report kind below: more than one selects the stored-results
  // report.
  if (parsed.positional.empty() || parsed.positional.size() > 3) {
    std::fprintf(err, "vqx report: give one to three tool images (try vqx report --help)\n");
    return 2;
  }
  if (!parsed.Option("--cal")) {
    std::fprintf(err, "vqx report: --cal INI is needed (try vqx report --help)\n");
    return 2;
  }
  MeasurementSetup setup;
  int exitCode = 2;
  // PrepareSetup chooses the exit code itself: 3 for an unreadable INI, 2 for a bad option.
  if (!PrepareSetup(parsed, setup, error, exitCode)) {
    std::fprintf(err, "vqx report: %s\n", error.c_str());
    return exitCode;
  }
  const std::filesystem::path cal = *parsed.Option("--cal");
  // The settings are loaded again because PrepareSetup keeps them only in a local variable; a load
  // that failed there has already ended the command.
  const ProgramSettings settings = LoadSettings(cal);
  // Errors of current_path and absolute are ignored; on such an error the path comes back empty.
  std::error_code ignored;
  // Absolute, so the footer shows the full path of the report.
  const std::filesystem::path home = std::filesystem::absolute(
      parsed.Option("--home") ? std::filesystem::path(*parsed.Option("--home")) : std::filesystem::current_path(ignored),
      ignored);

  ReportInputs inputs;
  inputs.homeDir = home;
  inputs.programDir = ProgramFolder();
  inputs.pdfCompression = settings.PdfCompression;
  inputs.invImage = settings.InvImg;
  inputs.showOpen = settings.ShowOpen;
  inputs.showRadius = settings.ShowRadius;
  inputs.showAlpha = settings.ShowAlpha;
  inputs.showLevel = settings.ShowLevel;
  ApplyLanguage(settings, inputs, err);
  ApplyUserLogo(home, inputs, err);
  // The serial comes from this INI's settings and is set before GetSerial reads it for the report.
  setup.state.SNEditText = settings.Serial;
  inputs.serial = GetSerial(setup.state);
  if (const auto job = parsed.Option("--job")) inputs.jobId = *job;
  inputs.materialIndex = static_cast<int>(setup.material);
  inputs.fiberText = StrUnits(setup.state, setup.state.Fiber);
  inputs.mmLabel1 = inputs.mmLabel2 = inputs.RadiusLabel = UnitName(setup.state);
  // For a job of the catalogue the verdicts, and the gauge's U beside the results.
  std::optional<JobContext> job;
  // An unreadable catalogue ends with exit 3. A lookup that neither fails nor finds the job leaves
  // job empty, and the report then has no verdicts.
  if (parsed.Option("--job")) {
    JobContext found;
    FileStatus status;
    const JobLookup lookup = FindJobContext(home, inputs.jobId, setup.state, cal, found, status);
    if (lookup == JobLookup::Unreadable) {
      std::fprintf(err, "vqx report: %s\n", status.message.c_str());
      return 3;
    }
    if (lookup == JobLookup::Found) {
      job = found;
      // The verdict is filled in per image below; nullopt here means the job has not been judged
      // yet.
      inputs.job = ReportJobOf(setup.state, found.job, std::nullopt);
    }
  }
  // A refused budget leaves U out, as the main window does, and says why;
  // a job of the catalogue cannot be judged without it (refused above).
  UncertaintyBudget budget;
  // A budget that cannot be read is reported but does not stop the report; the depth and width U
  // texts then stay unset.
  if (const FileStatus read = ReadUncertaintyBudget(setup.state, cal, budget); !read.ok) {
    std::fprintf(err, "vqx report: %s\n", read.message.c_str());
  } else {
    const Uncertainty u = ExpandedUncertainty(budget);
    inputs.DepthU = UncertaintyText(setup.state, u.depth);
    inputs.WidthU = UncertaintyText(setup.state, u.width);
  }

  // With more than one file, file i goes to snapshot i, in the order V, H, D.
  const bool stored = parsed.positional.size() > 1;
  for (std::size_t i = 0; i < parsed.positional.size(); ++i) {
    const std::string& file = parsed.positional[i];
    MeasurementImages images;
    // Any unreadable image stops the whole command with exit 3, and no PDF is written.
    if (const FileStatus loaded = LoadBmpAsPng(images.iBild, file); !loaded.ok) {
      std::fprintf(err, "vqx report: %s\n", loaded.message.c_str());
      return 3;
    }
    // Every image is analysed with the same setup.state, and the level and fibre texts below are
    // taken from that state after this image's analysis.
    const MeasurementOutcome outcome = AnalyseStoredImage(setup.state, images, setup.material, setup.options);
    const ResultTexts& texts = outcome.texts;
    std::optional<Verdict> verdict;
    // Only the overall verdict of the judgement is kept for each image.
    if (job) verdict = JudgeMeasurement(*job, NumbersOf(setup.state, setup.material, outcome.shapeFound)).overall;
    if (stored) {
      ReportSnapshot& snapshot = inputs.snapshots[i];
      snapshot.down = true;
      snapshot.Img = std::move(images.rBild);
      snapshot.texts = {nullptr, texts.depth, texts.width, texts.open, texts.alphaV, texts.radius,
                        LevelEditText(setup.state), FiberEditText(setup.state)};
      snapshot.verdict = verdict;
    } else {
      inputs.DepthResult = texts.depth;
      inputs.WidthResult = texts.width;
      inputs.OpenResult = texts.open;
      inputs.RadiusResult = texts.radius;
      inputs.AlphaV = texts.alphaV;
      inputs.openGroupVisible = texts.openVisible;
      inputs.radiusGroupVisible = texts.radiusVisible;
      inputs.vGroupVisible = texts.alphaVisible;
      inputs.rBild = std::move(images.rBild);
      // For a single image the verdict goes into the job block only when the job was found.
      if (inputs.job) inputs.job->verdict = verdict;
    }
  }

  ReportEnvironment environment;
  // No viewer is opened; the composer's messages go to err with the command's prefix.
  environment.openViewer = false;
  environment.showMessage = [err](const std::string& message) { std::fprintf(err, "vqx report: %s\n", message.c_str()); };
  ReportComposer composer;
  const ReportOutcome outcome = composer.CreatePDF(stored ? kStoredResultsReport : kMeasurementReport, inputs, environment);
  if (!outcome.status.ok) {
    std::fprintf(err, "vqx report: %s\n", outcome.status.message.c_str());
    return 3;
  }
  // The path is the result: a report whose path cannot be printed is not done.
  std::fprintf(out, "%s\n", outcome.path.string().c_str());
  return FlushResults(out, err, "report") ? 0 : 3;
}
