/*
 * Builds and wires the whole program. The constructor fills the shared context from the options
 * and picks one capture backend, either the simulated gauge or a V4L2 camera. It then creates the
 * windows with the main window first, and gives the main window its dialogs and callbacks. Report
 * requests from the main window and both station windows come back through lambdas to CreateReport
 * and CreateStationReport, which share one composer and event loop. Show opens the windows and
 * delays loading a command-line image until start-up has run.
 */
#include "app/program.h"

#include <QTimer>

#include "app/about_dialog.h"
#include "app/connect_dialog.h"
#include "app/help_window.h"
#include "app/history_window.h"
#include "app/jobs_dialog.h"
#include "app/main_window.h"
#include "app/qt_event_loop.h"
#include "app/settings_dialog.h"
#include "app/simulated_gauge_panel.h"
#include "calibration/calibration_window.h"
#include "calibration/verification_window.h"
#include "capture/reference_samples.h"
#include "capture/simulated_gauge.h"
#include "capture/v4l2_camera.h"
#include "capture/video_capture.h"
#include "measure/calibration_file.h"
#include "platform/file_names.h"
#include "platform/program_folder.h"
#include "report/report_composer.h"
#include "ui/sound.h"
#include "ui/user_dialogs.h"

VeldraProgram::VeldraProgram(const ProgramOptions& options, UserDialogs& dialogs) {
  context_.HomeDir = options.home;
  context_.programFile = options.programFile;
  context_.programFolder = ProgramFolderOf(options.programFile);
  context_.manualFolder = ManualFolderOf(options.programFile);
  openFile_ = options.openFile;
  context_.dialogs = &dialogs;
  // The history server comes from the option and the home folder's INI file, whose name is matched
  // ignoring case; a refusal is only recorded in the context, and construction goes on.
  if (const FileStatus chosen = ChooseHistoryServer(options.historyServer, FindPathIgnoringCase(options.home, "VELDRAQX.INI"),
                                                    context_.historyServer);
      !chosen.ok) {
    context_.historyServerRefused = chosen.message;
  }
  context_.state.Units = 25.4;
  SetSoundFolder(context_.programFolder);

  loop_ = std::make_unique<QtEventLoop>();
  // Holds exactly one backend; VideoCapture gets raw pointers, while gauge_ or camera_ keeps
  // ownership.
  std::vector<CaptureBackend*> backends;
  if (options.simulate) {
    // The station's simulated gauge: a scale, depth response, tilt and
    // trapezoid of its own, which the home folder's calibration describes as
    // well as a calibration finds them.
    SimulatedGaugeOptions gaugeOptions;
    gaugeOptions.realTime = options.simulatedRealTime;
    gauge_ = std::make_unique<SimulatedGauge>(UnderGauge(kSimulatedGaugeTruth, SimulatedSample{}),
                                              TrueOptics(kSimulatedGaugeTruth, 1), gaugeOptions);
    backends.push_back(gauge_.get());
  } else {
    camera_ = std::make_unique<V4l2Backend>(CaptureMode{1280, 1024}, options.cameraFolder, options.cameraNode);
    backends.push_back(camera_.get());
  }
  // Needs the event loop created above.
  capture_ = std::make_unique<VideoCapture>(*loop_, backends);

  // The windows, in their order; the main window first.
  main_ = std::make_unique<TFrmMain>(context_);
  settings_ = std::make_unique<TFrmSettings>(context_, main_.get());
  // Takes the main window by reference, so it must come after main_; FormCreate runs right after
  // construction.
  preview_ = std::make_unique<TFrmPreview>(*loop_, *capture_, *main_, context_.state, context_.language);
  preview_->FormCreate();
  about_ = std::make_unique<TAboutFrm>(context_, main_.get());
  // The lambda reads main_->Brand on each call, so the calibration window sees the current value,
  // not a copy taken now.
  calibFrm_ = std::make_unique<TCalibFrm>(context_, preview_.get(), [this] { return main_->Brand; }, main_.get());
  composer_ = std::make_unique<ReportComposer>();
  connect_ = std::make_unique<TFrmConnect>(context_, main_.get());
  help_ = std::make_unique<TFrmHelp>(main_.get());
  history_ = std::make_unique<TFrmHistory>(context_, main_.get());
  history_->SetOpenImage([this](const QString& file) { main_->OpenRecordedImage(file); });
  // Both lambdas go through this and main_ at call time, so they see the main window's current
  // image and capture button.
  frmVerify_ = std::make_unique<TFrmVerify>(
      context_, preview_.get(), [this]() -> const Bitmap& { return main_->Images().rBild; },
      [this] { main_->CapturebtnClick(); }, main_.get());
  main_->SetSettingsDialog(settings_.get());
  main_->SetCamera(preview_.get());
  main_->SetAboutBox(about_.get());
  main_->SetConnectWindow(connect_.get());
  main_->SetHelpWindow(help_.get());
  main_->SetHistoryWindow(history_.get());
  jobs_ = std::make_unique<TFrmJobs>(context_, main_.get());
  main_->SetJobsDialog(jobs_.get());
  main_->SetReportComposer([this](int kind) { CreateReport(kind); });
  // One hook serves both station windows; CreateStationReport picks the parent window for messages
  // from the kind.
  auto stationReport = [this](int kind, std::string& pdfPath) { return CreateStationReport(kind, pdfPath); };
  calibFrm_->SetReportHook(stationReport);
  frmVerify_->SetReportHook(stationReport);
  // The station windows block the main window only; the simulated gauge's
  // panel, a window of its own, stays usable and comes to the front with them.
  main_->SetCalibration(calibFrm_.get(), [this] {
    RaiseGaugePanel();
    calibFrm_->ShowModal();
  });
  main_->SetVerification(frmVerify_.get(), [this](bool slopePanel) {
    RaiseGaugePanel();
    frmVerify_->ShowModal(slopePanel);
  });
  // Only in simulation mode; the panel is created after all the windows.
  if (gauge_) panel_ = std::make_unique<SimulatedGaugePanel>(*gauge_, kSimulatedGaugeTruth);
}

