/*
 * Draws the body of each report kind on a ReportPage from a ReportInputs record, at fixed page
 * coordinates in points. PrintReportBody dispatches on the kind to one of four printers; the title
 * comes separately from TitleOf. The page keeps its current font between calls, so each printer
 * sets the font before a group of texts, and helpers such as PrintU restore the row font after
 * changing it. The measurement and stored-results printers share the serial line, the material
 * line, the JOB ID row and the limit lines.
 */
#include "report/report_layouts.h"

#include "measure/mymath.h"
#include "measure/numbers.h"
#include "report/report_names.h"

namespace {

std::string SerialLine(const std::string& product, const ReportInputs& inputs) {
  return product + " Serial Number: " + inputs.serial;
}

void PrintCertificate(ReportPage& page, const ReportInputs& in, const Bitmap& stamp) {
  const CertificateTexts& t = in.certificate;
  page.Text(24, 150, SerialLine(kProductDescription, in));  // still in the title's bold 20
  page.Picture(in.ImgBrightness, 400, 210, 160, 80, false);
  page.Picture(in.ImgChannel, 400, 300, 160, 128, false);
  // The names and references follow in regular 9, and the found values later in bold 11; because
  // the font persists, the texts must stay grouped by font.
  page.Font(false, 9);
  // Each row puts a name at x 24 and its reference with tolerance at x 280; the value found for
  // the same y is printed between them, at x 200, further down.
  const struct {
    double y;
    const char* name;
    std::string reference;
  } rows[] = {
      {220, "Surface Level", t.TopRefLabel + " \u00b1 50"},
      {240, "Brightness", t.BRRefLabel + " \u00b1 20"},
      {260, "Orientation", t.HRefLabel},
      {310, "Depth", t.CalHEdit + " \u00b1 0.015 mm"},
      {330, "Width", t.CALWEdit + " \u00b1 0.015 mm"},
  };
  for (const auto& row : rows) {
    page.Text(24, row.y, row.name);
    page.Text(280, row.y, row.reference);
  }
  page.Text(24, 350, "PPI");
  page.Text(24, 370, "ZF");
  page.Font(true, 11);
  page.Text(200, 220, t.SampleTop);
  page.Text(200, 240, t.BRLabel2);
  page.Text(200, 260, t.HorizLabel);
  page.Text(200, 310, t.BHeight + " mm");
  page.Text(200, 330, t.BWidth + " mm");
  page.Text(200, 350, t.PPIRes);
  page.Text(200, 370, t.ZFactorRes);
  page.Picture(stamp, 380, 500, 135, 85, false);
}

void PrintVerification(ReportPage& page, const ReportInputs& in, const Bitmap& stamp) {
  const VerificationTexts& t = in.verification;
  page.Text(24, 150, SerialLine(kProductDescription, in));
  page.Picture(in.ImgChannel, 400, 210, 160, 128, false);
  page.Font(false, 9);
  page.Text(24, 220, "Depth");
  // The verification tolerances differ by quantity: ±0.01 mm for depth and ±0.02 mm for width,
  // unlike the ±0.015 mm of the certificate.
  page.Text(280, 220, t.CALDEdit + " \u00b1 0.01 mm");
  page.Text(24, 240, "Width");
  page.Text(280, 240, t.CALWEdit + " \u00b1 0.02 mm");
  page.Font(true, 11);
  page.Text(200, 220, t.BDepth + " mm");
  page.Text(200, 240, t.BWidth + " mm");
  page.Picture(stamp, 380, 500, 135, 85, false);
}

bool PertinaxSelected(const ReportInputs& in) { return in.materialIndex == 2; }

const std::string& MaterialText(const ReportInputs& in) {
  // An index outside 0..2 falls back to the first item, so an unexpected material index prints
  // "Steel" instead of reading past the array.
  const int index = in.materialIndex >= 0 && in.materialIndex < 3 ? in.materialIndex : 0;
  return in.materialItems[static_cast<std::size_t>(index)];
}

// The gauge's U small beside a result row whose unit stands at `unitX`; the
// font of the rows (bold 12) is set again afterwards.
void PrintU(ReportPage& page, double unitX, double y, const std::string& u) {
  if (u.empty()) return;
  page.Font(false, 8);
  // The U stands 32 points right of the unit and 4 points lower, in font 8. The bold 12 that
  // follows is needed because the caller prints its next rows without setting the font again.
  page.Text(unitX + 32, y + 4, u);
  page.Font(true, 12);
}

// The job's limits, one line each, in font 8 or 9 from `y` down.
void PrintLimits(ReportPage& page, const ReportInputs& in, double x, double y, double step) {
  // Requires in.job to hold a job; both callers call this only inside their own in.job check.
  const ReportJob& job = *in.job;
  page.Text(x, y, in.limitNames[0] + " " + job.depthLimits + " " + in.mmLabel1);
  page.Text(x, y + step, in.limitNames[1] + " " + job.widthLimits + " " + in.mmLabel2);
  // The opening-angle line appears only when the job limits the angle, and it takes a degree sign
  // instead of a unit label.
  if (!job.openLimits.empty()) page.Text(x, y + 2 * step, in.limitNames[2] + " " + job.openLimits + "\u00b0");
}

// The JOB ID row of the measurement reports: the caption with one colon
// (whether or not the language file's caption ends with one), the ID as typed.
void PrintJobId(ReportPage& page, const ReportInputs& in) {
  std::string caption = in.jobIdLabel;
  while (!caption.empty() && (caption.back() == ':' || caption.back() == ' ')) caption.pop_back();
  page.Font(false, 12);
  page.Text(24, 125, caption + ":");
  page.Font(true, 12);
  page.Text(180, 125, in.jobId);
}

void PrintMeasurement(ReportPage& page, const ReportInputs& in) {
  page.Font(false, 9);
  page.Text(24, 102, SerialLine(kProductName, in));
  if (PertinaxSelected(in)) {
    // For Pertinax, the fiber thickness shares the material line, for example the third item, then
    // ":", then fiberText and "mm".
    page.Text(24, 150, in.materialItems[2] + ":" + in.fiberText + "mm");
  } else {
    page.Text(24, 150, MaterialText(in));
  }
  PrintJobId(page, in);
  page.Font(true, 12);
  page.Picture(in.icons.depth, 24, 180, 50, 16, false);
  page.Text(100, 180, in.DepthResult);
  page.Text(150, 180, in.mmLabel1);
  PrintU(page, 150, 180, in.DepthU);
  page.Picture(in.icons.width, 24, 210, 50, 16, false);
  page.Text(100, 210, in.WidthResult);
  page.Text(150, 210, in.mmLabel2);
  PrintU(page, 150, 210, in.WidthU);
  // Only one third row is printed: the opening angle wins over the radius, and the radius over the
  // flank angle. With none of the groups visible, row 240 stays empty.
  if (in.openGroupVisible) {
    page.Picture(in.icons.openingAngle, 24, 240, 50, 16, false);
    page.Text(100, 240, in.OpenResult);
  } else if (in.radiusGroupVisible) {
    page.Picture(in.icons.radius, 24, 240, 50, 16, false);
    page.Text(100, 240, in.RadiusResult);
    page.Text(150, 240, in.RadiusLabel);
  } else if (in.vGroupVisible) {
    page.Picture(in.icons.flankAngle, 24, 240, 50, 16, false);
    page.Text(100, 240, in.AlphaV);
  }
  if (in.job) {
    // The decision beside the results: the job, its verdict large, its limits.
    page.Font(false, 9);
    // This uses the caption as the language file spells it, without the colon normalisation that
    // PrintJobId applies.
    page.Text(320, 180, in.jobIdLabel + " " + in.job->id);
    if (in.job->verdict) {
      page.Font(true, 16);
      page.Text(320, 194, VerdictTextOf(in, *in.job->verdict));
    }
    page.Font(false, 9);
    PrintLimits(page, in, 320, 218, 12);
  }
  page.Picture(in.rBild, 24, 300, 500, 400, true);
}

struct Column {
  double valueX;
  double unitX;
  double pictureX;
};
// One column per stored result (VResult, HResult, DResult), giving the x of its value, its unit
// and its 180-point-wide picture, so the three pictures sit side by side.
constexpr Column kColumns[3] = {{100, 150, 24}, {250, 300, 208}, {450, 500, 392}};

void PrintStoredResults(ReportPage& page, const ReportInputs& in) {
  page.Font(false, 9);
  page.Text(24, 102, SerialLine(kProductName, in));
  if (PertinaxSelected(in)) {
    page.Text(24, 150, in.materialItems[2]);
    page.Text(24, 164, in.fiberText + "mm");
  } else {
    page.Text(24, 150, MaterialText(in));
  }
  PrintJobId(page, in);
  // The limits go in font 8, at y 112 with 11-point steps. Bold 12, which PrintJobId left set, is
  // restored afterwards for the result texts.
  if (in.job) {
    page.Font(false, 8);
    PrintLimits(page, in, 320, 112, 11);
    page.Font(true, 12);
  }
  page.Picture(in.icons.depth, 24, 180, 50, 16, false);
  page.Picture(in.icons.width, 24, 210, 50, 16, false);
  // Here the icon rows follow the settings dialog's flags, not the main window's group visibility
  // used by the measurement report, and each characteristic has its own row from y 240 to 330.
  if (in.showOpen) page.Picture(in.icons.openingAngle, 24, 240, 50, 16, false);
  if (in.showRadius) page.Picture(in.icons.radius, 24, 270, 50, 16, false);
  if (in.showAlpha) page.Picture(in.icons.flankAngle, 24, 300, 50, 16, false);
  if (in.showLevel) page.Picture(in.icons.level, 24, 330, 50, 16, false);
  for (std::size_t i = 0; i < 3; ++i) {
    const ReportSnapshot& snapshot = in.snapshots[i];
    // Only snapshots whose button is down fill their column. The other columns stay blank while
    // the filled ones keep their positions.
    if (!snapshot.down) continue;
    const Column& c = kColumns[i];
    const TResult& r = snapshot.texts;
    page.Text(c.valueX, 150, in.snapshotHeadings[i]);
    page.Text(c.valueX, 180, r.Depth);
    page.Text(c.unitX, 180, in.mmLabel1);
    PrintU(page, c.unitX, 180, in.DepthU);
    page.Text(c.valueX, 210, r.Width);
    page.Text(c.unitX, 210, in.mmLabel2);
    PrintU(page, c.unitX, 210, in.WidthU);
    if (in.showOpen) page.Text(c.valueX, 240, r.AngleO);
    if (in.showRadius) {
      page.Text(c.valueX, 270, r.Radius);
      // A result without a radius gets no unit name standing alone.
      if (!r.Radius.empty()) page.Text(c.unitX, 270, in.RadiusLabel);
    }
    if (in.showAlpha) page.Text(c.valueX, 300, r.Angle);
    if (in.showLevel) {
      // The level is shown in the width unit. For example, "2.54" with "Inch" gives "0.1000" Inch.
      const auto [value, unit] = LevelInUnit(r.Level, in.mmLabel2);
      page.Text(c.valueX, 330, value);
      page.Text(c.unitX, 330, unit);
    }
    // A verdict row appears only when a job is set and this snapshot was judged.
    if (in.job && snapshot.verdict) page.Text(c.valueX, 356, VerdictTextOf(in, *snapshot.verdict));
    page.Picture(snapshot.Img, c.pictureX, 380, 180, 144, true);
  }
}

}  // namespace

