// The report files of vqx report and vqx calibrate as a user meets them:
// never one over another, never through a link, of a bounded size whatever
// the inputs, accepted by readers, and certificates whose tolerances the
// manual states.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/cli/vqx_run.h"
#include "tests/report/poppler_tools.h"
#include "tests/temp_folder.h"

namespace {

std::string Shell(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  ::pclose(pipe);
  return out;
}

std::string Quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

// "20160308_090507" of now plus `seconds`, as a report's name carries it.
std::string StampIn(int seconds) {
  const std::time_t then = std::time(nullptr) + seconds;
  std::tm local{};
  localtime_r(&then, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d_%H%M%S", &local);
  return text;
}

// A home folder with a tool image and a settings file.
struct ReportHome {
  TempFolder folder;
  std::string image = (folder / "v.CRY").string();
  std::string ini = (folder / "VELDRAQX.INI").string();
  std::string home = folder.Path().string();

  explicit ReportHome(const std::string& settings = "") {
    RunVqx("scan --simulate --save " + image, folder);
    WriteBytes(ini, "[VELDRAQX]\r\nSERIAL=57\r\n" + settings + "[VELDRAQXCAL]\r\nCALVER=1\r\n");
  }
  std::string Report(const std::string& more = "") const {
    return "report " + image + " --cal " + ini + " --home " + home + more;
  }
};

}  // namespace

// Two vqx report calls at once, each finding a report of its second already
// there: four files, the two new ones numbered and named to the user, the
// documents that were there kept as they were.
TEST(ReportFiles, ReportsOfTheSameSecondAreNumberedNeverReplaced) {
  ReportHome h;
  const std::filesystem::path reports = h.folder / "Reports";
  std::filesystem::create_directories(reports);
  // Every second the runs may take before their time limit stops them.
  for (int s = 0; s <= VQX_RUN_SECONDS; ++s) WriteBytes(reports / ("VQX_DEFAULT_" + StampIn(s) + ".pdf"), "first document");
  const std::string once = std::string(VQX_BINARY) + " " + h.Report() + " 2>>" + Quoted(h.folder / "err.txt");
  const std::vector<std::string> paths =
      Lines(Shell("(" + VqxTimeLimit() + once + ") & (" + VqxTimeLimit() + once + "); wait"));
  const std::string err = ReadBytes(h.folder / "err.txt");
  ASSERT_EQ(paths.size(), 2u) << err;
  EXPECT_NE(paths[0], paths[1]);
  for (const std::filesystem::path numbered : {paths[0], paths[1]}) {
    const std::string stem = numbered.stem().string();
    const std::size_t underscore = stem.rfind('_');
    ASSERT_NE(underscore, std::string::npos) << numbered;
    const std::filesystem::path taken = reports / (stem.substr(0, underscore) + ".pdf");
    EXPECT_TRUE(std::filesystem::is_regular_file(taken)) << numbered << " is numbered though its name was free";
    EXPECT_EQ(ReadBytes(taken), "first document") << taken;
    EXPECT_NE(PdfText(numbered).find(numbered.string()), std::string::npos);  // each footer names its own file
    EXPECT_NE(err.find(numbered.filename().string()), std::string::npos) << err;
  }
}

// A symbolic link, or one that points nowhere, at the name of the next
// report, linearity table, station file or certificate: refused with the
// file named; nothing outside the home folder is touched or made.
TEST(ReportFiles, LinksWhereAFileGoesAreRefused) {
  TempFolder root;
  const std::filesystem::path elsewhere = root / "elsewhere";
  std::filesystem::create_directories(elsewhere);
  WriteBytes(elsewhere / "victim.txt", "victim");
  const auto untouched = [&] {
    EXPECT_EQ(ReadBytes(elsewhere / "victim.txt"), "victim");
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(elsewhere)) ++files;
    EXPECT_EQ(files, 1u);
  };
  // Links for every second a run may take before its time limit stops it.
  const auto linkSeconds = [](const std::filesystem::path& folder, const std::string& before, const std::string& after,
                              const std::string& target) {
    std::filesystem::create_directories(folder);
    for (int s = 0; s <= VQX_RUN_SECONDS; ++s) {
      std::filesystem::create_symlink(target, folder / (before + StampIn(s) + after));
    }
  };

