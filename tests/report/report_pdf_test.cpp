// Reports as a reader of the PDF sees them (poppler-utils): file names,
// document information, every text at its place, pictures, fonts,
// compression, Japanese headings and the failures that leave no file.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "imaging/bmp_codec.h"
#include "imaging/png_codec.h"
#include "platform/atomic_file.h"
#include "platform/language.h"
#include "report/report_composer.h"
#include "report/report_layouts.h"
#include "tests/report/poppler_tools.h"
#include "tests/report/report_fixture.h"
#include "tests/temp_folder.h"

namespace {

// One expected line: the point, in PDF points from the page's top-left corner, where a line of
// words must start, and the whole line as TextAt joins it. An empty text asserts that nothing
// starts there.
struct Expected {
  double x, y;
  std::string text;
};

// Extracts the words once and checks each expectation with EXPECT, not ASSERT, so every wrong or
// missing line of a report is reported in one run, together with its position.
void ExpectTexts(const std::filesystem::path& pdf, const std::vector<Expected>& expected) {
  const std::vector<PdfWord> words = PdfWords(pdf);
  for (const Expected& e : expected) {
    EXPECT_EQ(TextAt(words, e.x, e.y), e.text) << "at (" << e.x << ", " << e.y << ")";
  }
}

// True when any word's top lies within a point of y, wherever it stands across the page; used to
// prove that a whole row is left out. Each call runs pdftotext again.
bool HasWordAt(const std::filesystem::path& pdf, double y) {
  for (const PdfWord& w : PdfWords(pdf)) {
    if (std::abs(w.yMin - y) <= 1) return true;
  }
  return false;
}

// A document view that only records the file it is told to show, and answers polls as a view that
// is not ready at once.
class FakeView final : public ReportDocumentView {
public:
  // Busy is const yet counts its calls through the mutable polls_: calls one and two give 1 and 2,
  // below 3, so busy; the third gives 3 and every later call more, so idle. ReadyState answers 1
  // until then and 4 afterwards, so a caller waiting on it has to poll more than once.
  bool Busy() const override { return ++polls_ < 3; }
  int ReadyState() const override { return polls_ < 3 ? 1 : 4; }
  void Navigate(const std::filesystem::path& file) override { shown = file; }
  std::filesystem::path shown;

private:
  mutable int polls_ = 0;
};

// Lists a folder's entries. The error code turns a missing folder into an empty list instead of an
// exception, so a test can assert that a failed report left nothing even where the folder was
// never made. Entry order is whatever the directory yields.
std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) files.push_back(entry.path());
  return files;
}

// A calibration certificate: named from the fixture's serial 00057 and its time, placed under
// CALReports and shown in the calibration view, with the document information, every text line at
// its place and four pictures at their resolutions.
TEST(ReportPdf, CertificateNameHeaderTextsPicturesAndView) {
  TempFolder home;
  ReportInputs in = ExampleInputs(home.Path());
  FakeView view;
  ReportEnvironment environment = QuietEnvironment();
  environment.calibrationView = &view;
  ReportComposer composer;
  const ReportOutcome outcome = composer.CreatePDF(kCalibrationCertificate, in, environment);
  ASSERT_TRUE(outcome.status.ok) << outcome.status.message;
  EXPECT_EQ(outcome.path, home.Path() / "CALReports" / "00057_VQX_20160308_090507.pdf");
  EXPECT_EQ(view.shown, outcome.path);
  // sdr keeps the time the last report was stamped with, in day.month.year-hour:minute:second
  // form.
  EXPECT_EQ(composer.sdr(), "08.03.2016-09:05:07");

  EXPECT_EQ(PdfInfo(outcome.path, "Title"), "VELDRA QX REPORT");
  EXPECT_EQ(PdfInfo(outcome.path, "Subject"), "VELDRA QX REPORT");
  EXPECT_EQ(PdfInfo(outcome.path, "Keywords"), "SANTIR VELDRA VQX");
  EXPECT_EQ(PdfInfo(outcome.path, "Author"), kReportAuthor);
  EXPECT_EQ(PdfInfo(outcome.path, "Pages"), "1");
  // pdfinfo prints the size in points followed by the paper name, so only the "(A4)" part is
  // matched.
  EXPECT_NE(PdfInfo(outcome.path, "Page size").find("(A4)"), std::string::npos);

  // Left column at x 24, set values at 280 and measured values at 200. The certificate's footer at
  // y 810 holds the file name alone, where the verification report prints the whole path.
  ExpectTexts(outcome.path, {
      {24, 24, "VELDRA QuadraGauge"},
      {24, 44, "Calibration Certification"},
      {24, 68, "Die Works Example Ltd."},
      {24, 79, "Line 7, Hall B"},
      {24, 112, "08.03.2016-09:05:07"},
      {24, 150, "VELDRA QuadraGauge Serial Number: 00057"},
      {24, 220, "Surface Level"}, {280, 220, "180 \u00b1 50"}, {200, 220, "182"},
      {24, 240, "Brightness"}, {280, 240, "128 \u00b1 20"}, {200, 240, "131"},
      {24, 260, "Orientation"}, {280, 260, "0.00"}, {200, 260, "0.12\u00b0"},
      {24, 310, "Depth"}, {280, 310, "0.500 \u00b1 0.015 mm"}, {200, 310, "0.503 mm"},
      {24, 330, "Width"}, {280, 330, "1.000 \u00b1 0.015 mm"}, {200, 330, "0.998 mm"},
      {24, 350, "PPI"}, {200, 350, "3601.2"},
      {24, 370, "ZF"}, {200, 370, "0.9987"},
      {24, 810, "00057_VQX_20160308_090507.pdf"},  // the file name alone
  });
  // Logo, brightness picture (160 x 80 points), channel picture (160 x 128), stamp (135 x 85).
  const std::vector<PdfImage> images = PdfImages(outcome.path);
  // Indexed in the order pdfimages lists them. Each picture keeps its pixel size, so only the box
  // it is drawn in sets its ppi: ppi = pixels / (points / 72).
  ASSERT_EQ(images.size(), 4u);
  EXPECT_EQ(std::make_pair(images[0].width, images[0].height), std::make_pair(200, 78));
  EXPECT_EQ(std::make_pair(images[1].width, images[1].height), std::make_pair(640, 320));
  EXPECT_EQ(images[1].xPpi, 288);  // 640 pixels over 160 points
  EXPECT_EQ(std::make_pair(images[2].width, images[2].height), std::make_pair(1280, 1024));
  EXPECT_EQ(std::make_pair(images[3].width, images[3].height), std::make_pair(kStampWidth, kStampHeight));
  EXPECT_EQ(images[3].xPpi, 144);  // 270 pixels over 135 points
}