ReportTitle TitleOf(int kind) {
  switch (kind) {
    case kCalibrationCertificate: return {kProductDescription, "Calibration Certification"};
    case kVerificationReport: return {kProductDescription, "VERIFICATION"};
    // Kinds 1 and 2, and any other kind, get the product report title with an empty second line.
    default: return {std::string(kProductName) + " Report", ""};
  }
}

std::pair<std::string, std::string> LevelInUnit(const std::string& levelMm, const std::string& widthUnit) {
  // GetReal reads the millimetre text, and 25.4 mm make an inch, with a mil being a thousandth of
  // an inch: "0.0254" gives "1.0000" mil. Any other unit returns the text unchanged together with
  // that unit.
  if (widthUnit == "Inch") return {FormatFixed(GetReal(levelMm) / 25.4, 4), "Inch"};
  if (widthUnit == "mil") return {FormatFixed(GetReal(levelMm) * 1000 / 25.4, 4), "mil"};
  return {levelMm, widthUnit};
}

void PrintReportBody(ReportPage& page, int kind, const ReportInputs& inputs) {
  switch (kind) {
    case kCalibrationCertificate: PrintCertificate(page, inputs, inputs.stamp); break;
    case kVerificationReport: PrintVerification(page, inputs, inputs.stamp); break;
    case kMeasurementReport: PrintMeasurement(page, inputs); break;
    case kStoredResultsReport: PrintStoredResults(page, inputs); break;
    // An unknown kind prints no body.
    default: break;
  }
}
