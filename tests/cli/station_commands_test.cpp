// vqx calibrate and verify as a technician runs them: the life of a
// simulated gauge from its calibration to its verification, and the
// mistakes a user can make on the command line.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "capture/reference_samples.h"
#include "cli/simulated_station.h"
#include "measure/numbers.h"
#include "platform/profile_file.h"
#include "tests/cli/vqx_run.h"

namespace {

// The lines of `text` that start with `step` + ":".
std::vector<std::string> Steps(const std::string& text, const std::string& step) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(step + ":", 0) == 0) lines.push_back(line);
  }
  return lines;
}

bool Has(const std::string& line, const std::string& what) { return line.find(what) != std::string::npos; }

// The number after `key` + " " in a step line.
double Field(const std::string& line, const std::string& key) {
  const std::size_t at = line.find(key + " ");
  return at == std::string::npos ? -1e9 : std::strtod(line.c_str() + at + key.size() + 1, nullptr);
}

std::size_t FilesIn(const std::filesystem::path& folder) {
  std::error_code ignored;
  if (!std::filesystem::is_directory(folder, ignored)) return 0;
  std::size_t n = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) n += entry.is_regular_file() ? 1 : 0;
  return n;
}

// The whole life of the simulated gauge, without any help: every linearity
// point of the station lies within the check, so the certificate follows.
TEST(StationCommands, CalibrateThenVerifyTheSimulatedGauge) {
  TempFolder home;
  const std::string h = home.Path().string();
  const VqxOutput calibration = RunVqx("calibrate --simulate --home " + h + " --serial 42", home);
  EXPECT_NE(calibration.err.find("VELDRAQXEICH.INI written for the simulated gauge"), std::string::npos)
      << calibration.err;
  EXPECT_EQ(calibration.exitCode, 0) << calibration.out << calibration.err;

  const std::vector<std::string> max = Steps(calibration.out, "max");
  ASSERT_EQ(max.size(), 1u) << calibration.out;
  EXPECT_TRUE(Has(max[0], "BRTolShape green")) << max[0];
  const std::vector<std::string> captures = Steps(calibration.out, "capture");
  ASSERT_EQ(captures.size(), 3u) << calibration.out;
  EXPECT_TRUE(Has(captures[0], "CountHLabel 1/3, sounds OK")) << captures[0];
  EXPECT_TRUE(Has(captures[2], "CountHLabel 3/3")) << captures[2];
  EXPECT_TRUE(Has(captures[2], "DimShape green, sounds tada")) << captures[2];
  EXPECT_NEAR(Field(captures[2], "BWidth"), 3.0, 0.01 + 1e-9);
  EXPECT_NEAR(Field(captures[2], "BHeight"), 2.1, 0.008 + 1e-9);
  // The scale and depth factor found are the gauge's own, not the nominal ones.
  const std::vector<std::string> summary = Steps(calibration.out, "summary");
  ASSERT_EQ(summary.size(), 1u);
  EXPECT_NEAR(Field(summary[0], "PixelPerInch"), kSimulatedGaugeTruth.pixelsPerInch,
              0.005 * kSimulatedGaugeTruth.pixelsPerInch);
  EXPECT_NEAR(Field(summary[0], "ZFaktor"), kSimulatedGaugeTruth.zFactor, 0.005);

  const std::vector<std::string> linearity = Steps(calibration.out, "linearity");
  ASSERT_EQ(linearity.size(), 4u);
  for (const std::string& line : linearity) {
    EXPECT_TRUE(Has(line, "taken yes, sounds OK")) << line;
    EXPECT_LT(std::abs(Field(line, "DIFF")), 0.015) << line;
  }
  const std::vector<std::string> certificate = Steps(calibration.out, "certificate");
  ASSERT_EQ(certificate.size(), 1u);
  EXPECT_TRUE(Has(certificate[0], "BRTolShape green, DimShape green, written yes")) << certificate[0];
  EXPECT_TRUE(Has(certificate[0], "CALReports")) << certificate[0];

  // The calibration, its device file, the linearisation table, the linearity
  // file and the certificate.
  const std::string inUse = ReadBytes(home / "VELDRAQX.INI");
  EXPECT_TRUE(Has(inUse, "SERIAL=00042")) << inUse;
  EXPECT_FALSE(Has(inUse, "PixelPerInch=3600")) << inUse;
  EXPECT_FALSE(Has(inUse, "LUTX1=0.00000")) << inUse;
  EXPECT_TRUE(Has(inUse, "LUTX5=2.10000")) << inUse;
  EXPECT_TRUE(std::filesystem::exists(home / "VELDRAQXINI" / "00042_VELDRAQX.INI"));
  EXPECT_TRUE(std::filesystem::exists(home / "VELDRAQXINI" / "00042_LIN.TXT"));
  EXPECT_EQ(FilesIn(home / "CALReports"), 1u);

  const VqxOutput verification = RunVqx("verify --simulate --home " + h + " --captures 10", home);
  EXPECT_EQ(verification.exitCode, 0) << verification.out << verification.err;
  const std::vector<std::string> checks = Steps(verification.out, "capture");
  ASSERT_EQ(checks.size(), 10u) << verification.out << verification.err;
  for (const std::string& line : checks) {
    EXPECT_TRUE(Has(line, "DepthShape green, result pass, sounds OK")) << line;
    EXPECT_NEAR(Field(line, "BDepth"), 0.52, 0.01);
    EXPECT_NEAR(Field(line, "BWidth"), 3.0, 0.02);
  }
  const std::vector<std::string> statistics = Steps(verification.out, "statistics");
  ASSERT_EQ(statistics.size(), 1u);
  EXPECT_TRUE(Has(statistics[0], "CountLabel 10")) << statistics[0];
  EXPECT_TRUE(Has(statistics[0], "passes 10/10")) << statistics[0];
  const std::vector<std::string> report = Steps(verification.out, "report");
  ASSERT_EQ(report.size(), 1u);
  EXPECT_TRUE(Has(report[0], "VerifyPDF enabled, written yes")) << report[0];
  EXPECT_TRUE(Has(report[0], "VerifyReports")) << report[0];
  EXPECT_EQ(FilesIn(home / "VerifyReports"), 1u);
  // The targets are written with the report.
  EXPECT_TRUE(Has(ReadBytes(home / "VELDRAQX.INI"), "TD=520")) << ReadBytes(home / "VELDRAQX.INI");
}