// The verification report goes to VerifyReports and is shown only in the verification view; the
// calibration view, though set, must stay untouched.
TEST(ReportPdf, VerificationReportTextsAndView) {
  TempFolder home;
  ReportInputs in = ExampleInputs(home.Path());
  FakeView calibration, verification;
  ReportEnvironment environment = QuietEnvironment();
  environment.calibrationView = &calibration;
  environment.verificationView = &verification;
  ReportComposer composer;
  const ReportOutcome outcome = composer.CreatePDF(kVerificationReport, in, environment);
  ASSERT_TRUE(outcome.status.ok) << outcome.status.message;
  EXPECT_EQ(outcome.path, home.Path() / "VerifyReports" / "00057_VQX_20160308_090507.pdf");
  EXPECT_EQ(verification.shown, outcome.path);
  EXPECT_TRUE(calibration.shown.empty());
  ExpectTexts(outcome.path, {
      {24, 24, "VELDRA QuadraGauge"},
      {24, 44, "VERIFICATION"},
      {24, 150, "VELDRA QuadraGauge Serial Number: 00057"},
      {24, 220, "Depth"}, {280, 220, "0.500 \u00b1 0.01 mm"}, {200, 220, "0.497 mm"},
      {24, 240, "Width"}, {280, 240, "1.000 \u00b1 0.02 mm"}, {200, 240, "1.004 mm"},
      {24, 810, outcome.path.string()},
  });
  const std::vector<PdfImage> images = PdfImages(outcome.path);
  ASSERT_EQ(images.size(), 3u);  // logo, channel picture, stamp
  EXPECT_EQ(images[1].xPpi, 576);  // 1280 pixels over 160 points
}

// The measurement report of the current result lands in Reports under a VQX_ name with DEFAULT in
// it, which the naming test below also gets for an empty or dot-only job ID.
TEST(ReportPdf, MeasurementReportOfTheCurrentResult) {
  TempFolder home;
  ReportInputs in = ExampleInputs(home.Path());
  ReportEnvironment environment = QuietEnvironment();
  ReportComposer composer;
  const ReportOutcome outcome = composer.CreatePDF(kMeasurementReport, in, environment);
  ASSERT_TRUE(outcome.status.ok) << outcome.status.message;
  EXPECT_EQ(outcome.path, home.Path() / "Reports" / "VQX_DEFAULT_20160308_090507.pdf");
  // Depth, width and the third row sit at y 180, 210 and 240, each value at x 100 and its unit at
  // 150; the serial line moves up to y 102 here.
  ExpectTexts(outcome.path, {
      {24, 24, "VELDRA QX Report"},
      {24, 102, "VELDRA QX Serial Number: 00057"},
      {24, 112, "08.03.2016-09:05:07"},
      {24, 150, "Steel"},
      {100, 180, "0.512"}, {150, 180, "mm"},
      {100, 210, "1.034"}, {150, 210, "mm"},
      {100, 240, "21\u00b0"},  // the opening angle comes first
      {24, 810, outcome.path.string()},
  });
  EXPECT_FALSE(HasWordAt(outcome.path, 44));  // the empty second title line
  const std::vector<PdfImage> images = PdfImages(outcome.path);
  ASSERT_EQ(images.size(), 5u);  // logo, depth, width and opening icons, result picture
  EXPECT_EQ(std::make_pair(images[1].width, images[1].height), std::make_pair(kIconWidth, kIconHeight));
  EXPECT_EQ(images[1].xPpi, 144);  // 100 pixels over 50 points
  // The result picture loses its bottom two rows and fills 500 x 400 points.
  EXPECT_EQ(std::make_pair(images[4].width, images[4].height), std::make_pair(1280, 1022));
  // 1280 pixels over 500 points: 1280 / (500 / 72) = 184.32, shown as 184; the 1022 rows over 400
  // points give 183.96.
  EXPECT_EQ(images[4].xPpi, 184);
}

// The third measurement row and the material line follow the window state. With the opening group
// hidden, a visible radius group prints the radius with mm, the V group alone prints an angle, and
// no group drops the row and its icon, leaving four pictures.
TEST(ReportPdf, MeasurementReportThirdRowAndMaterialByTheWindow) {
  struct Case {
    bool open, radius, vee;
    int material;
    std::vector<Expected> texts;
    std::size_t images;
  };
  const Case cases[] = {
      {false, true, true, 1, {{100, 240, "0.250"}, {150, 240, "mm"}, {24, 150, "Steel Bevel"}}, 5},
      {false, false, true, 0, {{100, 240, "38\u00b0"}}, 5},
      {false, false, false, 2, {{24, 150, "Pertinax:0.040mm"}}, 4},
  };
  for (const Case& c : cases) {
    TempFolder home;
    ReportInputs in = ExampleInputs(home.Path());
    in.openGroupVisible = c.open;
    in.radiusGroupVisible = c.radius;
    in.vGroupVisible = c.vee;
    // Material 1 prints its name alone; material 2 prints its name, a colon and the fiber text
    // with mm appended: "Pertinax:0.040mm".
    in.materialIndex = c.material;
    in.fiberText = "0.040";
    ReportEnvironment environment = QuietEnvironment();
    ReportComposer composer;
    const ReportOutcome outcome = composer.CreatePDF(kMeasurementReport, in, environment);
    ASSERT_TRUE(outcome.status.ok) << outcome.status.message;
    ExpectTexts(outcome.path, c.texts);
    EXPECT_EQ(PdfImages(outcome.path).size(), c.images);
    // With all three groups hidden nothing may stand anywhere on the third row, not only at the
    // value's place.
    if (!c.open && !c.radius && !c.vee) {
      EXPECT_FALSE(HasWordAt(outcome.path, 240));
    }
  }
}

