/*
 * Builds the measurement state for the command-line tools. It starts from an ideal calibration;
 * with --cal it then loads that INI's calibration and settings, and it applies the material and
 * width level options last. PrepareSetup sets exitCode to 3 for an unreadable file, to 2 for an
 * option error and to 0 on success, so callers can return it directly.
 */
#include "cli/measurement_setup.h"

#include <cmath>
#include <filesystem>

#include "measure/calibration_file.h"
#include "measure/settings_file.h"
#include "platform/profile_file.h"

// LoadCal with an empty path gives the uncalibrated defaults; the correction factors are then set
// to 1, so none of them scales the results.
void IdealCalibration(MeasureState& state) {
  LoadCal(state, std::filesystem::path());  // the defaults of an uncalibrated gauge
  TImgCalibration& cal = state.ImgCalibration;
  cal.WFaktor = cal.PWFaktor = cal.DFaktor = cal.WVFaktor = cal.DVFaktor = 1;
  cal.RFaktor = 1;
}

namespace {

// A negative level must be a whole number from -1 to -6 and is stored as given; zero or a positive
// depth in millimetres is converted to pixels.
bool LevelOption(const ParsedArguments& args, MeasureState& state, std::string& error) {
  if (!args.Option("--level")) return true;
  double level = 0;
  if (!NumberOption(args, "--level", level, error)) return false;
  if (level < 0) {
    if (level < -6 || level != std::floor(level)) {
      error = "--level below 0 names a stored flank point, -1 to -6";
      return false;
    }
    state.Level = level;
    return true;
  }
  if (!std::isfinite(level)) {
    error = "--level needs a depth in millimetres";
    return false;
  }
  const TImgCalibration& cal = state.ImgCalibration;
  // Example: 0.1 mm at 3600 pixels per inch, with ZFaktor and DFaktor both 1, gives 0.1 * 3600 /
  // 25.4 ≈ 14.17.
  state.Level = level * cal.PixelPerInch / 25.4 / cal.ZFaktor / cal.DFaktor;
  return true;
}

}  // namespace

bool PrepareSetup(const ParsedArguments& args, MeasurementSetup& setup, std::string& error, int& exitCode) {
  ProgramSettings settings;
  IdealCalibration(setup.state);
  if (const auto cal = args.Option("--cal")) {
    // A file that cannot be read is an error, never a quiet fall-back to defaults.
    std::string bytes;
    // The file is read as bytes first, so a missing or unreadable INI fails with exit 3 before
    // LoadCal and LoadSettings parse it.
    if (const FileStatus readable = ReadProfileFile(*cal, bytes); !readable.ok) {
      error = readable.message;
      exitCode = 3;
      return false;
    }
    if (const FileStatus loaded = LoadCal(setup.state, *cal); !loaded.ok) {
      error = loaded.message;
      exitCode = 3;
      return false;
    }
    settings = LoadSettings(*cal);
    if (!settings.status.ok) {
      error = settings.status.message;
      exitCode = 3;
      return false;
    }
    // The gauge a record of the history names.
    setup.state.SNEditText = settings.Serial;
  }
  // From here on any failure is an option error, exit 2.
  exitCode = 2;
  ApplySettings(settings, setup.state);
  setup.options.showOpen = settings.ShowOpen;
  setup.options.showAlpha = settings.ShowAlpha;
  setup.options.showRadius = settings.ShowRadius;
  setup.material = MaterialFromIndex(settings.Material);
  if (const auto material = args.Option("--material")) {
    if (!ParseMaterial(material->c_str(), setup.material)) {
      error = "unknown material '" + *material + "' (steel, bevel or pertinax)";
      return false;
    }
  }
  if (!LevelOption(args, setup.state, error)) return false;
  exitCode = 0;
  return true;
}