// A station whose second linearity reference is a 0.15 mm channel, which
// lies in the shallow band the road cannot read (docs/accuracy.md): without
// --accept the point is refused and the calibration ends without a table or
// certificate; with it the technician takes the point knowingly.
TEST(StationCommands, ALinearityPointOutOfToleranceIsTakenOnlyWithAccept) {
  const std::string station =
      "[VELDRAQX]\r\nISEICH=5731\r\n[VELDRAQXCALSETUP]\r\nCALTOP=320\r\nCALB=104\r\nCALD=2100\r\n"
      "CALW=3000\r\nCOUNTH=3\r\n[VELDRAQXSETUP]\r\nD1=100\r\nD2=150\r\nD3=300\r\nD4=400\r\n";
  TempFolder home;
  WriteBytes(home / "VELDRAQXEICH.INI", station);
  const VqxOutput run = RunVqx("calibrate --simulate --home " + home.Path().string() + " --json", home);
  EXPECT_EQ(run.exitCode, 1);
  // D1 is taken; D2 (0.15 mm) is asked about, refused, and nothing follows it.
  EXPECT_TRUE(Has(run.out, "\"REF\":\"0.100\",\"Depth\":")) << run.out;
  EXPECT_TRUE(Has(run.out, "\"REF\":\"0.150\",\"Depth\":\"\",\"taken\":\"no\"")) << run.out;
  EXPECT_TRUE(Has(run.out, "trotzdem \u00fcbernehmen? -> No")) << run.out;
  EXPECT_FALSE(Has(run.out, "\"REF\":\"0.300\"")) << run.out;
  // The calibration itself is saved, the table and the certificate are not.
  EXPECT_TRUE(Has(run.out, "\"step\":\"save\"")) << run.out;
  EXPECT_TRUE(Has(run.out, "\"certificate\":\"not written\"")) << run.out;
  EXPECT_TRUE(Has(ReadBytes(home / "VELDRAQX.INI"), "PixelPerInch="));
  EXPECT_FALSE(Has(ReadBytes(home / "VELDRAQX.INI"), "LUTX1="));
  EXPECT_EQ(FilesIn(home / "CALReports"), 0u);

  const VqxOutput accepted = RunVqx("calibrate --simulate --home " + home.Path().string() + " --accept", home);
  EXPECT_EQ(accepted.exitCode, 0) << accepted.out << accepted.err;
  const std::vector<std::string> linearity = Steps(accepted.out, "linearity");
  ASSERT_EQ(linearity.size(), 4u) << accepted.out;
  EXPECT_TRUE(Has(linearity[1], "REF 0.150")) << linearity[1];
  EXPECT_GE(std::abs(Field(linearity[1], "DIFF")), 0.015) << linearity[1];
  EXPECT_TRUE(Has(linearity[1], "taken yes, sounds FAIL")) << linearity[1];
  EXPECT_TRUE(Has(ReadBytes(home / "VELDRAQX.INI"), "LUTX1=")) << ReadBytes(home / "VELDRAQX.INI");
  EXPECT_EQ(FilesIn(home / "CALReports"), 1u);
}