// U small beside depth and width; with a job its verdict in the report's
// language and its limits beside the results, without one neither.
TEST(ReportPdf, MeasurementReportWithUAndTheVerdictOfItsJob) {
  // Each case loads a shipped language, so the job caption, the verdict and the limit names come
  // from its file. The German job has no angle limit, whose line stays empty, and the last case
  // has no job at all.
  const struct {
    const char* language;
    std::optional<ReportJob> job;
    std::vector<Expected> texts;
  } cases[] = {
      {"English",
       ReportJob{"12-345", Verdict::NotDecidable, "0.480 .. 0.520", "1.000 .. -", "18.0 .. 24.0"},
       {{320, 180, "JOB ID: 12-345"}, {320, 194, "NOT DECIDABLE"}, {320, 218, "Depth 0.480 .. 0.520 mm"},
        {320, 230, "Width 1.000 .. - mm"}, {320, 242, "Opening angle 18.0 .. 24.0\u00b0"}}},
      {"German",
       ReportJob{"R-06", Verdict::Ok, "0.400 .. 0.600", "0.900 .. 1.100", ""},
       {{320, 180, "AUFTRAG: R-06"}, {320, 194, "i.O."}, {320, 218, "Tiefe 0.400 .. 0.600 mm"},
        {320, 230, "Breite 0.900 .. 1.100 mm"}, {320, 242, ""}}},
      {"English", std::nullopt, {{320, 180, ""}, {320, 194, ""}, {320, 218, ""}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    TempFolder home;
    ReportInputs in = ExampleInputs(home.Path());
    LanguageStore store;
    ASSERT_TRUE(store.LoadLanguage(std::filesystem::path(VQX_SOURCE_DIR) / "data", c.language).ok);
    ApplyLanguageTexts(store, in);
    // The U values are set directly; they print at x 182, four points below their value's line
    // (184 and 214), as the expectations below place them.
    in.DepthU = "\u00b1 0.019";
    in.WidthU = "\u00b1 0.011";
    in.job = c.job;
    ReportEnvironment environment = QuietEnvironment();
    ReportComposer composer;
    const ReportOutcome outcome = composer.CreatePDF(kMeasurementReport, in, environment);
    ASSERT_TRUE(outcome.status.ok) << outcome.status.message;
    std::vector<Expected> expected = c.texts;
    // The JOB ID row as on the stored results, its caption with one colon
    // (the language files' captions end with one).
    const std::string caption = std::string(c.language) == "German" ? "AUFTRAG:" : "JOB ID:";
    expected.insert(expected.end(), {{24, 125, caption}, {180, 125, in.jobId}});
    expected.insert(expected.end(), {{100, 180, "0.512"}, {150, 180, "mm"}, {182, 184, "\u00b1 0.019"},
                                     {100, 210, "1.034"}, {150, 210, "mm"}, {182, 214, "\u00b1 0.011"}});
    ExpectTexts(outcome.path, expected);
    // Without a job no verdict may appear anywhere in the text.
    if (!c.job) {
      std::string text = RunTool("pdftotext '" + outcome.path.string() + "' -");
      // The footer's path is a random folder name: it might hold "OK".
      for (std::size_t at; (at = text.find(outcome.path.string())) != std::string::npos;) text.erase(at, outcome.path.string().size());
      // Checks each of the language's three verdicts; "OK" is also part of "NOT OK", so any
      // verdict that shows up fails at least one check.
      for (const std::string& verdict : in.verdictTexts) EXPECT_EQ(text.find(verdict), std::string::npos) << verdict;
    }
  }
}

// Each stored result with its U and, with a job, its verdict under it; the limits at the top.
TEST(ReportPdf, StoredResultsWithUAndVerdicts) {
  TempFolder home;
  ReportInputs in = ExampleInputs(home.Path());
  // Snapshots 0 and 2 are down, that is in the report, with NOT OK and OK verdicts. The job has no
  // verdict of its own and no angle limit, so only two limit lines stand at the top right.
  in.snapshots[0].down = in.snapshots[2].down = true;
  in.snapshots[0].verdict = Verdict::NotOk;
  in.snapshots[2].verdict = Verdict::Ok;
  in.DepthU = "\u00b1 0.019";
  in.WidthU = "\u00b1 0.011";
  in.job = ReportJob{"12-345", std::nullopt, "0.480 .. 0.520", "1.000 .. 1.020", ""};
  ReportEnvironment environment = QuietEnvironment();
  ReportComposer composer;
  const ReportOutcome outcome = composer.CreatePDF(kStoredResultsReport, in, environment);
  ASSERT_TRUE(outcome.status.ok) << outcome.status.message;
  // Columns start at x 100, 250 and 450 for the three snapshots, each U 82 points right of its
  // value. The verdicts stand at y 356, and the column of snapshot 1, not down, stays empty.
  ExpectTexts(outcome.path, {
      {320, 112, "Depth 0.480 .. 0.520 mm"}, {320, 123, "Width 1.000 .. 1.020 mm"},
      {100, 180, "0.500"}, {182, 184, "\u00b1 0.019"}, {182, 214, "\u00b1 0.011"},
      {450, 180, "0.502"}, {532, 184, "\u00b1 0.019"},
      {100, 356, "NOT OK"}, {250, 356, ""}, {450, 356, "OK"},
  });
}

TEST(ReportPdf, StoredResultsWithOnlyTheHorizontalSnapshot) {
  TempFolder home;
  ReportInputs in = ExampleInputs(home.Path());
  // Only the horizontal snapshot, every row switched on and mil as unit. The job ID A/17 names the
  // file with its slash turned into an underscore but prints as typed, and Pertinax puts its fiber
  // thickness on a line of its own.
  in.snapshots[1].down = true;
  in.showOpen = in.showRadius = in.showAlpha = in.showLevel = true;
  in.mmLabel1 = in.mmLabel2 = in.RadiusLabel = "mil";
  in.jobId = "A/17";
  in.materialIndex = 2;
  in.fiberText = "1.6";
  ReportEnvironment environment = QuietEnvironment();
  ReportComposer composer;
  const ReportOutcome outcome = composer.CreatePDF(kStoredResultsReport, in, environment);
  ASSERT_TRUE(outcome.status.ok) << outcome.status.message;
  EXPECT_EQ(outcome.path.filename(), "VQX_A_17_20160308_090507.pdf");
  // Rows run from y 180 down by 30 points: depth, width, an angle, radius, an angle and level,
  // each value at x 250 and its unit at x 300.
  ExpectTexts(outcome.path, {
      {24, 125, "JOB ID:"}, {180, 125, "A/17"},  // the ID printed as typed, its caption with one colon
      {24, 150, "Pertinax"}, {24, 164, "1.6mm"},
      {250, 150, "Horizontal"},
      {250, 180, "0.501"}, {300, 180, "mil"},
      {250, 210, "1.011"}, {300, 210, "mil"},
      {250, 240, "21\u00b0"},
      {250, 270, "0.251"}, {300, 270, "mil"},
      {250, 300, "41\u00b0"},
      {250, 330, "1.9685"}, {300, 330, "mil"},
  });
  // The vertical and diagonal columns, not down, must hold nothing on the first row.
  for (double x : {100.0, 450.0}) {
    EXPECT_EQ(TextAt(PdfWords(outcome.path), x, 180), "") << x;
  }
  // Logo, the six icons, one snapshot picture of 1280 x 1022 in 180 x 144 points.
  const std::vector<PdfImage> images = PdfImages(outcome.path);
  ASSERT_EQ(images.size(), 8u);
  EXPECT_EQ(std::make_pair(images[7].width, images[7].height), std::make_pair(1280, 1022));
  // 1280 x 1022 pixels in 180 x 144 points: 1280 / (180 / 72) = 1280 / 2.5 = 512 and 1022 / (144 /
  // 72) = 511 ppi.
  EXPECT_EQ(std::make_pair(images[7].xPpi, images[7].yPpi), std::make_pair(512, 511));
}

// A snapshot without a radius beside one with: its radius row stays empty,
// no unit name standing alone.
TEST(ReportPdf, StoredResultWithoutARadiusPrintsNoUnitForIt) {
  TempFolder home;
  ReportInputs in = ExampleInputs(home.Path());
  // Snapshot 2 has an empty radius text while the radius row is shown. Snapshot 0's column prints
  // its value and the Inch unit, while snapshot 2's column must have neither a value at x 450 nor
  // a lone unit at x 500.
  in.snapshots[0].down = in.snapshots[2].down = true;
  in.snapshots[2].texts.Radius = "";
  in.showRadius = true;
  in.RadiusLabel = "Inch";
  ReportEnvironment environment = QuietEnvironment();
  ReportComposer composer;
  const ReportOutcome outcome = composer.CreatePDF(kStoredResultsReport, in, environment);
  ASSERT_TRUE(outcome.status.ok) << outcome.status.message;
  const std::vector<PdfWord> words = PdfWords(outcome.path);
  // Guards the comparison below: were the fixture's radius empty, an empty row would pass by
  // itself.
  ASSERT_FALSE(in.snapshots[0].texts.Radius.empty());
  EXPECT_EQ(TextAt(words, 100, 270), in.snapshots[0].texts.Radius);
  EXPECT_EQ(TextAt(words, 150, 270), "Inch");
  EXPECT_EQ(TextAt(words, 450, 270), "");
  EXPECT_EQ(TextAt(words, 500, 270), "");
}

TEST(ReportPdf, StoredResultsIconsFollowTheShowFlags) {
  TempFolder home;
  ReportInputs in = ExampleInputs(home.Path());
  // All three snapshots are down and the fixture's show flags are left as they are: only the depth
  // and width rows and their two icons appear, so rows 240 and 330 stay empty and six pictures
  // remain.
  for (ReportSnapshot& s : in.snapshots) s.down = true;
  ReportEnvironment environment = QuietEnvironment();
  ReportComposer composer;
  const ReportOutcome outcome = composer.CreatePDF(kStoredResultsReport, in, environment);
  ASSERT_TRUE(outcome.status.ok) << outcome.status.message;
  ExpectTexts(outcome.path, {{100, 150, "Vertical"}, {250, 150, "Horizontal"}, {450, 150, "Diagonal"},
                             {450, 180, "0.502"}, {500, 210, "mm"}});
  EXPECT_FALSE(HasWordAt(outcome.path, 240));
  EXPECT_FALSE(HasWordAt(outcome.path, 330));
  EXPECT_EQ(PdfImages(outcome.path).size(), 6u);  // logo, depth and width icons, three pictures
}

// Grey level of the rendered page at (x, y) points, rendered at 36 dpi.
class RenderedPage {
public:
  // Renders through pdftoppm into rendered.png beside the report, reads it and decodes it, and
  // removes the file whatever happened. ok_ is true only when all three steps succeeded, the &&
  // chain stopping at the first failure.
  explicit RenderedPage(const std::filesystem::path& pdf) {
    const std::filesystem::path png = pdf.parent_path() / "rendered.png";
    std::string bytes;
    ok_ = RenderPage(pdf, 36, png) && ReadWholeFile(png, bytes).ok && DecodePng(bytes, "rendered", page_).ok;
    std::filesystem::remove(png);
  }
  bool ok() const { return ok_; }
  int GreyAt(double x, double y) const {
    // At 36 dpi one pixel covers 2 x 2 points, so a point position halves to its pixel: (274, 500)
    // reads pixel (137, 250). Callers must pass points that lie on the page.
    const std::uint8_t* p = page_.Pixel(static_cast<int>(x / 2), static_cast<int>(y / 2));
    // The grey level is the mean of the first three channel bytes, from 0 black to 255 white; the
    // tests read above 128 as bright.
    return (p[0] + p[1] + p[2]) / 3;
  }

private:
  bool ok_ = false;
  Bitmap page_;
};

TEST(ReportPdf, CutPicturesAreInvertedWhenTheSettingsAskAndSitInTheirColumn) {
  // A black picture in both reports, plain and with invImage. Inverted, it renders bright inside
  // its box; either way the page stays bright below the box and in the empty columns.
  for (const bool invert : {false, true}) {
    TempFolder home;
    ReportInputs in = ExampleInputs(home.Path());
    in.invImage = invert;
    in.snapshots[1].down = true;  // only the horizontal snapshot
    in.rBild = Bitmap(1280, 1024);  // black
    in.snapshots[1].Img = in.rBild;
    ReportEnvironment environment = QuietEnvironment();
    ReportComposer composer;
    for (const int kind : {kMeasurementReport, kStoredResultsReport}) {
      const ReportOutcome outcome = composer.CreatePDF(kind, in, environment);
      ASSERT_TRUE(outcome.status.ok) << outcome.status.message;
      const RenderedPage page(outcome.path);
      ASSERT_TRUE(page.ok());
      // Sample points: for the measurement report (274, 500) lies in the 500 x 400 box and (274,
      // 720) below it. For stored results y 452 lies in the picture row, at x 298 for the
      // horizontal column and at 114 and 482 for the others.
      if (kind == kMeasurementReport) {
        EXPECT_EQ(page.GreyAt(274, 500) > 128, invert) << "inside the 500 x 400 box";
        EXPECT_GT(page.GreyAt(274, 720), 128) << "below the box";
      } else {
        EXPECT_EQ(page.GreyAt(298, 452) > 128, invert) << "the horizontal column's box";
        EXPECT_GT(page.GreyAt(114, 452), 128) << "the empty vertical column";
        EXPECT_GT(page.GreyAt(482, 452), 128) << "the empty diagonal column";
      }
      std::filesystem::remove(outcome.path);
    }
  }
}

// LevelInUnit converts a level in mm to the width unit with four decimals and leaves mm as given:
// 0.050 / 0.0254 = 1.9685 mil, 0.050 / 25.4 = 0.00197, rounded to 0.0020 inch, and a comma decimal
// reads as a point, so 0.5 mm gives 19.6850 mil.
TEST(ReportPdf, LevelRowInTheWidthUnit) {
  EXPECT_EQ(LevelInUnit("0.050", "mil"), std::make_pair(std::string("1.9685"), std::string("mil")));
  EXPECT_EQ(LevelInUnit("0.050", "Inch"), std::make_pair(std::string("0.0020"), std::string("Inch")));
  EXPECT_EQ(LevelInUnit("0.050", "mm"), std::make_pair(std::string("0.050"), std::string("mm")));
  EXPECT_EQ(LevelInUnit("0,5", "mil"), std::make_pair(std::string("19.6850"), std::string("mil")));
}

// Only compression setting 1 writes Flate-compressed streams, found by the filter name in the raw
// bytes; settings 0 and 2 write none, and the text reads the same in every case.
TEST(ReportPdf, CompressionOnlyWithSettingOne) {
  for (const int setting : {0, 1, 2}) {
    TempFolder home;
    ReportInputs in = ExampleInputs(home.Path());
    in.pdfCompression = setting;
    ReportEnvironment environment = QuietEnvironment();
    ReportComposer composer;
    const ReportOutcome outcome = composer.CreatePDF(kMeasurementReport, in, environment);
    ASSERT_TRUE(outcome.status.ok) << outcome.status.message;
    const std::string bytes = ReadBytes(outcome.path);
    EXPECT_EQ(bytes.find("/FlateDecode") != std::string::npos, setting == 1) << setting;
    EXPECT_EQ(TextAt(PdfWords(outcome.path), 100, 180), "0.512") << setting;
  }
}

TEST(ReportPdf, FontsAreEmbeddedAndJapaneseHeadingsPrint) {
  TempFolder home;
  ReportInputs in = ExampleInputs(home.Path());
  // Japanese headings and job caption in a stored results report. They must print at their places,
  // every font must be embedded, and among the fonts must be a Latin face whose name starts with
  // LiberationSans and a face with Gothic in its name.
  in.language = "Japanese";
  in.jobIdLabel = "\u30b8\u30e7\u30d6ID:";
  in.snapshotHeadings = {"\u7e26\u65b9\u5411", "\u6a2a\u65b9\u5411", "\u659c\u3081\u65b9\u5411"};
  for (ReportSnapshot& s : in.snapshots) s.down = true;
  std::vector<std::string> messages;
  ReportEnvironment environment = QuietEnvironment();
  environment.showMessage = [&messages](const std::string& m) { messages.push_back(m); };
  ReportComposer composer;
  const ReportOutcome outcome = composer.CreatePDF(kStoredResultsReport, in, environment);
  ASSERT_TRUE(outcome.status.ok) << outcome.status.message;
  ExpectTexts(outcome.path, {{100, 150, "\u7e26\u65b9\u5411"}, {250, 150, "\u6a2a\u65b9\u5411"},
                             {450, 150, "\u659c\u3081\u65b9\u5411"}, {24, 125, "\u30b8\u30e7\u30d6ID:"}});
  // "Arial" prints in its metric twin; the Japanese glyphs come from a face that has them.
  const std::vector<PdfFont> fonts = PdfFonts(outcome.path);
  ASSERT_GE(fonts.size(), 2u);
  bool latin = false, japanese = false;
  for (const PdfFont& f : fonts) {
    EXPECT_TRUE(f.embedded) << f.name;
    latin = latin || f.name.rfind("LiberationSans", 0) == 0;
    japanese = japanese || f.name.find("Gothic") != std::string::npos;
  }
  EXPECT_TRUE(latin);
  EXPECT_TRUE(japanese);
  ASSERT_EQ(messages.size(), 1u);  // neither Arial Unicode MS nor Meiryo here
  // After the fallback the composer's Japanese font name holds the value checked here.
  EXPECT_EQ(composer.JPFontName(), "Arial");
}

// The user's text is the first lines that fit between the title and the
// body, each ending before the logo: more lines, or a line of 65536
// characters, neither overprint the page nor break or swell the report.
TEST(ReportPdf, UserTextIsTheLinesThatFitItsPlace) {
  TempFolder home;
  ReportInputs in = ExampleInputs(home.Path());
  in.memoLines = {};
  ReportEnvironment environment = QuietEnvironment();
  // A report without user text is made first; its size is the yardstick for the last check.
  const ReportOutcome plain = ReportComposer().CreatePDF(kMeasurementReport, in, environment);
  ASSERT_TRUE(plain.status.ok) << plain.status.message;

  // Five lines, the third of 65536 characters: "one" prints at y 68, the empty line leaves 79
  // blank, the long line starts at 90 and is cut, and lines four and five are dropped.
  in.memoLines = {"one", "", std::string(65536, 'W'), "four", "five"};
  const ReportOutcome outcome = ReportComposer().CreatePDF(kMeasurementReport, in, environment);
  ASSERT_TRUE(outcome.status.ok) << outcome.status.message;
  const std::vector<PdfWord> words = PdfWords(outcome.path);
  EXPECT_EQ(TextAt(words, 24, 68), "one");
  EXPECT_EQ(TextAt(words, 24, 79), "");
  std::size_t ws = 0;
  for (const PdfWord& w : words) {
    EXPECT_NE(w.text, "four");  // it would run into the serial number line
    EXPECT_NE(w.text, "five");
    // Counts the W characters on the long line's row, and each W word must end by x 370.
    if (std::abs(w.yMin - 90) <= 1 && w.text.find('W') != std::string::npos) {
      ws += w.text.size();
      EXPECT_LE(w.xMax, 370) << "the line runs into the logo";
    }
  }
  EXPECT_GE(ws, 20u);  // the start of the long line is printed
  // At most kReportTextLineLength characters of the long line reach the page.
  EXPECT_LE(ws, static_cast<std::size_t>(kReportTextLineLength));
  EXPECT_EQ(TextAt(words, 24, 102), "VELDRA QX Serial Number: 00057");  // the body's first line stands alone
  EXPECT_EQ(TextAt(words, 24, 112), "08.03.2016-09:05:07");
  // The long line may add less than 16 KiB over the report without text, so the cut-off characters
  // are not carried in the file either.
  EXPECT_LT(std::filesystem::file_size(outcome.path), std::filesystem::file_size(plain.path) + 16 * 1024);
}

TEST(ReportPdf, ReportTextLinesOfAFile) {
  // ReportTextLines splits at CR LF, LF or CR, keeps at most three lines and cuts each to 60
  // characters, counting UTF-8 characters rather than bytes: 59 x's and two umlauts keep the first
  // umlaut only, 60 characters in 61 bytes. An empty text gives no lines.
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {"  indented\r\n\r\nthird\r\n", {"  indented", "", "third"}},  // kept as written
      {"a\nb\rc\r\nd\ne\n", {"a", "b", "c"}},                           // three lines at most
      {std::string(100, 'x') + "\n\u00e4", {std::string(60, 'x'), "\u00e4"}},
      {std::string(59, 'x') + "\u00e4\u00e4", {std::string(59, 'x') + "\u00e4"}},  // characters, not bytes
      {"", {}},
  };
  for (const auto& [text, lines] : cases) EXPECT_EQ(ReportTextLines(text), lines) << text;
}

TEST(ReportPdf, JobIdsThatCannotBeFileNamesStayInTheReportsFolder) {
  const std::pair<const char*, const char*> cases[] = {
      {"../x", "VQX_.._x_20160308_090507.pdf"}, {"a/b", "VQX_a_b_20160308_090507.pdf"},
      {"", "VQX_DEFAULT_20160308_090507.pdf"},   {".", "VQX_DEFAULT_20160308_090507.pdf"},
      {"..", "VQX_DEFAULT_20160308_090507.pdf"}, {"a\\b:c*d?e\"f<g>h|i\tj", "VQX_a_b_c_d_e_f_g_h_i_j_20160308_090507.pdf"},
      {"Job 12", "VQX_Job 12_20160308_090507.pdf"},
  };
  for (const auto& [id, name] : cases) {
    TempFolder home;
    ReportInputs in = ExampleInputs(home.Path());
    in.jobId = id;
    ReportEnvironment environment = QuietEnvironment();
    ReportComposer composer;
    const ReportOutcome outcome = composer.CreatePDF(kMeasurementReport, in, environment);
    ASSERT_TRUE(outcome.status.ok) << id << ": " << outcome.status.message;
    EXPECT_EQ(outcome.path, home.Path() / "Reports" / name) << id;
    EXPECT_EQ(FilesIn(home.Path() / "Reports"), std::vector<std::filesystem::path>{outcome.path}) << id;
  }
}

// A missing logo, a damaged logo and a Reports path taken by a file must each fail and leave no
// report behind; an unknown kind writes nothing at all.
TEST(ReportPdf, FailuresNameTheFileAndLeaveNothing) {
  {  // no certificate logo in the home or the program folder
    TempFolder home;
    ReportInputs in = ExampleInputs(home.Path());
    // programDir points at a folder that does not exist, so neither place holds the logo.
    in.programDir = home.Path() / "program";
    FakeView view;
    ReportEnvironment environment = QuietEnvironment();
    environment.calibrationView = &view;
    ReportComposer composer;
    const ReportOutcome outcome = composer.CreatePDF(kCalibrationCertificate, in, environment);
    EXPECT_FALSE(outcome.status.ok);
    EXPECT_NE(outcome.status.message.find("VELDRA_Logo.bmp"), std::string::npos) << outcome.status.message;
    EXPECT_NE(outcome.status.message.find("00057_VQX_20160308_090507.pdf"), std::string::npos);
    EXPECT_TRUE(FilesIn(home.Path() / "CALReports").empty());
    EXPECT_TRUE(view.shown.empty());
  }
  {  // a damaged logo in the home folder
    TempFolder home;
    // A file that starts with the BMP signature but cannot be decoded.
    WriteBytes(home / "VELDRA_Logo.bmp", "BM not a bitmap");
    ReportInputs in = ExampleInputs(home.Path());
    ReportEnvironment environment = QuietEnvironment();
    ReportComposer composer;
    const ReportOutcome outcome = composer.CreatePDF(kVerificationReport, in, environment);
    EXPECT_FALSE(outcome.status.ok);
    EXPECT_NE(outcome.status.message.find("VELDRA_Logo.bmp"), std::string::npos) << outcome.status.message;
    EXPECT_TRUE(FilesIn(home.Path() / "VerifyReports").empty());
  }
  {  // the reports folder cannot be made: a file stands in its place
    TempFolder home;
    WriteBytes(home / "Reports", "");
    ReportInputs in = ExampleInputs(home.Path());
    ReportEnvironment environment = QuietEnvironment();
    ReportComposer composer;
    const ReportOutcome outcome = composer.CreatePDF(kMeasurementReport, in, environment);
    EXPECT_FALSE(outcome.status.ok);
    EXPECT_NE(outcome.status.message.find("VQX_DEFAULT_20160308_090507.pdf"), std::string::npos) << outcome.status.message;
    // Only the blocking file itself remains in home.
    EXPECT_EQ(FilesIn(home.Path()).size(), 1u);
  }
  {  // other kinds only stamp the time
    TempFolder home;
    ReportInputs in = ExampleInputs(home.Path());
    ReportEnvironment environment = QuietEnvironment();
    ReportComposer composer;
    // 7 is none of the report kinds used here: no path and no files, yet the time is still
    // stamped.
    const ReportOutcome outcome = composer.CreatePDF(7, in, environment);
    EXPECT_TRUE(outcome.path.empty());
    EXPECT_EQ(composer.sdr(), "08.03.2016-09:05:07");
    EXPECT_TRUE(FilesIn(home.Path()).empty());
  }
}

}  // namespace

