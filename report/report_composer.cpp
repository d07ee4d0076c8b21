/*
 * Builds report PDFs in memory through PdfWriter and writes them out. BuildDocument lays out the
 * report's frame and hands the page to PrintReportBody. CreateJPPDF writes the bytes to a given
 * path. CreatePDF picks a free numbered name in the report folder, creates the file exclusively,
 * then opens it or shows it in a document view. PdfReportPage adapts the writer to ReportPage, and
 * ScreenMessage shortens long words in failure messages.
 */
#include "report/report_composer.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <system_error>
#include <thread>

#include "imaging/bmp_codec.h"
#include "imaging/jpeg_export.h"
#include "imaging/pixel_ops.h"
#include "platform/atomic_file.h"
#include "platform/file_names.h"
#include "platform/pdf_writer.h"
#include "platform/shell_open.h"
#include "report/report_font.h"
#include "report/report_layouts.h"

namespace {

constexpr const char* kLogoFile = "VELDRA_Logo.bmp";
// In points; Text ends every line this far from the page's right edge.
constexpr double kReportMargin = 24;

// The report page over the PDF writer: every picture goes in as a JPEG.
class PdfReportPage final : public ReportPage {
public:
  PdfReportPage(PdfWriter& writer, const std::string& family, bool invert)
      : writer_(writer), family_(family), invert_(invert) {}

  void Font(bool bold, double size) override { writer_.SetFont(family_, bold, size); }
  // A line never runs off the page: it ends at the right margin.
  void Text(double x, double y, const std::string& text) override {
    // At x 24 the width is 595.276 − 24 − 24 = 547.276 points.
    TextWithin(x, y, text, PdfWriter::kPageWidth - kReportMargin - x);
  }
  void TextWithin(double x, double y, const std::string& text, double width) {
    // No line holds more characters than these bytes; measuring stops there.
    constexpr std::size_t kLongestLineBytes = 2048;
    // The text is cut to 2048 bytes, then to what fits in `width`; a line too wide is cut short,
    // never wrapped.
    writer_.TextOut(x, y, writer_.FittingStart(Utf8Prefix(text, kLongestLineBytes), width));
  }

  void Picture(const Bitmap& picture, double x, double y, double width, double height, bool cut) override {
    // Skipped once the writer has failed, so no JPEG is encoded for a document that will not be
    // written.
    if (picture.Empty() || writer_.Failed()) return;
    const Bitmap* source = &picture;
    Bitmap work;
    // Only a cut picture is copied: inverted when the page inverts, then without its bottom two
    // rows. An uncut picture is encoded as it is.
    if (cut) {
      work = picture;
      if (invert_) InvImg(work, work);
      work = WithoutBottomRows(work, 2);
      if (work.Empty()) return;
      source = &work;
    }
    std::string jpeg;
    std::string error;
    // A picture that cannot be encoded is left out, and the document is still written.
    if (!EncodeJpeg(*source, kReportJpegQuality, jpeg, error)) return;
    // If AddJpegImage fails it returns -1 and marks the writer failed, so ShowImage does nothing.
    writer_.ShowImage(writer_.AddJpegImage(jpeg), x, y, width, height);
  }

private:
  static Bitmap WithoutBottomRows(const Bitmap& picture, int rows) {
    Bitmap out(picture.Width(), picture.Height() - rows);
    // Copies the top Height() − rows rows, each RowBytes() long.
    for (int y = 0; y < out.Height(); ++y) std::copy_n(picture.Row(y), picture.RowBytes(), out.Row(y));
    return out;
  }