// A station file that leaves the linearity references to the calibration
// window's defaults (D1..D4 = 0.100 .. 0.400 mm, as the one written for the
// simulated gauge lists them): the calibration takes all four without a
// question and issues the certificate.
TEST(StationCommands, TheDefaultLinearityReferencesCalibrateWithoutAQuestion) {
  TempFolder home;
  WriteBytes(home / "VELDRAQXEICH.INI",
             "[VELDRAQX]\r\nISEICH=5731\r\n[VELDRAQXCALSETUP]\r\nCALTOP=320\r\nCALB=104\r\nCALD=2100\r\n"
             "CALW=3000\r\nCOUNTH=3\r\nLEVEL=0\r\n");
  const VqxOutput run = RunVqx("calibrate --simulate --home " + home.Path().string() + " --seed 7", home);
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  const std::vector<std::string> setup = Steps(run.out, "setup");
  ASSERT_EQ(setup.size(), 1u) << run.out;
  EXPECT_TRUE(Has(setup[0], "VeryGrid 0.100 / 0.200 / 0.300 / 0.400")) << setup[0];
  const std::vector<std::string> linearity = Steps(run.out, "linearity");
  ASSERT_EQ(linearity.size(), 4u) << run.out;
  const char* references[] = {"REF 0.100", "REF 0.200", "REF 0.300", "REF 0.400"};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_TRUE(Has(linearity[i], references[i])) << linearity[i];
    EXPECT_TRUE(Has(linearity[i], "taken yes, sounds OK")) << linearity[i];
    EXPECT_FALSE(Has(linearity[i], "questions")) << linearity[i];
    EXPECT_LT(std::abs(Field(linearity[i], "DIFF")), 0.015) << linearity[i];
  }
  const std::vector<std::string> certificate = Steps(run.out, "certificate");
  ASSERT_EQ(certificate.size(), 1u) << run.out;
  EXPECT_TRUE(Has(certificate[0], "written yes")) << certificate[0];
  EXPECT_EQ(FilesIn(home / "CALReports"), 1u);
}

// vqx scan --station-gauge lays the sample under the station's gauge and
// measures it with the calibration given: the demo calibration was made on
// that gauge and reads the verification target within its tolerances.
// --optics changes that gauge: with the depth response of before (Z factor
// 1.046 instead of 0.76) the floor lies fewer rows down, and the same
// calibration reads it a quarter shallower.
TEST(StationCommands, ScanUnderTheStationsGaugeWithOtherOptics) {
  TempFolder home;
  const std::string scan = "scan --simulate --station-gauge --shape flat --depth 0.52 --width 3 --json --cal " +
                           (std::filesystem::path(VQX_SOURCE_DIR) / "data/demo/VELDRAQX.INI").string();
  const VqxOutput identified = RunVqx(scan, home);
  ASSERT_EQ(identified.exitCode, 0) << identified.err;
  const nlohmann::json read = nlohmann::json::parse(identified.out);
  EXPECT_NEAR(read["depthMm"].get<double>(), 0.52, 0.01) << identified.out;
  EXPECT_NEAR(read["widthMm"].get<double>(), 3.0, 0.02) << identified.out;
  EXPECT_EQ(read["truth"]["depthMm"], 0.52);
  const VqxOutput before = RunVqx(scan + " --optics zFactor=1.046", home);
  ASSERT_EQ(before.exitCode, 0) << before.err;
  const nlohmann::json shallower = nlohmann::json::parse(before.out);
  EXPECT_NEAR(shallower["depthMm"].get<double>(), 0.52 * 0.7625 / 1.046, 0.02) << before.out;  // the demo ZFaktor
  EXPECT_NEAR(shallower["widthMm"].get<double>(), 3.0, 0.02) << before.out;
}