// Two reports of one name (the same second) are two files: the second gets
// the next number and its own footer, and the user is told.
TEST(ReportPdf, ReportsOfTheSameSecondNeverReplaceEachOther) {
  // Each kind is made three times in the same second with fresh composers. The names gain _2 and
  // _3, the first file keeps its bytes, and only the second and third reports raise a message, the
  // first message naming the second file.
  for (int kind : {kCalibrationCertificate, kMeasurementReport, kStoredResultsReport, kVerificationReport}) {
    SCOPED_TRACE(kind);
    TempFolder home;
    ReportInputs in = ExampleInputs(home.Path());
    std::vector<std::string> messages;
    ReportEnvironment environment = QuietEnvironment();
    environment.showMessage = [&messages](const std::string& m) { messages.push_back(m); };
    const ReportOutcome first = ReportComposer().CreatePDF(kind, in, environment);
    ASSERT_TRUE(first.status.ok) << first.status.message;
    const std::string firstBytes = ReadBytes(first.path);
    EXPECT_TRUE(messages.empty());
    const ReportOutcome second = ReportComposer().CreatePDF(kind, in, environment);
    ASSERT_TRUE(second.status.ok) << second.status.message;
    const ReportOutcome third = ReportComposer().CreatePDF(kind, in, environment);
    ASSERT_TRUE(third.status.ok) << third.status.message;
    const std::string stem = first.path.stem().string();
    EXPECT_EQ(second.path, first.path.parent_path() / (stem + "_2.pdf"));
    EXPECT_EQ(third.path, first.path.parent_path() / (stem + "_3.pdf"));
    EXPECT_EQ(ReadBytes(first.path), firstBytes);
    EXPECT_EQ(FilesIn(first.path.parent_path()).size(), 3u);
    // The second report's footer carries its own name: the file name for the certificate, the full
    // path for the other kinds.
    const std::string footer = kind == kCalibrationCertificate ? second.path.filename().string() : second.path.string();
    EXPECT_NE(RunTool("pdftotext '" + second.path.string() + "' -").find(footer), std::string::npos);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_NE(messages[0].find(second.path.filename().string()), std::string::npos) << messages[0];
  }
}

