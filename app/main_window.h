#pragma once

// The main window: live picture with the placement guide, measurement start,
// the result panel and overlay, the commands on images and snapshots, the
// service panel of series recording; the hub that routes a finished scan to
// whoever asked for it.

#include <QMainWindow>

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "history/history_recorder.h"
#include "imaging/measurement.h"
#include "measure/job_catalogue.h"
#include "measure/verdict.h"
#include "imaging/scan_sequence.h"
#include "measure/settings_file.h"
#include "platform/file_status.h"
#include "report/report_inputs.h"
#include "shell/measurement_destinations.h"
#include "shell/result_snapshot.h"

class QAction;
class TFrmHistory;
class QButtonGroup;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QRadioButton;
class QScrollArea;
class QSlider;
class QStatusBar;
class QTimer;
class QToolButton;
class QPushButton;
class ImageView;
class TFrmSettings;
class TAboutFrm;
class TFrmConnect;
class TFrmHelp;
class TFrmJobs;
struct AppContext;

// Result snapshot kinds, one per snapshot button.
enum SnapshotKind { kSnapshotV = 0, kSnapshotH = 1, kSnapshotD = 2 };

// Seconds between two sendings of what waits for the shop's shared history.
inline constexpr int kHistorySyncSeconds = 60;

class TFrmMain final : public QMainWindow, public PreviewHost {
  Q_OBJECT
public:
  explicit TFrmMain(AppContext& context);
  ~TFrmMain() override;

  // The other windows, created after this one.
  void SetSettingsDialog(TFrmSettings* settings) { settings_ = settings; }
  void SetCamera(TFrmPreview* camera) { camera_ = camera; }
  void SetAboutBox(TAboutFrm* about) { about_ = about; }
  void SetConnectWindow(TFrmConnect* connect) { connect_ = connect; }
  void SetHelpWindow(TFrmHelp* help) { help_ = help; }
  void SetHistoryWindow(TFrmHistory* history) { history_ = history; }
  // Returns when the measurements handed to the history have been written.
  void WaitForHistory();
  // Sends the records that wait for the shop's shared history (at start and
  // every kHistorySyncSeconds); nothing without a server.
  void SyncHistory();
  void SetJobsDialog(TFrmJobs* jobs);
  // Whoever takes a scan while calibrating or verifying; a modal window
  // shown by the command (returns when it closed). Empty until they exist.
  void SetCalibration(CalibrationDestination* destination, std::function<void()> showModal);
  void SetVerification(VerificationDestination* destination, std::function<void(bool slopePanel)> showModal);
  // The report composer: called with the report kind (1 current result,
  // 2 stored snapshots).
  void SetReportComposer(std::function<void(int kind)> createPdf) { createPdf_ = std::move(createPdf); }

  // First activation: the language, the device file, the start-up sequence.
  void FormActivate();
  void StartupSequence();
  void SelectDevice();

  // PreviewHost: what the camera window calls.
  void PreviewImage(const Bitmap& frame) override;
  void Capture(const Bitmap& abmp, int count) override;
  void ResetAnalyseImg() override;
  void ClearResults() override;
  void SetKeyIndicator(bool pressed) override;
  void SetProgress(int percent) override;
  Bitmap& BrightnessImage() override { return brBild; }
  void ShowMessage(const std::string& text) override;

  void DoAnalyze();
  void ShowResults();
  void DrawDebug(int zoom);
  void SetLanguage();
  void MatGrpClick(int item);
  int MaterialItem() const;

  // Commands.
  void RefreshbtnClick();
  void CapturebtnClick();
  void AnalyzebtnClick();
  void LoadbtnClick();
  void SavebtnClick();
  void CreateReportbtnClick();
  void SnapshotClick(int kind);
  void Settings1Click();
  void Jobs1Click();
  void Calibrate1Click();
  void Verify1Click();
  void Connect1Click();
  void Info1Click();
  void Manual1Click();
  // Load and save with the file already chosen.
  void LoadImageFile(const QString& file);
  // A recorded measurement's tool image, loaded as Load does.
  void OpenRecordedImage(const QString& file);
  void History1Click();
  void SaveImageFile(const QString& file);

  // Service panel (series recording).
  void StartbtnClick();
  void STOPbtnClick();
  void Timer1Timer();
  void SaveDataToFile();
  void BRTrackbarChange();
  void ToggleServicePanel();

  // What the report composer reads from the windows, as they show it now.
  ReportInputs ReportRecord();

  const MeasurementImages& Images() const { return images_; }
  const TResult& Snapshot(int kind) const { return snapshots_[kind]; }
  const Bitmap& SnapshotImage(int kind) const { return snapshotImages_[kind]; }
  bool firstActivatePending() const { return FirstActivate; }
  // Whether the result panel shows a result of the picture shown.
  bool ResultShown() const { return resultShown_; }
  int CECounter = 0;
  int seriesNotWritten = 0;  // records of the series that could not be written since START
  bool T1Semaphore = true;
  std::filesystem::path seriesFile;

