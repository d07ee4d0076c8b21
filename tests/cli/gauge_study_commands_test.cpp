// The verification history of a simulated gauge: what vqx verify and vqx
// calibrate record, and the gauge studies vqx history makes of it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/vqx_run.h"
#include "tests/temp_folder.h"

namespace {

// The depth and width shown by each capture step of a vqx verify run.
std::vector<std::pair<double, double>> ShownCaptures(const std::string& out) {
  std::vector<std::pair<double, double>> shown;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    // Both labels are seven characters long, so adding 7 points at the number after each; strtod
    // stops at the first character that is not part of it.
    const std::size_t depth = line.find("BDepth ");
    const std::size_t width = line.find("BWidth ");
    // rfind at position 0 is a prefix test: only lines that start with "capture:" and show both
    // values count.
    if (line.rfind("capture:", 0) != 0 || depth == std::string::npos || width == std::string::npos) continue;
    shown.emplace_back(std::strtod(line.c_str() + depth + 7, nullptr), std::strtod(line.c_str() + width + 7, nullptr));
  }
  return shown;
}

// Cg and Cgk of `values` against `reference` with the tolerance ± `half`.
std::pair<double, double> Indices(const std::vector<double>& values, double reference, double half) {
  double sum = 0;
  for (double v : values) sum += v;
  const double mean = sum / values.size();
  double squares = 0;
  for (double v : values) squares += (v - mean) * (v - mean);
  // Sample standard deviation with n - 1, so a session needs at least two values.
  const double s = std::sqrt(squares / (values.size() - 1));
  const double T = 2 * half;
  // T is the full tolerance. Example: half 0.01 gives T 0.02; with s = 0.0005 Cg is 0.004 / 0.003
  // = 1.333, and Cgk subtracts the mean's offset from the reference.
  return {0.2 * T / (6 * s), (0.1 * T - std::abs(mean - reference)) / (3 * s)};
}