// A symbolic link where the next report goes, one that points nowhere, or a
// report folder that is a link: refused with the file named, nothing written
// through it.
TEST(ReportPdf, LinksWhereAReportGoesAreRefused) {
  // For each of these three kinds, three setups: a link named like the next report pointing at an
  // existing file, a dangling link pointing at a file not yet there, and a report folder that is
  // itself a link to elsewhere.
  for (int kind : {kCalibrationCertificate, kMeasurementReport, kVerificationReport}) {
    for (const char* what : {"link", "dangling link", "folder link"}) {
      SCOPED_TRACE(std::to_string(kind) + " " + what);
      TempFolder root;
      const std::filesystem::path home = root / "home", elsewhere = root / "elsewhere";
      std::filesystem::create_directories(home);
      std::filesystem::create_directories(elsewhere);
      WriteBytes(elsewhere / "victim.txt", "victim");
      ReportInputs in = ExampleInputs(home);
      const std::filesystem::path folder = home / ReportFolderName(kind);
      // ReportFileName gives the name the composer picks for this time stamp, so the link sits
      // exactly where the report would be written.
      const std::string name = ReportFileName(kind, in.serial, in.jobId, "20160308_090507");
      if (std::string(what) == "folder link") {
        std::filesystem::create_directory_symlink(elsewhere, folder);
      } else {
        std::filesystem::create_directories(folder);
        // Relative targets resolve from the report folder inside home, two levels up to root and
        // then into elsewhere.
        std::filesystem::create_symlink(std::string(what) == "link" ? "../../elsewhere/victim.txt" : "../../elsewhere/new.txt",
                                        folder / name);
      }
      ReportEnvironment environment = QuietEnvironment();
      const ReportOutcome outcome = ReportComposer().CreatePDF(kind, in, environment);
      EXPECT_FALSE(outcome.status.ok);
      EXPECT_NE(outcome.status.message.find(std::string(what) == "folder link" ? ReportFolderName(kind) : name),
                std::string::npos)
          << outcome.status.message;
      EXPECT_NE(outcome.status.message.find("symbolic link"), std::string::npos) << outcome.status.message;
      // Nothing is written through any link: victim.txt keeps its text and no new.txt appears.
      EXPECT_EQ(ReadBytes(elsewhere / "victim.txt"), "victim");
      EXPECT_EQ(FilesIn(elsewhere).size(), 1u);
    }
  }
}