  // Controls, named as in the window's design.
  QFrame* Menupanel;
  QToolButton* Refreshbtn;
  QToolButton* Capturebtn;
  QToolButton* Savebtn;
  QToolButton* Loadbtn;
  QToolButton* Analyzebtn;
  QToolButton* CreateReportbtn;
  QGroupBox* GroupBox1;
  QPushButton* Startbtn;
  QPushButton* STOPbtn;
  QLabel* CE_CounterLabel;
  QSlider* BRTrackbar;
  QComboBox* Shutterbox;
  QPushButton* DrawBtn;
  QLabel* LogoImg;
  QFrame* Panel1;
  QLabel* JobIDLabel;
  QLineEdit* JobIDEdit;
  // The decision on the result shown for the job in JobIDEdit (hidden
  // without a job of the catalogue): verdict, nominal, tolerance and U.
  QLabel* VerdictStrip;
  QGroupBox* MatGrp;
  QButtonGroup* matButtons;
  QToolButton* VBtn;
  QToolButton* Hbtn;
  QToolButton* dbtn;
  QGroupBox* DepthGrp;
  QLabel* DepthResult;
  QLabel* mmLabel1;
  // The gauge's U (k = 2) beside the depth and the width, in their units.
  QLabel* DepthU;
  QGroupBox* WidthGrp;
  QLabel* WidthResult;
  QLabel* mmLabel2;
  QLabel* WidthU;
  QGroupBox* OpenGroup;
  QLabel* OpenResult;
  QGroupBox* VGrp;
  QLabel* AlphaV;
  QGroupBox* RadiusGrp;
  QLabel* RadiusResult;
  QLabel* RadiusLabel;
  QRadioButton* Flash;
  QRadioButton* Taste;
  QProgressBar* ScanProgress;
  QScrollArea* ScrollBox1;
  ImageView* AnalysisImg;
  QStatusBar* StatusBar1;
  // Whether the last measurement was recorded in the history, or why not.
  QLabel* HistoryStatus;
  QLabel* HistoryServerStatus;  // "history offline" while the shop's server cannot be reached
  std::array<QLabel*, 6> statusPanels{};
  QAction* File1;
  QAction* LoadImage1;
  QAction* SaveImage1;
  QAction* History1;
  QAction* Settings1;
  QAction* Jobs1;
  QAction* Exit1;
  QAction* Device1;
  QAction* Capture1;
  QAction* Verify1;
  QAction* Connect1;
  QAction* Calibrate1;
  QAction* Help1;
  QAction* Info1;
  QAction* Manual1;
  QTimer* Timer1;

  int Brand = 2;
  Bitmap brBild;

protected:
  void showEvent(QShowEvent* event) override;

private:
  void BuildControls();
  void BuildMenu();
  void BuildTopPanel();
  void BuildResultPanel();
  void ApplyUnitLabels();
  // One row of material items when their texts fit beside each other, else one item a row.
  void ArrangeMaterialItems();
  // Line k of the language section of the result captions and the window's
  // messages; `english` where the language file has no such section.
  QString ResultsText(int k, const char* english) const;
  void ShowSeriesCounter();
  DisplayOptions Options() const;
  Material CurrentMaterial() const;
  void ShowPicture(const Bitmap& picture, int zoom);
  void ScrollTo(int horizontal, int vertical);
  void SetStatus(int panel, const QString& text);
  void MouseMoved(int x, int y);
  int Zoom() const;
  void ApplyStartupSettings(const ProgramSettings& settings);
  // A calibration or settings file that was refused: its message to the operator.
  void ShowRefusedFile(const FileStatus& loaded);
  // The verdict strip for the result shown; the sound by the verdict.
  void JudgeResult();
  // The measurement just completed into the history of the home folder, on
  // the recorder's thread; ShowRecorded tells the operator how it went.
  void RecordResult();
  void ShowRecorded(const HistoryRecord& record, const FileStatus& status);
  void ShowSent(const SyncOutcome& outcome);
  void EnsureRecorder();
  // The job IDs of the catalogue for JobIDEdit's completion.
  void RefreshJobIds();
  // DepthU and WidthU from the uncertainty budget of the calibration in use.
  void ShowUncertainty();
  Bitmap BrandLogo() const;

  AppContext& context_;
  bool FirstActivate = true;
  MeasurementImages images_;
  MeasurementOutcome lastOutcome_;
  // The result panel shows the analysis of the picture shown (false after
  // ClearResults); the analysis in MyChannel belongs to rBild (false after a
  // load or a picture without analysis).
  bool resultShown_ = false;
  bool analysed_ = false;
  ResultLengths shownLengths_;
  std::array<SnapshotLengths, 3> snapshotLengths_{};
  int cameraMessages_ = 0;  // messages the camera has shown
  std::string lastSeriesFailure_;  // shown once as a message, always counted
  std::optional<Judgement> judgement_;
  Job judgedJob_;  // the job of judgement_
  std::string lastHistoryFailure_;  // shown once as a message, always in HistoryStatus
  std::array<TResult, 3> snapshots_{};
  std::array<Bitmap, 3> snapshotImages_{};
  std::array<std::optional<Verdict>, 3> snapshotVerdicts_{};  // of the job shown when each was stored
  TFrmSettings* settings_ = nullptr;
  TFrmPreview* camera_ = nullptr;
  TAboutFrm* about_ = nullptr;
  TFrmConnect* connect_ = nullptr;
  TFrmHelp* help_ = nullptr;
  TFrmHistory* history_ = nullptr;
  TFrmJobs* jobs_ = nullptr;
  CalibrationDestination* calibration_ = nullptr;
  std::function<void()> showCalibration_;
  VerificationDestination* verification_ = nullptr;
  std::function<void(bool)> showVerification_;
  std::function<void(int)> createPdf_;
  QTimer* historySync_ = nullptr;
  std::unique_ptr<HistoryRecorder> recorder_;  // last: finishes its records before the window goes
};
