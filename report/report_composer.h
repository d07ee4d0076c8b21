#pragma once

// The report composer: names and places a report, builds the PDF document
// (frame: information, logo, user text, date line, footer, title; then the
// body of its kind) and hands it to whoever shows it.

#include <filesystem>
#include <functional>
#include <string>

#include "platform/event_loop.h"
#include "platform/file_status.h"
#include "report/report_inputs.h"
#include "report/report_names.h"

// The document view of the calibration or verification window.
class ReportDocumentView {
public:
  virtual ~ReportDocumentView() = default;
  virtual bool Busy() const = 0;
  // 4 when the view has completed loading ("complete").
  virtual int ReadyState() const = 0;
  virtual void Navigate(const std::filesystem::path& file) = 0;
};

// How a report meets the rest of the program.
struct ReportEnvironment {
  ReportClock clock = SystemReportClock();
  // Runs pending events while the composer waits (none: it just polls).
  EventLoop* events = nullptr;
  ReportDocumentView* calibrationView = nullptr;   // shows kind 0
  ReportDocumentView* verificationView = nullptr;  // shows kind 3
  // Kinds 1 and 2 open in the desktop's viewer; the command line turns it off.
  bool openViewer = true;
  // Shows the font message of SetRepFont (the report is still written).
  std::function<void(const std::string&)> showMessage;
};

constexpr const char* kReportAuthor = "https://veldra-qx.example";
constexpr int kReportJpegQuality = 85;
constexpr int kReportWaitMs = 5000;
// Reports of one name (the same second) that a folder takes: the first and
// the numbered ones after it.
constexpr int kMaxReportCopies = 999;
// The width of the user's report text: from its left edge to the logo.
constexpr double kReportTextWidth = 340;

struct ReportOutcome {
  FileStatus status;
  std::filesystem::path path;  // the report written (empty for other kinds)
};

class ReportComposer {
public:
  // Stamps the report (sdr), builds its path in its folder under the home
  // folder (created when missing), writes it and, for kinds 0 and 3, waits
  // for the file and the view and shows it there. Other kinds only update sdr.
  // The report is always a new file in that folder: a name already taken
  // (the same second) gets the next number ("_2", "_3", ...; the path
  // returned is the one written), a symbolic link at the name or a report
  // folder that is a link is refused and left alone, and a crash never
  // leaves half a report under its name. A failure's message fits a screen.
  ReportOutcome CreatePDF(int Index, const ReportInputs& inputs, ReportEnvironment& environment);

  // Writes the document of kind `Index` to `FileName` (replacing what is
  // there); with `Show` the finished file opens in the desktop's viewer. A
  // failure leaves no file and its message names the file and the reason.
  FileStatus CreateJPPDF(const std::filesystem::path& FileName, int Index, bool Show, const ReportInputs& inputs,
                         const std::function<void(const std::string&)>& showMessage = {});

  const std::string& sdr() const { return sdr_; }
  const std::string& JPFontName() const { return JPFontName_; }

private:
  // The document of kind `Index` as it is written to `FileName` (the footer
  // names it), in memory.
  FileStatus BuildDocument(const std::filesystem::path& FileName, int Index, const ReportInputs& inputs,
                           const std::function<void(const std::string&)>& showMessage, std::string& bytes);

  std::string sdr_;
  std::string JPFontName_ = "Arial";
};

// `message` with every word longer than a line of a message box shortened
// in its middle to "…" (of a long path the folders first, then the file
// name), so that it can be wrapped on a screen.
std::string ScreenMessage(const std::string& message);

// "VELDRA_Logo.bmp" in the home folder, else in the program folder.
std::filesystem::path CertificateLogoPath(const ReportInputs& inputs);