// A JOB ID as long as JobIDEdit takes names the report whole; a longer one
// (the command line takes any) is cut so that the name still fits.
TEST(ReportPdf, LongJobIdsFitTheFileName) {
  // Lengths 220, kMaxJobIdLength and 300: an ID up to kMaxJobIdLength is kept whole, a longer one
  // is cut to it, and the second report's _2 name still fits kMaxFileNameBytes.
  for (const std::size_t length : {std::size_t{220}, static_cast<std::size_t>(kMaxJobIdLength), std::size_t{300}}) {
    SCOPED_TRACE(length);
    TempFolder home;
    ReportInputs in = ExampleInputs(home.Path());
    in.jobId = std::string(length, 'J');
    ReportEnvironment environment = QuietEnvironment();
    const ReportOutcome first = ReportComposer().CreatePDF(kMeasurementReport, in, environment);
    ASSERT_TRUE(first.status.ok) << first.status.message;
    const ReportOutcome second = ReportComposer().CreatePDF(kMeasurementReport, in, environment);
    ASSERT_TRUE(second.status.ok) << second.status.message;
    const std::size_t kept = std::min(length, static_cast<std::size_t>(kMaxJobIdLength));
    EXPECT_EQ(first.path.filename(), "VQX_" + std::string(kept, 'J') + "_20160308_090507.pdf");
    EXPECT_LE(second.path.filename().string().size(), kMaxFileNameBytes);
    // The last six bytes are the number suffix and the extension, so the cut fell in the ID and
    // not in the suffix.
    EXPECT_EQ(second.path.filename().string().substr(second.path.filename().string().size() - 6), "_2.pdf");
  }
  // Multi-byte characters are never cut in half.
  const std::string name = ReportFileName(kMeasurementReport, "", std::string(200, 'a') + std::string(40, '\xc3') , "20160308_090507");
  EXPECT_LE(name.size(), kMaxFileNameBytes);
  // 120 a's and 60 two-byte umlauts, with number 12: the name ends in the time stamp, _12 and
  // .pdf, 23 bytes. What is left after VQX_, that suffix and the a's must be whole umlauts, an
  // even byte count.
  const std::string umlauts = ReportFileName(kMeasurementReport, "", std::string(120, 'a') + [] {
    std::string u;
    for (int i = 0; i < 60; ++i) u += "\u00e4";
    return u;
  }(), "20160308_090507", 12);
  EXPECT_LE(umlauts.size(), kMaxFileNameBytes);
  EXPECT_EQ(umlauts.substr(umlauts.size() - 23), "_20160308_090507_12.pdf");
  EXPECT_EQ((umlauts.size() - 4 - 23 - 120) % 2, 0u) << umlauts;
}