  PdfWriter& writer_;
  std::string family_;
  bool invert_;
};

// One wait step: it runs pending events when a loop is given, then sleeps 10 ms, so a 5000 ms wait
// takes at most about 500 steps.
void Pause(EventLoop* events) {
  if (events) events->ProcessPendingEvents();
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

}  // namespace

std::filesystem::path CertificateLogoPath(const ReportInputs& inputs) {
  const std::filesystem::path inHome = FindPathIgnoringCase(inputs.homeDir, kLogoFile);
  std::error_code error;
  // The home folder's logo is used if it is a regular file; the program folder is tried only when
  // a program folder is set.
  if (std::filesystem::is_regular_file(inHome, error) || inputs.programDir.empty()) return inHome;
  const std::filesystem::path inProgram = FindPathIgnoringCase(inputs.programDir, kLogoFile);
  // When neither folder has the file, the home path is returned, so the load error names it.
  return std::filesystem::is_regular_file(inProgram, error) ? inProgram : inHome;
}

FileStatus ReportComposer::BuildDocument(const std::filesystem::path& FileName, int Index, const ReportInputs& inputs,
                                         const std::function<void(const std::string&)>& showMessage, std::string& bytes) {
  // The font depends on the language and is remembered in JPFontName_; its message is shown but
  // does not stop the report.
  const ReportFontChoice font = SetRepFont(inputs.language);
  JPFontName_ = font.JPFontName;
  if (!font.message.empty() && showMessage) showMessage(font.message);

  Bitmap logo;
  // Certificates and verification reports fail without their logo file; other kinds use the logo
  // in inputs, and Picture skips it when it is empty.
  if (Index == kCalibrationCertificate || Index == kVerificationReport) {
    const std::filesystem::path logoPath = CertificateLogoPath(inputs);
    const FileStatus loaded = LoadBmpFile(logo, logoPath);
    if (!loaded.ok) return FileStatus::Failure("Cannot write the report " + QuotedPath(FileName) + ": " + loaded.message);
  } else {
    logo = inputs.logoBmp;
  }

  // The writer never opens a viewer here; the callers write and open the bytes themselves.
  PdfWriter writer(false);
  writer.SetInfo("VELDRA QX REPORT", "VELDRA QX REPORT", "SANTIR VELDRA VQX", kReportAuthor);
  // Only the value 1 turns compression on.
  writer.SetCompression(inputs.pdfCompression == 1);
  writer.SetFileName(FileName);
  writer.BeginDoc();
  PdfReportPage page(writer, JPFontName_, inputs.invImage);
  // The logo spans x 370 to 570 and y 24 to 102.
  page.Picture(logo, 370, 24, 200, 78, false);
  page.Font(false, 9);
  // The user's text in its place: the lines that fit above the body and left
  // of the logo.
  const std::vector<std::string> lines = ReportTextLines(inputs.memoLines);
  // Lines step 11 points from y 68, and each is cut to 340 points, ending at x 364, just before
  // the logo.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    page.TextWithin(24, 68 + 11.0 * static_cast<double>(i), lines[i], kReportTextWidth);
  }
  // CreatePDF sets sdr_, but CreateJPPDF does not, so it prints the last stamp, or nothing before
  // any CreatePDF call.
  page.Text(24, 112, sdr_);
  page.Font(false, 8);
  // The footer sits near the bottom: certificates show the file name only, other kinds the full
  // path.
  page.Text(24, 810, Index == kCalibrationCertificate ? FileName.filename().string() : FileName.string());
  const ReportTitle title = TitleOf(Index);
  page.Font(true, 20);
  page.Text(24, 24, title.first);
  page.Text(24, 44, title.second);
  PrintReportBody(page, Index, inputs);
  // Finish reports any earlier writer error, such as a font or a picture, together with the file
  // name.
  return writer.Finish(bytes);
}

FileStatus ReportComposer::CreateJPPDF(const std::filesystem::path& FileName, int Index, bool Show,
                                       const ReportInputs& inputs,
                                       const std::function<void(const std::string&)>& showMessage) {
  std::string bytes;
  if (FileStatus built = BuildDocument(FileName, Index, inputs, showMessage, bytes); !built.ok) return built;
  if (FileStatus written = WriteFileAtomically(FileName, bytes); !written.ok) return written;
  if (Show) OpenWithDefaultApplication(FileName);
  return FileStatus::Success();
}