TEST(StationCommands, AGaugeWithTheNominalCalibrationFailsItsVerification) {
  TempFolder home;
  // The factors of a fresh gauge, not this gauge's: its depths read about
  // 4 % short.
  WriteBytes(home / "VELDRAQX.INI",
             "[VELDRAQXCAL]\r\nCALVER=1\r\nTOP=318\r\nSHUTTER=10\r\nGAIN=70\r\nPixelPerInch=3600\r\n"
             "ZFaktor=1\r\nDVFaktor=1\r\nWVFaktor=1\r\n");
  const VqxOutput run = RunVqx("verify --simulate --home " + home.Path().string() + " --captures 2 --json", home);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out.find("\"result\":\"pass\""), std::string::npos) << run.out;
  EXPECT_TRUE(Has(run.out, "\"DepthShape\":\"red\",\"result\":\"fail\"")) << run.out;
  EXPECT_TRUE(Has(run.out, "\"VerifyPDF\":\"disabled\",\"written\":\"no\"")) << run.out;
  EXPECT_FALSE(Has(ReadBytes(home / "VELDRAQX.INI"), "MORKELTARGET"));
}

// Files a calibration cannot rest on stop it before anything is scanned or
// written: every file of the home folder stays as it was, byte for byte.
TEST(StationCommands, CalibrationStopsOnFilesItCannotRestOn) {
  const std::string station = SimulatedStationFileText();
  struct Case {
    const char* name;
    std::string settings;  // VELDRAQX.INI; empty: none
    std::string stationFile;
    const char* message;
  } cases[] = {
      {"UTF-16 settings file", std::string("\xFF\xFE[\0V\0E\0L\0]\0", 12), station, "is UTF-16 text"},
      {"settings file holding NUL bytes", std::string("[VELDRAQX]\r\nSERIAL=4\0\0\r\n", 22), station,
       "holds a NUL byte"},
      {"serial that is no number", "[VELDRAQX]\r\nSERIAL=abc\r\n", station,
       "key SERIAL of section [VELDRAQX] is \"abc\", no serial number"},
      {"empty station file", "", "", "VELDRAQXEICH.INI\" is empty"},
      {"garbage station file", "", "\x89PNG garbage\r\nxx", "holds no section"},
      {"reference width beyond the field", "", "[VELDRAQXCALSETUP]\r\nCALW=99999999\r\n", "key CALW"},
      {"34 years of captures", "", "[VELDRAQXCALSETUP]\r\nCOUNTH=2147483647\r\n", "key COUNTH"},
      {"linearity reference beyond the field", "", "[VELDRAQXSETUP]\r\nD4=99999999\r\n", "key D4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder home;
    if (!c.settings.empty()) WriteBytes(home / "VELDRAQX.INI", c.settings);
    WriteBytes(home / "VELDRAQXEICH.INI", c.stationFile);
    const VqxOutput run = RunVqx("calibrate --simulate --home " + home.Path().string(), home);
    EXPECT_EQ(run.exitCode, 3) << run.out << run.err;
    EXPECT_TRUE(Has(run.err, c.message)) << run.err;
    EXPECT_TRUE(Steps(run.out, "capture").empty()) << run.out;
    if (c.settings.empty()) {
      EXPECT_FALSE(std::filesystem::exists(home / "VELDRAQX.INI"));
    } else {
      EXPECT_EQ(ReadBytes(home / "VELDRAQX.INI"), c.settings);
    }
    EXPECT_EQ(ReadBytes(home / "VELDRAQXEICH.INI"), c.stationFile);
    EXPECT_EQ(FilesIn(home / "VELDRAQXINI"), 0u);
    EXPECT_EQ(FilesIn(home / "CALReports"), 0u);
  }
}

// A verification that found no channel, or against a target no gauge can
// measure, fails: no report, and the stored target stays as it was.
TEST(StationCommands, VerificationAgainstNoChannelFails) {
  TempFolder home;
  const std::string h = home.Path().string();
  ASSERT_EQ(RunVqx("calibrate --simulate --home " + h + " --serial 42", home).exitCode, 0);
  const std::string calibrated = ReadBytes(home / "VELDRAQX.INI");
  const std::size_t reports = FilesIn(home / "VerifyReports");
  WriteBytes(home / "VELDRAQX.INI", calibrated + "[MORKELTARGET]\r\nTD=5\r\nTW=10\r\n");
  const VqxOutput stored = RunVqx("verify --simulate --home " + h + " --captures 2", home);
  EXPECT_EQ(stored.exitCode, 1) << stored.out << stored.err;
  EXPECT_TRUE(Has(stored.out, "key TW of section [MORKELTARGET] is 10, outside 200 .. 8000")) << stored.out;
  EXPECT_TRUE(Has(stored.out, "written no")) << stored.out;
  EXPECT_FALSE(Has(stored.out, "result pass")) << stored.out;
  EXPECT_EQ(ReadBytes(home / "VELDRAQX.INI"), calibrated + "[MORKELTARGET]\r\nTD=5\r\nTW=10\r\n");
  EXPECT_EQ(FilesIn(home / "VerifyReports"), reports);
  // The command line keeps to the same ranges.
  const VqxOutput option = RunVqx("verify --simulate --home " + h + " --target-depth 0.005 --target-width 3", home);
  EXPECT_EQ(option.exitCode, 2);
  EXPECT_TRUE(Has(option.err, "--target-depth must be a number from 0.050 to 4.000")) << option.err;
}

// What one `vqx calibrate --json` run committed: its depth factor in full
// and its table as the step prints it.
struct Committed {
  double zFactor = 0;
  std::string table;
};

Committed FromOutput(const std::string& json) {
  Committed run;
  const std::size_t summary = json.find("\"summary\"");
  const std::size_t z = json.find("\"ZFaktor\":", summary);
  if (z != std::string::npos) run.zFactor = std::strtod(json.c_str() + z + 10, nullptr);
  const std::size_t table = json.find("\"LUTX:LUTY\":[");
  if (table != std::string::npos) run.table = json.substr(table + 13, json.find(']', table) - table - 13);
  return run;
}

Committed FromFile(const std::filesystem::path& file) {
  Committed run;
  run.zFactor = std::strtod(ReadProfileString("VELDRAQXCAL", "ZFaktor", "0", 40, file).c_str(), nullptr);
  for (int i = 1; i <= 4; ++i) {
    const double x = std::strtod(ReadProfileString("VELDRAQXCAL", "LUTX" + std::to_string(i), "0", 40, file).c_str(), nullptr);
    const double y = std::strtod(ReadProfileString("VELDRAQXCAL", "LUTY" + std::to_string(i), "0", 40, file).c_str(), nullptr);
    run.table += (i > 1 ? "," : "") + std::string("\"") + FormatFixed(x, 2) + ":" + FormatFixed(y, 3) + "\"";
  }
  return run;
}

bool SameRun(const Committed& a, const Committed& b) {
  return std::abs(a.zFactor - b.zFactor) < 1e-12 && a.table == b.table;
}

// Two calibrations of one home folder at once: the second writer waits for
// the first, and the files end with one whole calibration, never one run's
// depth factor beside the other's table.
TEST(StationCommands, TwoCalibrationsAtOnceNeverMix) {
  TempFolder home;
  WriteBytes(home / "VELDRAQXEICH.INI", SimulatedStationFileText());
  const std::string vqx = VqxTimeLimit() + VQX_BINARY + " calibrate --simulate --json --serial 42 --home " +
                          home.Path().string();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    const std::string a = (home / "a").string();
    const std::string b = (home / "b").string();
    const std::string both = "(" + vqx + " --seed " + std::to_string(1 + round) + " >" + a + ".out 2>" + a +
                             ".err; echo $? >" + a + ".rc) & (" + vqx + " --seed " + std::to_string(20 + round) +
                             " >" + b + ".out 2>" + b + ".err; echo $? >" + b + ".rc) & wait";
    ASSERT_EQ(std::system(both.c_str()), 0);
    EXPECT_EQ(ReadBytes(a + ".rc"), "0\n") << ReadBytes(a + ".err");
    EXPECT_EQ(ReadBytes(b + ".rc"), "0\n") << ReadBytes(b + ".err");
    const Committed runA = FromOutput(ReadBytes(a + ".out"));
    const Committed runB = FromOutput(ReadBytes(b + ".out"));
    ASSERT_FALSE(SameRun(runA, runB)) << "the two runs must differ to tell them apart";
    for (const std::filesystem::path& file : {home / "VELDRAQX.INI", home / "VELDRAQXINI" / "00042_VELDRAQX.INI"}) {
      const Committed found = FromFile(file);
      EXPECT_TRUE(SameRun(found, runA) || SameRun(found, runB))
          << file << ": ZFaktor " << found.zFactor << " table " << found.table << "\nrun a: " << runA.zFactor << " "
          << runA.table << "\nrun b: " << runB.zFactor << " " << runB.table;
    }
    EXPECT_TRUE(SameRun(FromFile(home / "VELDRAQX.INI"), FromFile(home / "VELDRAQXINI" / "00042_VELDRAQX.INI")));
    EXPECT_FALSE(std::filesystem::exists(home / ".VELDRAQX.journal"));
  }
}