TEST(GaugeStudyCommands, TwoVerificationsMakeTwoStudies) {
  TempFolder home;
  const std::string h = " --home " + home.Path().string();
  // Serial 42 is recorded and queried as "00042".
  ASSERT_EQ(RunVqx("calibrate --simulate --serial 42" + h, home).exitCode, 0);
  const VqxOutput first = RunVqx("verify --simulate --captures 4 --seed 3" + h, home);
  const VqxOutput second = RunVqx("verify --simulate --captures 3 --seed 11" + h, home);
  ASSERT_EQ(ShownCaptures(first.out).size(), 4u) << first.out << first.err;
  ASSERT_EQ(ShownCaptures(second.out).size(), 3u) << second.out << second.err;

  // The captures as recorded: in millimetres as the station showed them, with
  // their target and tolerance, one session per run.
  const nlohmann::json records = nlohmann::json::parse(RunVqx("history --purpose verification --json" + h, home).out);
  // Four and three captures give 7 records, listed in run order, which is why index i matches the
  // concatenated shown captures below.
  ASSERT_EQ(records.size(), 7u);
  std::vector<std::pair<double, double>> shown = ShownCaptures(first.out);
  for (const auto& capture : ShownCaptures(second.out)) shown.push_back(capture);
  std::vector<std::string> sessions;
  std::map<std::string, std::vector<double>> depths, widths;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const nlohmann::json& r = records[i];
    EXPECT_EQ(r["purpose"], "verification");
    EXPECT_EQ(r["serial"], "00042");
    // Records may differ from the shown value by half a thousandth of a millimetre, plus 1e-9 for
    // binary rounding.
    EXPECT_NEAR(r["depthMm"].get<double>(), shown[i].first, 0.0005 + 1e-9) << i;
    EXPECT_NEAR(r["widthMm"].get<double>(), shown[i].second, 0.0005 + 1e-9) << i;
    EXPECT_EQ(r["referenceDepthMm"], 0.52);
    EXPECT_EQ(r["referenceWidthMm"], 3.0);
    EXPECT_EQ(r["toleranceDepthMm"], 0.01);
    EXPECT_EQ(r["toleranceWidthMm"], 0.02);
    const std::string session = r["session"];
    // A session is added when it differs from the last one seen, which relies on each run's
    // records being adjacent.
    if (sessions.empty() || sessions.back() != session) sessions.push_back(session);
    depths[session].push_back(r["depthMm"]);
    widths[session].push_back(r["widthMm"]);
  }
  ASSERT_EQ(sessions.size(), 2u);

  const VqxOutput listed = RunVqx("history --studies --serial 00042 --json" + h, home);
  ASSERT_EQ(listed.exitCode, 0) << listed.err;
  const nlohmann::json studies = nlohmann::json::parse(listed.out);
  ASSERT_EQ(studies.size(), 2u) << listed.out;
  for (std::size_t k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    const nlohmann::json& study = studies[k];
    const std::string session = sessions[k];
    EXPECT_EQ(study["session"], session);
    EXPECT_EQ(study["depth"]["n"], k == 0 ? 4 : 3);
    EXPECT_EQ(study["width"]["n"], k == 0 ? 4 : 3);
    EXPECT_EQ(study["depth"]["referenceMm"], 0.52);
    EXPECT_EQ(study["width"]["referenceMm"], 3.0);
    const auto [depthCg, depthCgk] = Indices(depths[session], 0.52, 0.01);
    const auto [widthCg, widthCgk] = Indices(widths[session], 3.0, 0.02);
    // The tolerances are relative; Cgk can be negative, hence its abs.
    EXPECT_NEAR(study["depth"]["cg"].get<double>(), depthCg, 1e-9 * depthCg);
    EXPECT_NEAR(study["depth"]["cgk"].get<double>(), depthCgk, 1e-9 * std::abs(depthCgk));
    EXPECT_NEAR(study["width"]["cg"].get<double>(), widthCg, 1e-9 * widthCg);
    EXPECT_NEAR(study["width"]["cgk"].get<double>(), widthCgk, 1e-9 * std::abs(widthCgk));
    // Capable only when all four indices reach 1.33.
    const bool capable = depthCg >= 1.33 && depthCgk >= 1.33 && widthCg >= 1.33 && widthCgk >= 1.33;
    EXPECT_EQ(study["capable"], capable);
  }
  // A serial with no verifications gives an empty list, not an error.
  EXPECT_EQ(nlohmann::json::parse(RunVqx("history --studies --serial 00077 --json" + h, home).out).size(), 0u);

  // The calibration's captures are its own: one session, against its references.
  const nlohmann::json calibration =
      nlohmann::json::parse(RunVqx("history --purpose calibration --json" + h, home).out);
  ASSERT_EQ(calibration.size(), 7u);  // three of the calibration channel, four linearity channels
  // Every calibration record shares the first record's session.
  for (const nlohmann::json& r : calibration) EXPECT_EQ(r["session"], calibration[0]["session"]);
  EXPECT_EQ(calibration[0]["referenceDepthMm"], 2.1);
  EXPECT_EQ(calibration[0]["referenceWidthMm"], 3.0);
  EXPECT_EQ(nlohmann::json::parse(RunVqx("history --purpose measurement --json" + h, home).out).size(), 0u);
  // An unknown purpose and the combination of --studies with --csv are both refused with status 2.
  EXPECT_EQ(RunVqx("history --purpose job" + h, home).exitCode, 2);
  EXPECT_EQ(RunVqx("history --studies --csv" + h, home).exitCode, 2);

  // A history that cannot be written is named once; the verification goes on.
  const std::string damaged(4096, 'x');
  // 4096 bytes of 'x' lack the SQLite file header, so the history cannot be opened.
  WriteBytes(home / "VELDRAQXHISTORY.sqlite", damaged);
  const VqxOutput unrecorded = RunVqx("verify --simulate --captures 3" + h, home);
  EXPECT_EQ(unrecorded.exitCode, 0) << unrecorded.out << unrecorded.err;
  const std::string named = "goes on without its history";
  const std::size_t at = unrecorded.out.find(named);
  EXPECT_NE(at, std::string::npos) << unrecorded.out;
  // Searching again from just after the first match must fail: the message appears exactly once.
  EXPECT_EQ(unrecorded.out.find(named, at + 1), std::string::npos) << unrecorded.out;
  // The damaged file is left byte for byte as it was.
  EXPECT_EQ(ReadBytes(home / "VELDRAQXHISTORY.sqlite"), damaged);
}

}  // namespace