  for (const char* target : {"victim.txt", "new.txt"}) {
    SCOPED_TRACE(target);
    ReportHome h;
    linkSeconds(h.folder / "Reports", "VQX_DEFAULT_", ".pdf", (elsewhere / target).string());
    const VqxOutput run = RunVqx(h.Report(), h.folder);
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_NE(run.err.find("VQX_DEFAULT_"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("symbolic link"), std::string::npos) << run.err;
    untouched();
  }
  {  // the station file, pointing nowhere
    TempFolder home;
    std::filesystem::create_symlink(elsewhere / "station.ini", home / "VELDRAQXEICH.INI");
    const VqxOutput run = RunVqx("calibrate --simulate --home " + home.Path().string() + " --serial 42", home);
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_NE(run.err.find("VELDRAQXEICH.INI"), std::string::npos) << run.err;
    untouched();
  }
  {  // the linearity table
    TempFolder home;
    std::filesystem::create_directories(home / "VELDRAQXINI");
    std::filesystem::create_symlink(elsewhere / "lin.txt", home / "VELDRAQXINI" / "00042_LIN.TXT");
    const VqxOutput run = RunVqx("calibrate --simulate --home " + home.Path().string() + " --serial 42", home);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.out.find("00042_LIN.TXT\": a symbolic link"), std::string::npos) << run.out << run.err;
    untouched();
  }
  {  // the certificate
    TempFolder home;
    linkSeconds(home / "CALReports", "00042_VQX_", ".pdf", (elsewhere / "victim.txt").string());
    const VqxOutput run = RunVqx("calibrate --simulate --home " + home.Path().string() + " --serial 42", home);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE((run.out + run.err).find("00042_VQX_"), std::string::npos) << run.out << run.err;
    EXPECT_NE((run.out + run.err).find("symbolic link"), std::string::npos) << run.out << run.err;
    untouched();
  }
}

// Inputs of any size give a report of bounded size: a PRLOGO.txt of 10 MB
// with a line of 65536 characters, a JOB ID of 220 characters.
TEST(ReportFiles, LargeInputsGiveABoundedReport) {
  ReportHome h;
  const VqxOutput plain = RunVqx(h.Report(), h.folder);
  ASSERT_EQ(plain.exitCode, 0) << plain.err;
  const auto plainSize = std::filesystem::file_size(Lines(plain.out).at(0));

  std::string text = "  Die Works Example\r\n\r\n" + std::string(65536, 'W') + "\r\n";
  while (text.size() < (10u << 20)) text += std::string(100, 'x') + "\r\n";
  WriteBytes(h.folder / "PRLOGO.txt", text);
  const std::string jobId(220, 'J');
  const VqxOutput run = RunVqx(h.Report(" --job " + jobId), h.folder);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::filesystem::path report = Lines(run.out).at(0);
  EXPECT_EQ(report.filename().string().rfind("VQX_" + jobId + "_", 0), 0u) << report;
  EXPECT_LT(std::filesystem::file_size(report), plainSize + 16 * 1024);
  const std::string reportText = PdfText(report);
  EXPECT_NE(reportText.find("Die Works Example"), std::string::npos) << reportText;
  EXPECT_NE(reportText.find("WWWWWWWWWW"), std::string::npos);
  EXPECT_EQ(reportText.find("xxxxxxxxxx"), std::string::npos);  // the fourth line has no place
  EXPECT_EQ(ReaderComplaints(report), "");
  EXPECT_EQ(ReadBytes(h.folder / "PRLOGO.txt"), text);
}

