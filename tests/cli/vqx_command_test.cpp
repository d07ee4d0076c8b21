// The vqx program as a user runs it: outputs, exit codes, bad files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include "imaging/profile_row.h"
#include "imaging/tool_image.h"
#include "tests/cli/vqx_run.h"
#include "tests/temp_folder.h"

namespace {

using VqxRun = VqxOutput;

// Forwards to RunVqx, which runs the built binary under a time limit through the shell, keeps
// stdout, and reads stderr back from a file inside folder.
VqxRun Vqx(const std::string& arguments, const TempFolder& folder) { return RunVqx(arguments, folder); }

// Each search restarts one character after the previous match, so matches may overlap:
// Count("aaa", "aa") is 2. The tests use it to count the lines written to stderr.
int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(VqxCommand, ScanSavesAToolImageThatAnalysesToTheSameResult) {
  TempFolder folder;
  const std::string image = (folder / "sample.CRY").string();
  const VqxRun scan = Vqx("scan --simulate --shape round --depth 0.6 --width 1.2 --seed 4 --save " + image + " --json",
                       folder);
  ASSERT_EQ(scan.exitCode, 0) << scan.err;
  // The truth depth is printed to 17 significant digits, so 0.6 appears as the full expansion of
  // its nearest double. This lets it round-trip exactly.
  EXPECT_NE(scan.out.find("\"truth\":{\"shape\":\"round\",\"depthMm\":0.59999999999999998"), std::string::npos)
      << scan.out;
  EXPECT_NE(scan.out.find("\"shapeFound\":2"), std::string::npos);

  // A calibration file of an ideal gauge (all correction factors 1), as the
  // simulated scan uses without one.
  const std::string ini = (folder / "ideal.INI").string();
  // The temporary stream is flushed and closed at the end of the statement, before vqx is started
  // to read the file.
  std::ofstream(ini) << "[VELDRAQXCAL]\r\nCALVER=1\r\n";
  const VqxRun again = Vqx("analyse " + image + " --json --cal " + ini, folder);
  ASSERT_EQ(again.exitCode, 0) << again.err;
  // The stored image holds the line as extracted, so the analysis repeats the
  // scan's measurement field for field.
  const auto channelOf = [](const std::string& text) { return text.substr(text.find("\"channel\":")); };
  // The text from the channel key to the end of the output; the scan's part is then cut where its
  // truth object begins.
  const std::string scanned = channelOf(scan.out);
  // Both texts are cut at the same offset, taken from the scan output. This drops the scan's truth
  // and the analyse array's closing bracket, so only the measured fields are compared.
  EXPECT_EQ(channelOf(again.out).substr(0, scanned.find(",\"truth\"")), scanned.substr(0, scanned.find(",\"truth\"")));
  // analyse writes an array even for one file, while scan --json writes a single object.
  EXPECT_EQ(again.out.front(), '[');
  // Without the show flags the round channel is shown flat.
  EXPECT_NE(again.out.find("\"shape\":0,\"shapeFound\":2"), std::string::npos) << again.out;
}

TEST(VqxCommand, UnreadableFilesAreNamedAndTheOthersStillMeasured) {
  TempFolder folder;
  const std::string good = (folder / "good.CRY").string();
  // Only this file holds a real image. The missing one is never created and the junk one holds
  // plain text.
  ASSERT_EQ(Vqx("scan --simulate --save " + good, folder).exitCode, 0);
  const std::string junk = (folder / "junk.CRY").string();
  std::ofstream(junk) << "not a picture";
  const std::string missing = (folder / "missing.CRY").string();

  // The files are given in this order so the test can check that the output array keeps the order
  // of the arguments.
  const VqxRun run = Vqx("analyse " + missing + " " + good + " " + junk + " --json", folder);
  // One failed file makes the exit code 3, yet the good file between the two failures is still
  // measured.
  EXPECT_EQ(run.exitCode, 3);
  EXPECT_NE(run.err.find("missing.CRY"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("junk.CRY"), std::string::npos) << run.err;
  // Every file has its object, the failed ones with the reason.
  const nlohmann::json array = nlohmann::json::parse(run.out);
  ASSERT_EQ(array.size(), 3u);
  EXPECT_EQ(array[0]["status"], "error");
  EXPECT_NE(array[0]["error"].get<std::string>().find("missing.CRY"), std::string::npos);
  EXPECT_EQ(array[1]["status"], "measured");
  EXPECT_EQ(array[2]["status"], "error");
  // The junk file is rejected by the PNG check, so a .CRY image is read as PNG whatever its
  // extension.
  EXPECT_NE(array[2]["error"].get<std::string>().find("not a PNG file"), std::string::npos);

  // In plain text mode, a single readable file exits 0 and prints one "name: shape, depth ... mm"
  // line.
  const VqxRun text = Vqx("analyse " + good, folder);
  EXPECT_EQ(text.exitCode, 0);
  EXPECT_NE(text.out.find("good.CRY: flat, depth "), std::string::npos) << text.out;
  EXPECT_NE(text.out.find(" mm"), std::string::npos);
}

TEST(VqxCommand, SettingsOfTheIniShapeTheTexts) {
  TempFolder folder;
  const std::string image = (folder / "v.CRY").string();
  ASSERT_EQ(Vqx("scan --simulate --shape round --depth 0.6 --width 1.2 --save " + image, folder).exitCode, 0);
  const std::string ini = (folder / "VELDRAQX.INI").string();
  // The display settings and the calibration keys sit in separate sections of one file passed with
  // --cal. Lines end in CRLF, as in the other INI files the tests write.
  std::ofstream(ini) << "[VELDRAQX]\r\nUNITS_mm=10000\r\nDIGITS=3\r\nSHOWRADIUS=1\r\nSHOWOPEN=1\r\n"
                        "[VELDRAQXCAL]\r\nCALVER=1\r\nPixelPerInch=3600\r\n";
  // A whole negative level such as -3 is accepted here, while -7 and -1.5 are among the usage
  // errors below.
  const VqxRun run = Vqx("analyse " + image + " --cal " + ini + " --level -3", folder);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find(": round, depth "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(" mil"), std::string::npos) << run.out;  // mil with DIGITS - 1 decimals
  EXPECT_NE(run.out.find(", bottom radius "), std::string::npos);
  EXPECT_NE(run.out.find(", opening "), std::string::npos);
}

TEST(VqxCommand, UsageErrorsPrintOneLineAndExitTwo) {
  TempFolder folder;
  // Every one of these argument lists must be refused before any file is opened; x.CRY, a.CRY and
  // the like need not exist.
  const char* cases[] = {
      "",
      "frobnicate",
      "analyse",
      "analyse x.CRY --colour red",
      "analyse x.CRY --material wood",
      "analyse x.CRY --level deep",
      "analyse x.CRY --level -7",
      "analyse x.CRY --level -1.5",
      "analyse x.CRY --json --json-lines",
      "analyse x.CRY y.CRY --save z.CRY",
      "analyse x.CRY --save z.png",
      "scan",
      "scan --simulate --shape hexagon",
      "scan --simulate --depth -1",
      "scan --simulate --width",
      "scan --simulate --seed 1.5",
      "scan --simulate --seed -1",
      "scan --simulate --seed 4294967296",
      "scan --simulate --seed 7x",
      "scan --simulate --shape round --angle 10",
      "scan --simulate --radius 0.3",
      "scan --simulate --angle 60",                                   // flanks meet above the bottom
      "scan --simulate --shape round --depth 0.5 --width 1 --radius 0.6",  // arc misses the edges
      "scan --simulate --save result.png",
      "scan --simulate --save result.jpeg",
      "scan --simulate --optics zFactor",               // no value
      "scan --simulate --optics zFactor=0.1",           // outside its physical range
      "scan --simulate --optics focus=3",               // no such property
      "scan --simulate --optics steel.diffuse=0.5,",    // an empty setting
      "bench --runs 0",
      "report",
      "report a.CRY",
      "report a.CRY b.CRY c.CRY d.CRY --cal x.INI",
      "report a.CRY --cal x.INI --job",
  };
  // A calibration file that cannot be used is no usage error: exit 3, as for analyse.
  const VqxRun missingCal = Vqx("report a.CRY --cal /nonexistent/VELDRAQX.INI", folder);
  // This check runs before the loop because it has to yield 3 and not the usage code 2.
  EXPECT_EQ(missingCal.exitCode, 3);
  EXPECT_NE(missingCal.err.find("/nonexistent/VELDRAQX.INI"), std::string::npos) << missingCal.err;
  for (const char* arguments : cases) {
    const VqxRun run = Vqx(arguments, folder);
    // For every case: exit 2, nothing on stdout, and at least one line on stderr.
    EXPECT_EQ(run.exitCode, 2) << arguments;
    EXPECT_TRUE(run.out.empty()) << arguments;
    EXPECT_GE(Count(run.err, "\n"), 1) << arguments;
    // Empty arguments are exempt from the one-line rule, so the message there may run to more
    // lines.
    if (std::string(arguments).size() > 0) {
      EXPECT_EQ(Count(run.err, "\n"), 1) << arguments << ": " << run.err;
    }
  }
}

TEST(VqxCommand, HelpOfEveryCommand) {
  TempFolder folder;
  // The help of each command exits 0 and writes its usage text to stdout.
  for (const char* command : {"--help", "analyse --help", "scan --help", "bench --help", "report --help"}) {
    const VqxRun run = Vqx(command, folder);
    EXPECT_EQ(run.exitCode, 0) << command;
    EXPECT_NE(run.out.find("usage: vqx"), std::string::npos) << command;
  }
}

// Every JSON output parses, numbers carry their units, and names that are
// no UTF-8 or hold control characters stay valid JSON and harmless text.
TEST(VqxCommand, JsonOutputsParseAndCarryNumbers) {
  TempFolder folder;
  const std::string good = (folder / "good.CRY").string();
  // The demo home's calibration: the simulated gauge it describes has the
  // identified depth response (a fresh calibration's Z factor 1 does not).
  const std::string cal = " --cal " + (std::filesystem::path(VQX_SOURCE_DIR) / "data/demo/VELDRAQX.INI").string();
  const VqxRun scan =
      Vqx("scan --simulate --shape round --depth 0.6 --width 1.2 --save " + good + cal + " --json", folder);
  ASSERT_EQ(scan.exitCode, 0) << scan.err;
  const nlohmann::json scanned = nlohmann::json::parse(scan.out);
  EXPECT_EQ(scanned["status"], "measured");
  EXPECT_EQ(scanned["file"], good);
  EXPECT_EQ(scanned["units"], "mm");
  EXPECT_EQ(scanned["shapeName"], "round");
  // Depth and width have to come within 10 % of the simulated values.
  EXPECT_NEAR(scanned["depthMm"].get<double>(), 0.6, 0.06);
  EXPECT_NEAR(scanned["widthMm"].get<double>(), 1.2, 0.12);
  // The bottom radius itself, not the doubled radius field of the panel.
  EXPECT_NEAR(scanned["radiusMm"].get<double>(), 0.6, 0.1);
  EXPECT_TRUE(scanned["alphaVDeg"].is_null());
  EXPECT_TRUE(scanned["openDeg"].is_number());
  // The truth values are echoed exactly. For an arc of width 1.2 and depth 0.6, r = (0.6² + 0.6²)
  // / (2 × 0.6) = 0.6.
  EXPECT_EQ(scanned["truth"]["radiusMm"], 0.6);

  // Per the comment above, the name holds a byte that is not UTF-8 and a control character; the
  // file is a copy of the good scan.
  const std::string odd = (folder / "odd\xff\x1b[31m.CRY").string();
  std::filesystem::copy_file(good, odd);
  const VqxRun lines = Vqx(
      "analyse '" + good + "' '" + odd + "' '" + (folder / "none.CRY").string() + "' --json-lines" + cal, folder);
  EXPECT_EQ(lines.exitCode, 3);
  std::vector<nlohmann::json> objects;
  std::size_t start = 0;
  // Each newline ends one JSON object. Text after the last newline is not parsed, so every object
  // has to be newline-terminated to be counted.
  for (std::size_t end = lines.out.find('\n'); end != std::string::npos; end = lines.out.find('\n', start)) {
    objects.push_back(nlohmann::json::parse(lines.out.substr(start, end - start)));
    start = end + 1;
  }
  ASSERT_EQ(objects.size(), 3u) << lines.out;
  // The same calibration as the scan gives the very same numbers, compared exactly rather than
  // within a tolerance.
  EXPECT_EQ(objects[0]["depthMm"], scanned["depthMm"]);  // the same calibration for both
  EXPECT_EQ(objects[0]["widthMm"], scanned["widthMm"]);
  // In JSON, the byte that is not UTF-8 becomes the four literal characters backslash, x, F, F.
  // The control character is kept and comes back unchanged after parsing.
  EXPECT_EQ(objects[1]["file"], (folder / "odd\\xFF\x1b[31m.CRY").string());
  EXPECT_EQ(objects[1]["status"], "measured");
  EXPECT_EQ(objects[2]["status"], "error");
  // The messages on the terminal show the control characters escaped.
  EXPECT_EQ(lines.err.find('\x1b'), std::string::npos) << lines.err;

  const VqxRun text = Vqx("analyse '" + odd + "'", folder);
  EXPECT_EQ(text.out.find('\x1b'), std::string::npos);
  // In plain text both are escaped. Without the show flags, the round channel is reported as shown
  // flat.
  EXPECT_NE(text.out.find("odd\\xFF\\x1B[31m.CRY: round (shown as flat), depth "), std::string::npos) << text.out;
}

TEST(VqxCommand, AProfileWithoutLightIsNoChannel) {
  TempFolder folder;
  const std::string dark = (folder / "dark.CRY").string();
  // An image saved without any profile line written into it.
  ASSERT_TRUE(SaveBmpAsPNG(Bitmap(1280, 1024), dark).ok);
  const VqxRun text = Vqx("analyse " + dark, folder);
  // Finding no channel is a result, not an error: exit 0 and status "no channel" with a null
  // depth.
  EXPECT_EQ(text.exitCode, 0);
  EXPECT_NE(text.out.find("dark.CRY: no channel found"), std::string::npos) << text.out;
  const VqxRun json = Vqx("analyse " + dark + " --json", folder);
  EXPECT_EQ(json.exitCode, 0);
  const nlohmann::json array = nlohmann::json::parse(json.out);
  EXPECT_EQ(array[0]["status"], "no channel");
  EXPECT_TRUE(array[0]["depthMm"].is_null());

  // A lit line far below the surface rows the analysis looks for: it ends
  // before the edges, and says so.
  Bitmap low(1280, 1024);
  TProfileLine line;
  // Every column gets the same value, so the line has no edges for the analysis to find.
  line.fill(900);
  PackProfileRow(low, line);
  const std::string lowFile = (folder / "low.CRY").string();
  ASSERT_TRUE(SaveBmpAsPNG(low, lowFile).ok);
  const VqxRun lowRun = Vqx("analyse " + lowFile + " --json", folder);
  EXPECT_EQ(lowRun.exitCode, 0);
  EXPECT_EQ(nlohmann::json::parse(lowRun.out)[0]["status"], "no channel") << lowRun.out;
}

// A --cal file that cannot be used is an error with its reason, never a
// quiet fall-back to the defaults.
TEST(VqxCommand, UnusableCalibrationFilesExitThree) {
  TempFolder folder;
  const std::string fifo = (folder / "pipe.INI").string();
  // Opening a FIFO for reading could block; vqx must instead refuse it with a reason that names it
  // as a FIFO.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  const std::string noScale = (folder / "noscale.INI").string();
  std::ofstream(noScale) << "[VELDRAQXCAL]\r\nPixelPerInch=0\r\n";
  const std::pair<std::string, std::string> cases[] = {
      {(folder / "missing.INI").string(), "No such file"},
      {folder.Path().string(), "folder"},
      {fifo, "FIFO"},
      {"/dev/zero", "device"},
      {noScale, "key PixelPerInch of section [VELDRAQXCAL] is 0, outside 1800 .. 7200"},
  };
  for (const auto& [cal, reason] : cases) {
    // analyse and scan must give the same refusal, so both commands are run for each file.
    for (const char* command : {"analyse x.CRY --cal ", "scan --simulate --cal "}) {
      const VqxRun run = Vqx(command + cal, folder);
      EXPECT_EQ(run.exitCode, 3) << command << cal;
      EXPECT_NE(run.err.find(reason), std::string::npos) << command << cal << ": " << run.err;
      // A refused calibration leaves stdout empty: no partial result is written.
      EXPECT_TRUE(run.out.empty());
    }
  }
  // DIGITS beyond 4 in a hand-edited file shows 4 decimals.
  const std::string image = (folder / "x.CRY").string();
  ASSERT_EQ(Vqx("scan --simulate --save " + image, folder).exitCode, 0);
  const std::string digits = (folder / "digits.INI").string();
  std::ofstream(digits) << "[VELDRAQX]\r\nDIGITS=9\r\n";
  const VqxRun run = Vqx("analyse " + image + " --cal " + digits + " --json", folder);
  const std::string depth = nlohmann::json::parse(run.out)[0]["depthText"];
  // Every character after the point is counted, so "0.6000" gives 6 - 1 - 1 = 4 decimals.
  // depthText therefore has to end in its last digit.
  EXPECT_EQ(depth.size() - depth.find('.') - 1, 4u) << depth;
}

TEST(VqxCommand, SavesOnlyWhereItCanAndSaysSo) {
  TempFolder folder;
  const std::string jpeg = (folder / "result.JPG").string();
  const VqxRun saved = Vqx("scan --simulate --save " + jpeg, folder);
  ASSERT_EQ(saved.exitCode, 0) << saved.err;
  // The .JPG extension selects the format, which the test checks through the file's first three
  // bytes.
  EXPECT_EQ(ReadBytes(jpeg).substr(0, 3), "\xFF\xD8\xFF");
  // rfind with position 0 tests for a prefix: the result line starts with the saved path.
  EXPECT_EQ(saved.out.rfind(jpeg + ": ", 0), 0u) << saved.out;

  const std::string fifo = (folder / "pipe.CRY").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  const std::string locked = (folder / "locked.CRY").string();
  std::ofstream(locked) << "old";
  ::chmod(locked.c_str(), 0444);
  // The three targets cannot be written: a FIFO, a read-only file and a path in a folder that does
  // not exist.
  for (const std::string& target : {fifo, locked, (folder / "no" / "x.CRY").string()}) {
    const VqxRun run = Vqx("scan --simulate --save " + target, folder);
    EXPECT_EQ(run.exitCode, 3) << target;
    // The result is still printed, but under the label "simulated scan: " and not under the
    // target's name.
    EXPECT_EQ(run.out.rfind("simulated scan: ", 0), 0u) << run.out;  // not named as saved
    EXPECT_NE(run.err.find(target), std::string::npos) << run.err;
  }
  // The failed save left the read-only file's contents alone and did not replace the FIFO with a
  // regular file.
  EXPECT_EQ(ReadBytes(locked), "old");
  struct stat info {};
  ASSERT_EQ(::stat(fifo.c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));

  // The tool image saved again by analyse is the same tool image.
  const std::string tool = (folder / "tool.CRY").string();
  ASSERT_EQ(Vqx("scan --simulate --save " + tool, folder).exitCode, 0);
  const std::string again = (folder / "again.cry").string();
  // The lowercase .cry extension is accepted as well.
  ASSERT_EQ(Vqx("analyse " + tool + " --save " + again, folder).exitCode, 0);
  Bitmap first, second;
  ASSERT_TRUE(LoadBmpAsPng(first, tool).ok);
  ASSERT_TRUE(LoadBmpAsPng(second, again).ok);
  EXPECT_TRUE(first == second);
}

TEST(VqxCommand, ResultsThatCannotBeWrittenExitThree) {
  TempFolder folder;
  // The shell sets up the redirection; writes to /dev/full fail for lack of space, so vqx must
  // report that it could not write and exit 3.
  const VqxRun full = Vqx("scan --simulate --json >/dev/full", folder);
  EXPECT_EQ(full.exitCode, 3);
  EXPECT_NE(full.err.find("cannot write the results"), std::string::npos) << full.err;
  // A reader that has gone: the pipe is closed before the scan ends.
  const std::string code = (folder / "code").string();
  // The subshell saves vqx's exit code to a file because the pipeline's own status is the status
  // of true. true exits without reading anything, so vqx's output meets a closed pipe.
  const std::string command = "( " + VqxTimeLimit() + std::string(VQX_BINARY) + " scan --simulate 2>/dev/null; echo $? >" +
                              code + " ) | true";
  ASSERT_EQ(std::system(command.c_str()), 0);
  // Expecting 3 means a closed pipe has to end in the write-failure exit code, not in death by a
  // signal.
  EXPECT_EQ(ReadBytes(code), "3\n");
}

TEST(VqxCommand, LevelInMillimetres) {
  TempFolder folder;
  const std::string image = (folder / "x.CRY").string();
  ASSERT_EQ(Vqx("scan --simulate --shape trapezoid --depth 0.6 --width 1.6 --angle 20 --save " + image, folder).exitCode,
            0);
  // A trapezoid narrows linearly: 0.3 mm down it is 2 x 0.3 x tan(20 deg)
  // narrower than at the surface. (A V channel served here before; the road
  // reads V channels 0.05 .. 0.1 mm shallow, docs/accuracy.md, so its width
  // half way down says more about that than about the level.)
  const VqxRun run = Vqx("analyse " + image + " --level 0.3 --json", folder);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const double surface = nlohmann::json::parse(Vqx("analyse " + image + " --json", folder).out)[0]["widthMm"];
  EXPECT_NEAR(surface, 1.6, 0.1);
  // 1.6 - 0.6 × tan 20° = 1.6 - 0.218 = 1.382 mm at 0.3 mm down.
  EXPECT_NEAR(nlohmann::json::parse(run.out)[0]["widthMm"].get<double>(), 1.6 - 0.6 * std::tan(20 * 3.14159265358979 / 180),
              0.1)
      << run.out;
}

// Text of a report as pdftotext reads it.
std::string PdfText(const std::string& pdf) {
  // pdftotext writes the text to stdout because of the "-" argument. If the pipe cannot be opened
  // the text is empty, and every expected string is then missing.
  std::string out;
  FILE* pipe = ::popen(("pdftotext '" + pdf + "' - 2>/dev/null").c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  ::pclose(pipe);
  return out;
}

// The whole text when it has no newline. report prints the PDF's path as its first line.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

TEST(VqxCommand, ReportOfOneScanAndOfStoredScans) {
  TempFolder folder;
  const std::string v = (folder / "v.CRY").string(), h = (folder / "h.CRY").string();
  ASSERT_EQ(Vqx("scan --simulate --shape round --depth 0.6 --width 1.2 --save " + v, folder).exitCode, 0);
  ASSERT_EQ(Vqx("scan --simulate --shape v --depth 0.4 --width 0.9 --save " + h, folder).exitCode, 0);
  const std::string ini = (folder / "VELDRAQX.INI").string();
  // SERIAL=57 is shown padded to five digits, and PRLOGO.txt in the home folder provides the logo
  // lines.
  std::ofstream(ini) << "[VELDRAQX]\r\nSERIAL=57\r\nSHOWOPEN=1\r\n[VELDRAQXCAL]\r\nCALVER=1\r\n";
  std::ofstream(folder / "PRLOGO.txt") << "Die Works Example\r\nHall B\r\n";
  const std::string home = folder.Path().string();

  // The job is single-quoted so that the shell passes A/7 through unchanged.
  const VqxRun one = Vqx("report " + v + " --cal " + ini + " --home " + home + " --job 'A/7'", folder);
  ASSERT_EQ(one.exitCode, 0) << one.err;
  const std::string onePath = FirstLine(one.out);
  // Reports go to the Reports folder of --home, and the slash of the job becomes an underscore in
  // the file name.
  EXPECT_EQ(std::filesystem::path(onePath).parent_path(), folder.Path() / "Reports");
  EXPECT_EQ(std::filesystem::path(onePath).filename().string().rfind("VQX_A_7_", 0), 0u) << onePath;
  const std::string oneText = PdfText(onePath);
  for (const char* expected : {"VELDRA QX Report", "Serial Number: 00057", "Die Works Example", "Hall B", "Steel", onePath.c_str(),
                               "\u00b1 0.0"}) {
    EXPECT_NE(oneText.find(expected), std::string::npos) << expected << " in " << oneText;
  }
  // A/7 is no job of the catalogue: no limits, no verdict.
  EXPECT_EQ(oneText.find("Depth "), std::string::npos) << oneText;

  // A job of the catalogue that the channel meets well: its limits and OK.
  ASSERT_EQ(Vqx("jobs add R-06 --depth 0.6 --depth-tol 0.2 --width 1.2 --width-min 0.8 --width-max 1.6 --home " + home, folder)
                .exitCode, 0);
  const VqxRun judged = Vqx("report " + v + " --cal " + ini + " --home " + home + " --job R-06", folder);
  ASSERT_EQ(judged.exitCode, 0) << judged.err;
  const std::string judgedText = PdfText(FirstLine(judged.out));
  // The limits come from the job: 0.6 ± 0.2 gives 0.400 .. 0.800, and the width bounds are printed
  // to three decimals.
  for (const char* expected : {"JOB ID: R-06", "\nOK\n", "Depth 0.400 .. 0.800 mm", "Width 0.800 .. 1.600 mm", "\u00b1 0.0"}) {
    EXPECT_NE(judgedText.find(expected), std::string::npos) << expected << " in " << judgedText;
  }

  // A refused uncertainty budget: the report without U and the reason; no verdict can be given.
  const std::string refused = (folder / "REFUSED.INI").string();
  // REFU=0.5 is an uncertainty budget that gets refused. The report is still written with exit 0,
  // and the reason goes to stderr.
  std::ofstream(refused) << "[VELDRAQX]\r\nSERIAL=57\r\n[VELDRAQXCAL]\r\nCALVER=1\r\n[VELDRAQXUNCERTAINTY]\r\nREFU=0.5\r\n";
  const VqxRun withoutU = Vqx("report " + v + " --cal " + refused + " --home " + home, folder);
  ASSERT_EQ(withoutU.exitCode, 0) << withoutU.err;
  EXPECT_NE(withoutU.err.find("key REFU"), std::string::npos) << withoutU.err;
  EXPECT_EQ(PdfText(FirstLine(withoutU.out)).find("\u00b1"), std::string::npos);
  const VqxRun notJudged = Vqx("report " + v + " --cal " + refused + " --home " + home + " --job R-06", folder);
  // A verdict needs the uncertainty, so asking for a job with a refused budget exits 3.
  EXPECT_EQ(notJudged.exitCode, 3);
  EXPECT_NE(notJudged.err.find("key REFU"), std::string::npos) << notJudged.err;

  // With two scans the report has Vertical and Horizontal sections but no Diagonal. With no --job,
  // the job is shown as DEFAULT.
  const VqxRun two = Vqx("report " + v + " " + h + " --cal " + ini + " --home " + home, folder);
  ASSERT_EQ(two.exitCode, 0) << two.err;
  const std::string twoText = PdfText(FirstLine(two.out));
  EXPECT_NE(twoText.find("Vertical"), std::string::npos) << twoText;
  EXPECT_NE(twoText.find("Horizontal"), std::string::npos);
  EXPECT_EQ(twoText.find("Diagonal"), std::string::npos);
  EXPECT_NE(twoText.find("JOB ID:\n"), std::string::npos) << twoText;  // the caption with one colon
  EXPECT_NE(twoText.find("DEFAULT"), std::string::npos);
}

TEST(VqxCommand, ReportHeadingsInTheLanguageOfTheSettings) {
  TempFolder folder;
  const std::string a = (folder / "a.CRY").string();
  ASSERT_EQ(Vqx("scan --simulate --save " + a, folder).exitCode, 0);
  const std::string ini = (folder / "VELDRAQX.INI").string();
  std::ofstream(ini) << "[VELDRAQX]\r\nLanguage=Japanese\r\n";
  // The same file given three times fills all three direction sections.
  const VqxRun run = Vqx("report " + a + " " + a + " " + a + " --cal " + ini + " --home " + folder.Path().string(), folder);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // Neither Arial Unicode MS nor Meiryo here: the message, and the report all the same.
  EXPECT_NE(run.err.find("<Arial Unicode MS>"), std::string::npos) << run.err;
  const std::string text = PdfText(FirstLine(run.out));
  // These escapes are the headings the report must contain when the language is Japanese.
  for (const char* heading : {"\u7e26\u65b9\u5411", "\u6a2a\u65b9\u5411", "\u659c\u3081\u65b9\u5411", "\u30b8\u30e7\u30d6ID:\n", "\u30b9\u30c1\u30fc\u30eb"}) {
    EXPECT_NE(text.find(heading), std::string::npos) << heading << " in " << text;
  }
}

TEST(VqxCommand, ReportFailuresNameTheFile) {
  TempFolder folder;
  const std::string a = (folder / "a.CRY").string();
  ASSERT_EQ(Vqx("scan --simulate --save " + a, folder).exitCode, 0);
  const std::string ini = (folder / "VELDRAQX.INI").string();
  std::ofstream(ini) << "[VELDRAQX]\r\n";
  // Without --home the report still fails first on the missing scan, and the error names it.
  const VqxRun missing = Vqx("report " + (folder / "missing.CRY").string() + " --cal " + ini, folder);
  EXPECT_EQ(missing.exitCode, 3);
  EXPECT_NE(missing.err.find("missing.CRY"), std::string::npos) << missing.err;

  // A regular file named Reports takes the place of the folder, so the report cannot be written
  // there.
  std::ofstream(folder / "Reports") << "a file where the folder belongs";
  const VqxRun blocked = Vqx("report " + a + " --cal " + ini + " --home " + folder.Path().string(), folder);
  EXPECT_EQ(blocked.exitCode, 3);
  EXPECT_TRUE(blocked.out.empty());
  // The error names the intended path; DEFAULT stands in the file name because no job was given.
  EXPECT_NE(blocked.err.find("Reports/VQX_DEFAULT_"), std::string::npos) << blocked.err;
}

}  // namespace