struct UsageCase {
  const char* arguments;
  int exitCode;
  const char* message;
};

TEST(StationCommands, UsageMistakesAreNamed) {
  TempFolder folder;
  const std::string missing = (folder / "nowhere").string();
  const UsageCase cases[] = {
      {"calibrate", 2, "only the simulated gauge"},
      {"calibrate --simulate --seed -1", 2, "--seed must be a whole number"},
      {"calibrate --simulate --serial 4.5", 2, "--serial must be a whole number"},
      {"calibrate --simulate extra", 2, "unexpected argument 'extra'"},
      {"verify --home x", 2, "only the simulated gauge"},
      {"verify --simulate --captures 0", 2, "--captures must be a whole number from 1"},
      {"verify --simulate --target-depth abc", 2, "--target-depth"},
  };
  for (const UsageCase& c : cases) {
    const VqxOutput run = RunVqx(c.arguments, folder);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments;
    EXPECT_TRUE(Has(run.err, c.message)) << c.arguments << ": " << run.err;
  }
  const VqxOutput uncalibrated = RunVqx("verify --simulate --home " + missing, folder);
  EXPECT_EQ(uncalibrated.exitCode, 3);
  EXPECT_TRUE(Has(uncalibrated.err, "vqx calibrate --simulate --home")) << uncalibrated.err;
  EXPECT_EQ(RunVqx("calibrate --help", folder).exitCode, 0);
}

}  // namespace