// A failed report's message can be wrapped on a screen: long paths are
// shortened in the middle.
TEST(ReportPdf, FailureMessagesFitTheScreen) {
  // A job ID of kMaxJobIdLength and a file where the Reports folder goes. Every blank-separated
  // word of the failure message is at most 104 bytes, yet the message keeps both ends of the name:
  // its VQX_JJJJ start and its time stamp ending.
  TempFolder home;
  ReportInputs in = ExampleInputs(home.Path());
  in.jobId = std::string(kMaxJobIdLength, 'J');
  WriteBytes(home / "Reports", "");  // a file where the folder goes
  ReportEnvironment environment = QuietEnvironment();
  const ReportOutcome outcome = ReportComposer().CreatePDF(kMeasurementReport, in, environment);
  ASSERT_FALSE(outcome.status.ok);
  std::istringstream words(outcome.status.message);
  for (std::string word; words >> word;) EXPECT_LE(word.size(), 104u) << word;
  EXPECT_NE(outcome.status.message.find("_20160308_090507.pdf"), std::string::npos) << outcome.status.message;
  EXPECT_NE(outcome.status.message.find("VQX_JJJJ"), std::string::npos) << outcome.status.message;
}

// Every kind of report is one that readers accept without a word: a valid
// ToUnicode map (text search and copy work), a sound file structure.
TEST(ReportPdf, ReadersAcceptEveryKindOfReport) {
  // All kinds, uncompressed and compressed, each with one snapshot down and a user line mixing
  // accented Latin with Japanese. The readers must report nothing, and pdftotext must give the
  // line back exactly as written.
  for (int kind : {kCalibrationCertificate, kMeasurementReport, kStoredResultsReport, kVerificationReport}) {
    for (int compression : {0, 1}) {
      SCOPED_TRACE(std::to_string(kind) + " compression " + std::to_string(compression));
      TempFolder home;
      ReportInputs in = ExampleInputs(home.Path());
      in.pdfCompression = compression;
      in.snapshots[0].down = true;
      in.memoLines = {"Gr\u00fc\u00dfe \u30b8\u30e7\u30d6"};  // Latin and Japanese faces
      ReportEnvironment environment = QuietEnvironment();
      const ReportOutcome outcome = ReportComposer().CreatePDF(kind, in, environment);
      ASSERT_TRUE(outcome.status.ok) << outcome.status.message;
      EXPECT_EQ(ReaderComplaints(outcome.path), "");
      EXPECT_NE(RunTool("pdftotext '" + outcome.path.string() + "' -").find("Gr\u00fc\u00dfe \u30b8\u30e7\u30d6"),
                std::string::npos);
    }
  }
}
