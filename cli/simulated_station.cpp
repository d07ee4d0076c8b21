/*
 * Provides the simulated calibration station: the text of its station file, live frames and scans
 * of samples laid under the gauge, and the loading of the home folder's calibration, settings and
 * English messages. SimulatedStation hands out noise seeds in turn, so each LiveFrame or Scan call
 * takes nextSeed_ and advances it; repeated calls see different noise, while a run started from
 * the same seed repeats exactly.
 */
#include "cli/simulated_station.h"

#include "capture/simulated_optics.h"
#include "cli/program_folder.h"
#include "imaging/scan_sequence.h"
#include "measure/calibration_file.h"
#include "measure/settings_file.h"
#include "shell/startup.h"

namespace {

constexpr double kMillimetresPerInch = 25.4;

}  // namespace

// The station's linearity references D1..D4 are the calibration window's
// defaults, channels 0.1, 0.2, 0.3 and 0.4 mm deep; D5 is only shown in the
// grid.
std::string SimulatedStationFileText() {
  return "[VELDRAQX]\r\n"
         "ISEICH=" + std::to_string(kCalibrationStationCode) + "\r\n"
         "[VELDRAQXCALSETUP]\r\n"
         "CALTOP=320\r\n"
         "CALB=97\r\n"
         "CALD=2100\r\n"
         "CALW=3000\r\n"
         "COUNTH=3\r\n"
         "LEVEL=0\r\n"
         "[VELDRAQXSETUP]\r\n"
         "D1=100\r\n"
         "D2=200\r\n"
         "D3=300\r\n"
         "D4=400\r\n"
         "D5=500\r\n";
}

SimulatedStation::SimulatedStation(const GaugeTruth& gauge, std::uint32_t seed, const std::vector<OpticsSetting>& optics)
    : gauge_(gauge), optics_(optics), nextSeed_(seed) {}

GaugeOptics SimulatedStation::Optics(std::uint32_t seed) const {
  GaugeOptics optics = TrueOptics(gauge_, seed);
  std::string ignored;
  // Any message from applying the settings is discarded here.
  ApplyOpticsSettings(optics_, optics, ignored);
  return optics;
}

Bitmap SimulatedStation::LiveFrame(const SimulatedSample& sample, const CameraSettings& camera) {
  // The post-increment means this frame uses the current seed and the next frame or scan the one
  // after.
  const SimulatedOptics optics(UnderGauge(gauge_, sample), Optics(nextSeed_++));
  Bitmap frame;
  optics.Render(camera, 0, frame);
  Bitmap shown;
  // The rendered frame is flipped before it is returned, since the camera window keeps frames
  // mirrored top to bottom.
  MirrorFrame(frame, shown);
  return shown;
}

bool SimulatedStation::Scan(MeasurementSetup& setup, const SimulatedSample& sample, const LanguageStore& language,
                            SimulatedScan& scan, std::string& error) {
  // Shares the seed sequence with LiveFrame; no progress or message callbacks are handed to the
  // scan.
  return RunSimulatedScan(setup, UnderGauge(gauge_, sample), Optics(nextSeed_++), language, scan, error);
}

std::filesystem::path StationHome(const ParsedArguments& parsed) {
  if (const auto home = parsed.Option("--home")) return *home;
  std::error_code ignored;
  // When the working folder cannot be read, current_path with an error code yields an empty path
  // rather than throwing.
  return std::filesystem::current_path(ignored);
}

FileStatus LoadStationState(const std::filesystem::path& fileInUse, MeasureState& state) {
  const FileStatus loaded = LoadCal(state, fileInUse);
  // The settings are applied even when the calibration is refused; the returned status describes
  // the calibration load only.
  ApplySettings(LoadSettings(fileInUse), state);
  // Set after ApplySettings, so the fixed units and three decimals override whatever the file
  // holds.
  state.Units = kMillimetresPerInch;
  state.Digits = 3;
  return loaded;
}

bool LoadStationLanguage(LanguageStore& language, std::string& error) {
  language = CreateLanguage();
  const FileStatus loaded = language.LoadLanguage(ProgramFolder(), "English");
  if (!loaded.ok) error = loaded.message;
  return loaded.ok;
}