// A logo that cannot be read and a language that is no language file are
// named; the report is still made, with the brand logo and in English.
TEST(ReportFiles, UnusableLogoAndLanguageAreNamed) {
  TempFolder outside;
  WriteBytes(outside / "evil.txt", "MAINPANEL\r\nEVIL ID:\r\n");
  for (const std::string& language : {std::string("../../x"), (outside / "evil").string()}) {
    SCOPED_TRACE(language);
    ReportHome h("Language=" + language + "\r\n");
    WriteBytes(h.folder / "PRLOGO.bmp", "BM this is no bitmap");
    const VqxOutput run = RunVqx(h.Report(), h.folder);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("PRLOGO.bmp"), std::string::npos) << run.err;
    // The settings file's names are read up to 14 characters.
    EXPECT_NE(run.err.find("Language \"" + language.substr(0, 14) + "\""), std::string::npos) << run.err;
    const std::string text = PdfText(Lines(run.out).at(0));
    EXPECT_NE(text.find("JOB ID:"), std::string::npos) << text;
    EXPECT_EQ(text.find("EVIL"), std::string::npos) << text;
  }
}

// Every report vqx writes is one readers accept without a word, and prints
// "JOB ID:" once.
TEST(ReportFiles, ReadersAcceptTheReportsOfVqx) {
  ReportHome h("PDFCOMPRESSION=1\r\n");
  const std::string second = (h.folder / "h.CRY").string();
  ASSERT_EQ(RunVqx("scan --simulate --shape v --save " + second, h.folder).exitCode, 0);
  for (const std::string& more : {std::string(), " " + second}) {
    const VqxOutput run = RunVqx(h.Report(more), h.folder);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::filesystem::path report = Lines(run.out).at(0);
    EXPECT_EQ(ReaderComplaints(report), "") << report;
    const std::string text = PdfText(report);
    EXPECT_NE(text.find("JOB ID:\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("JOB ID::"), std::string::npos) << text;
  }
}

// The certificate of a calibration: accepted by readers, and its printed
// tolerances are the ones the manual's calibration chapter states, in English
// and German.
TEST(ReportFiles, CertificateToleranceAreTheManuals) {
  TempFolder home;
  const VqxOutput run = RunVqx("calibrate --simulate --home " + home.Path().string() + " --serial 42", home);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::filesystem::path certificate;
  for (const auto& entry : std::filesystem::directory_iterator(home / "CALReports")) certificate = entry.path();
  ASSERT_FALSE(certificate.empty());
  EXPECT_EQ(ReaderComplaints(certificate), "");

  // "± 20", "± 0.015 mm", "± 1.5°": the numbers after "±" (a decimal comma read as a point).
  const auto tolerances = [](const std::string& text) {
    std::set<std::string> found;
    const std::regex tolerance("(?:\u00b1|within|innerhalb von|weniger als) ?(?:\u00b1)? ?([0-9]+(?:[.,][0-9]+)?)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), tolerance); it != std::sregex_iterator(); ++it) {
      std::string number = (*it)[1];
      for (char& c : number) c = c == ',' ? '.' : c;
      found.insert(number);
    }
    return found;
  };
  const std::set<std::string> printed = tolerances(PdfText(certificate));
  EXPECT_EQ(printed, (std::set<std::string>{"50", "20", "1.5", "0.015"}));
  const std::pair<const char*, std::pair<const char*, const char*>> manuals[] = {
      {"docs/manual/english.md", {"\n## Calibrating a gauge", "\n## Linearity"}},
      {"docs/manual/german.md", {"\n## Ein Messgerät kalibrieren", "\n## Linearität"}},
  };
  for (const auto& [file, chapter] : manuals) {
    const std::string manual = ReadBytes(std::filesystem::path(VQX_SOURCE_DIR) / file);
    const std::size_t begin = manual.find(chapter.first), end = manual.find(chapter.second);
    ASSERT_NE(begin, std::string::npos) << file;
    ASSERT_NE(end, std::string::npos) << file;
    EXPECT_EQ(tolerances(manual.substr(begin, end - begin)), printed) << file;
  }
}