ReportOutcome ReportComposer::CreatePDF(int Index, const ReportInputs& inputs, ReportEnvironment& environment) {
  // One clock reading gives both stamps, so the file name and the header agree.
  const std::tm now = environment.clock();
  const std::string stamp = FileTimeStamp(now);
  sdr_ = HeaderTimeStamp(now);
  const std::string folderName = ReportFolderName(Index);
  // Kinds without a folder write nothing, but sdr_ is already updated.
  if (folderName.empty()) return {};

  const std::filesystem::path folder = inputs.homeDir / folderName;
  ::mkdir(folder.c_str(), 0777);  // one level; what is in the way shows when the report is written
  ReportOutcome outcome;
  bool written = false;
  // A new file, never one that exists: a report of the same name (the same
  // second) keeps its name and this one gets the next free number.
  for (int copy = 1; copy <= kMaxReportCopies; ++copy) {
    const std::string name = ReportFileName(Index, inputs.serial, inputs.jobId, stamp, copy);
    outcome.path = folder / name;
    std::error_code error;
    // symlink_status looks at the name itself. An existing entry moves on to the next number,
    // while a link or an unreadable status falls through to the build and the exclusive create.
    const auto type = std::filesystem::symlink_status(outcome.path, error).type();
    if (type != std::filesystem::file_type::not_found && type != std::filesystem::file_type::symlink && !error) continue;
    std::string bytes;
    // Built once per candidate because the footer names the file.
    outcome.status = BuildDocument(outcome.path, Index, inputs, environment.showMessage, bytes);
    if (!outcome.status.ok) break;
    bool taken = false;
    // `taken` is true when the name was claimed meanwhile; only then is the next number tried, and
    // any other failure ends the loop.
    outcome.status = CreateFileExclusively(folder, name, bytes, taken);
    written = outcome.status.ok;
    // The message names copy 1 and the path actually written.
    if (written && copy > 1 && environment.showMessage) {
      environment.showMessage("A report named " + ReportFileName(Index, inputs.serial, inputs.jobId, stamp, 1) +
                              " exists already; this report is " + QuotedPath(outcome.path));
    }
    if (written || !taken) break;
  }
  if (!written) {
    // A status that is still ok here means every number up to 999 was taken.
    if (outcome.status.ok) {
      outcome.status = FileStatus::Failure("Cannot write the report " + QuotedPath(outcome.path) + ": " +
                                           std::to_string(kMaxReportCopies) + " reports of that name exist already");
    }
    // The message is shortened so that long paths wrap on a screen.
    outcome.status.message = ScreenMessage(outcome.status.message);
    return outcome;
  }
  // Measurement and stored-results reports open in the desktop viewer when the environment allows
  // it.
  const bool show = (Index == kMeasurementReport || Index == kStoredResultsReport) && environment.openViewer;
  if (show) OpenWithDefaultApplication(outcome.path);

  ReportDocumentView* view = Index == kCalibrationCertificate ? environment.calibrationView
                             : Index == kVerificationReport   ? environment.verificationView
                                                              : nullptr;
  if (!view) return outcome;
  using Clock = std::chrono::steady_clock;
  std::error_code ignored;
  const auto limit = std::chrono::milliseconds(kReportWaitMs);
  auto start = Clock::now();
  while (!std::filesystem::is_regular_file(outcome.path, ignored) && Clock::now() - start <= limit) Pause(environment.events);
  start = Clock::now();
  while (Clock::now() - start < limit && (view->Busy() || view->ReadyState() < 4)) Pause(environment.events);
  view->Navigate(outcome.path);
  return outcome;
}

namespace {

// The start and the end of `text`, `keep` bytes together, joined by "…"
// (cut at character boundaries).
std::string Shortened(std::string_view text, std::size_t keep) {
  if (text.size() <= keep) return std::string(text);
  // keep / 2 bytes come from the end and the rest from the start: 30 bytes kept to 10 take the
  // first 5 and bytes 25 to 29. `tail` skips continuation bytes so the end part starts on a
  // character.
  std::size_t tail = text.size() - keep / 2;
  while (tail < text.size() && (static_cast<unsigned char>(text[tail]) & 0xC0) == 0x80) ++tail;
  return Utf8Prefix(text, keep - keep / 2) + "\u2026" + std::string(text.substr(tail));
}

}  // namespace

std::string ScreenMessage(const std::string& message) {
  constexpr std::size_t kLongestWord = 100;
  constexpr std::size_t kLongestName = 60;
  std::string out;
  std::size_t i = 0;
  while (i < message.size()) {
    // Words split at spaces and newlines only; words of up to 100 bytes pass unchanged, and
    // repeated separators give empty words.
    const std::size_t end = std::min(message.find_first_of(" \n", i), message.size());
    const std::string_view word(message.data() + i, end - i);
    const std::size_t slash = word.rfind('/');
    if (word.size() <= kLongestWord) {
      out += word;
    } else if (slash == std::string_view::npos) {
      out += Shortened(word, kLongestWord);
    } else {
      // A path: its file name as far as it can be, the folders shortened.
      const std::string name = Shortened(word.substr(slash), kLongestName);
      // The name, with its slash, is cut to 60 bytes, and the folders get the rest of 100 but at
      // least 8: a 40-byte name leaves 60 for the folders.
      out += Shortened(word.substr(0, slash), kLongestWord - std::min(kLongestWord - 8, name.size())) + name;
    }
    // The separator is copied back; after the last word `i` passes the size and the loop ends.
    if (end < message.size()) out += message[end];
    i = end + 1;
  }
  return out;
}