namespace {

// The exit code and standard error of `arguments` with standard output on a
// full device.
std::pair<int, std::string> WithFullOutput(const std::string& arguments, const TempFolder& folder) {
  const std::string err = (folder / "full_stderr.txt").string();
  const int status = std::system((VqxTimeLimit() + VQX_BINARY + " " + arguments + " >/dev/full 2>" + err).c_str());
  std::ifstream in(err);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1,
          std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())};
}

// What a station command printed is its record: a full standard output is a
// write error (exit 3) with its reason, never a silent success.
TEST(StationCommands, AFullStandardOutputIsAWriteError) {
  TempFolder folder;
  const std::string home = (folder / "home").string();
  const std::string image = (folder / "a.CRY").string();
  ASSERT_EQ(RunVqx("scan --simulate --save " + image, folder).exitCode, 0);
  for (const std::string& arguments :
       {"calibrate --simulate --home " + home, "verify --simulate --captures 2 --home " + home,
        "report " + image + " --cal " + home + "/VELDRAQX.INI --home " + home}) {
    SCOPED_TRACE(arguments);
    const auto [exitCode, err] = WithFullOutput(arguments, folder);
    EXPECT_EQ(exitCode, 3);
    EXPECT_TRUE(Has(err, "cannot write the results: No space left on device")) << err;
  }
}

}  // namespace