VeldraProgram::~VeldraProgram() {
  // The camera window stops its stream before the windows it calls go.
  preview_.reset();
  panel_.reset();
  frmVerify_.reset();
  jobs_.reset();
  help_.reset();
  history_.reset();
  connect_.reset();
  calibFrm_.reset();
  about_.reset();
  settings_.reset();
  main_.reset();
  capture_.reset();
}

bool VeldraProgram::CreateReport(int kind) {
  ReportEnvironment environment;
  environment.events = loop_.get();
  // Tests set openReports to false.
  environment.openViewer = openReports;
  environment.showMessage = [this](const std::string& text) {
    context_.dialogs->Message(main_.get(), QString::fromStdString(text));
  };
  const ReportOutcome outcome = composer_->CreatePDF(kind, main_->ReportRecord(), environment);
  // On failure the message is parented to the main window, and lastReport keeps its previous
  // value.
  if (!outcome.status.ok) {
    context_.dialogs->Message(main_.get(), QString::fromStdString(outcome.status.message));
    return false;
  }
  lastReport = outcome.path;
  return true;
}

void VeldraProgram::RaiseGaugePanel() {
  // Does nothing without a simulated gauge or when its panel is hidden.
  if (!panel_ || !panel_->isVisible()) return;
  // After the station window is shown, inside its modal loop.
  QTimer::singleShot(0, panel_.get(), [panel = panel_.get()] { panel->raise(); });
}

void VeldraProgram::Show() {
  main_->show();
  if (panel_) {
    // Places the panel 12 pixels right of the main window's top-right corner.
    panel_->move(main_->geometry().topRight() + QPoint(12, 0));
    panel_->show();
  }
  if (!openFile_.empty()) OpenWhenStarted(QString::fromStdString(openFile_.string()));
}

void VeldraProgram::OpenWhenStarted(const QString& file) {
  // The start-up sequence (language, calibration, material) runs after the
  // window is first shown and may wait in the device selection first.
  if (main_->firstActivatePending()) {
    // Retries every 20 ms with no limit until the first activation has finished; the file is
    // captured by value.
    QTimer::singleShot(20, main_.get(), [this, file] { OpenWhenStarted(file); });
    return;
  }
  main_->OpenRecordedImage(file);
}

bool VeldraProgram::CreateStationReport(int kind, std::string& pdfPath) {
  // kCalibrationCertificate selects the calibration window; any other kind selects the
  // verification window.
  QWidget* window = kind == kCalibrationCertificate ? static_cast<QWidget*>(calibFrm_.get()) : frmVerify_.get();
  ReportEnvironment environment;
  environment.events = loop_.get();
  environment.openViewer = false;
  environment.showMessage = [&](const std::string& text) {
    context_.dialogs->Message(window, QString::fromStdString(text));
  };
  // Both station windows' texts are added whatever the kind.
  ReportInputs inputs = main_->ReportRecord();
  inputs.certificate = calibFrm_->ReportTexts();
  inputs.verification = frmVerify_->ReportTexts();
  const ReportOutcome outcome = composer_->CreatePDF(kind, inputs, environment);
  if (!outcome.status.ok) {
    context_.dialogs->Message(window, QString::fromStdString(outcome.status.message));
    return false;
  }
  // pdfPath is written only on success.
  pdfPath = outcome.path.string();
  return true;
}
