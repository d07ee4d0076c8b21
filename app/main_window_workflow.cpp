// The main window's road of a measurement: start-up, live picture, scan,
// analysis and the result display.

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>
#include <QAction>
#include <QFrame>
#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QStringListModel>

#include "app/about_dialog.h"
#include "app/artwork.h"
#include "app/connect_dialog.h"
#include "app/jobs_dialog.h"
#include "app/language_text.h"
#include "app/main_window.h"
#include "app/palette.h"
#include "app/settings_dialog.h"
#include "imaging/pixel_ops.h"
#include "imaging/result_overlay.h"
#include "imaging/tool_image.h"
#include "imaging/trapez.h"
#include "history/measurement_record.h"
#include "measure/calibration_file.h"
#include "measure/job_judgement.h"
#include "measure/numbers.h"
#include "measure/result_numbers.h"
#include "measure/result_texts.h"
#include "measure/uncertainty.h"
#include "measure/units.h"
#include "platform/version_info.h"
#include "shell/live_guide.h"
#include "shell/settings_logic.h"
#include "shell/startup.h"
#include "shell/view_zoom.h"
#include "ui/app_context.h"
#include "ui/bitmap_image.h"
#include "ui/image_view.h"
#include "ui/sound.h"
#include "ui/user_dialogs.h"

namespace {

constexpr const char* kProductdesc = "VELDRA QuadraGauge";

// Converts an image coordinate to the zoomed view by multiplying by zoom and rounding with Round.
QPoint Zoomed(const TRealPoint& p, int zoom) { return QPoint(Round(p.x * zoom), Round(p.y * zoom)); }

// The frame with the calibration and verification windows' red guide.
Bitmap WithStationGuide(const Bitmap& frame, int top, int penWidth) {
  // Draws on a copy, so the caller's frame stays unmarked. A guide of fewer than two points draws
  // nothing.
  Bitmap picture = frame;
  BitmapCanvas canvas(picture);
  const LiveGuide g = StationGuide(top);
  for (std::size_t i = 1; i < g.polyline.size(); ++i) {
    DrawPenLine(canvas, g.polyline[i - 1].x, g.polyline[i - 1].y, g.polyline[i].x, g.polyline[i].y,
                overlay_colors::kRed, penWidth);
  }
  return picture;
}

}  // namespace

void TFrmMain::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Deferred with a zero timer, so FormActivate runs after the show event returns and the window
  // is on screen. FirstActivate keeps later shows from starting it again.
  if (FirstActivate) QTimer::singleShot(0, this, [this] { FormActivate(); });
}

void TFrmMain::FormActivate() {
  if (!FirstActivate) return;
  // English is loaded first, so the device dialog has texts. StartupSequence switches to the
  // language of the settings afterwards.
  if (!context_.LoadLanguage("English")) return;
  SetLanguage();
  SelectDevice();
  StartupSequence();
}

void TFrmMain::StartupSequence() {
  // FirstActivate becomes false only at the end. An early return (for example, a language that
  // fails to load) leaves it true, so the next show runs the sequence again.
  if (!FirstActivate) return;
  const ProgramSettings settings = LoadSettings(context_.cf_inifile);
  // 1. The calibration entry only on a calibration station.
  Calibrate1->setVisible(CalibrationMenuVisible(context_.HomeDir));
  // 2. A white picture.
  images_.iBild.Fill(255, 255, 255);
  analysed_ = false;
  ShowPicture(images_.iBild, 1);
  // 3. The serial for the calibration window.
  context_.state.SNEditText = settings.Serial;
  // 4. The language of the settings.
  context_.Sprache = settings.Language;
  if (!context_.LoadLanguage(context_.Sprache)) return;
  SetLanguage();
  // 5. The device calibration. A refused file is named; the gauge keeps the
  // last good calibration (at start, the defaults of an uncalibrated gauge).
  ShowRefusedFile(LoadCal(context_.state, context_.cf_inifile));
  ShowRefusedFile(settings.status);
  RefreshJobIds();
  // 6. Caption.
  Brand = 2;
  setWindowTitle(QString::fromUtf8(kProductdesc) + " v" +
                 QString::fromStdString(GetVersionInfos(context_.programFile)) + " SN " +
                 QString::fromStdString(GetSerial(context_.state)));
  // 7. Brand colour, icon and logo.
  QPalette pal = Menupanel->palette();
  pal.setColor(QPalette::Window, kPanelColor);
  Menupanel->setPalette(pal);
  setWindowIcon(ArtworkIcon("icon", 48));
  LogoImg->setPixmap(Artwork("logo", 200, 78));
  // 8. Report logo and text.
  if (settings_) settings_->LoadReportLogoAtStartup(BrandLogo());
  // 9. Units, digits, display options, level and fibre.
  ApplyStartupSettings(settings);
  // U in the units and decimals just read, beside the empty results.
  ShowUncertainty();
  // 10. Material.
  const int item = static_cast<int>(MaterialFromIndex(settings.Material));
  matButtons->button(item)->setChecked(true);
  MatGrpClick(item);
  // 11.
  context_.CALAktive = 0;
  FirstActivate = false;
}

void TFrmMain::ShowRefusedFile(const FileStatus& loaded) {
  if (!loaded.ok) context_.dialogs->Message(this, QString::fromStdString(loaded.message));
}

void TFrmMain::ApplyStartupSettings(const ProgramSettings& settings) {
  ApplySettings(settings, context_.state);
  ApplyUnitLabels();
  if (settings_) {
    settings_->ReadDisplayOptions(settings);
    OpenGroup->setVisible(settings_->ShowOpenbx->isChecked());
  }
}

void TFrmMain::ApplyUnitLabels() {
  const QString label = QString::fromStdString(UnitLabel(context_.state.Units));
  mmLabel1->setText(label);
  mmLabel2->setText(label);
  RadiusLabel->setText(label);
}

// The logo is converted to RGB32 before it becomes a Bitmap for the report.
Bitmap TFrmMain::BrandLogo() const {
  return ToBitmap(Artwork("logo", 200, 78).toImage().convertToFormat(QImage::Format_RGB32));
}

void TFrmMain::SelectDevice() {
  const std::vector<std::string> names = DeviceFileNames(context_.HomeDir);
  // The file list goes to the connect dialog even when there is only one file.
  if (connect_) connect_->SetFiles(names);
  // With fewer than two device files there is nothing to choose; the Connect entry is hidden and
  // the current file kept.
  if (names.size() < 2) {
    Connect1->setVisible(false);
    return;
  }
  if (!connect_) return;
  // A dialog result of 2, or an empty selection, keeps the current device.
  if (context_.dialogs->ExecModal(connect_) == 2) return;
  const std::string chosen = connect_->SelectedFile();
  if (chosen.empty()) return;
  context_.cf_inifile = UseDeviceFile(context_.HomeDir, chosen);
  // The start sequence below loads it again and names a refused file.
  LoadCal(context_.state, context_.cf_inifile);
  // FirstActivate is set again because StartupSequence returns at once without it. The full
  // sequence then reloads everything for the new device file.
  FirstActivate = true;
  StartupSequence();
}

void TFrmMain::RefreshbtnClick() {
  ResetAnalyseImg();
  ClearResults();
  if (!camera_) return;
  const TImgCalibration& c = context_.state.ImgCalibration;
  // The shutter is passed as Shutter − 3, the same offset used for Shutterbox's index here and in
  // Capture.
  camera_->Refresh(c.Shutter - 3, c.Gain, c.Mirror, c.Flip);
  camera_->WaitKeyRelease(1000);
  camera_->VideoStatus = 1;
  Shutterbox->setCurrentIndex(c.Shutter - 3);
}

void TFrmMain::CapturebtnClick() {
  // Without a camera the result shown stays; the message says why.
  if (!camera_) {
    ShowMessage(context_.language.GetMessageString(1));
    return;
  }
  TFrmPreview& camera = *camera_;
  // A scan under way delivers the next result itself.
  if (camera.VideoStatus > 4) return;
  const TImgCalibration& c = context_.state.ImgCalibration;
  if (camera.VideoStatus == 0) {
    // No live picture (a loaded image, or the camera stopped): start it as
    // the live button does, but clear nothing until the camera runs.
    const int messages = cameraMessages_;
    camera.Refresh(c.Shutter - 3, c.Gain, c.Mirror, c.Flip);
    if (camera.VideoStatus == 0) {
      if (cameraMessages_ == messages) ShowMessage(context_.language.GetMessageString(1));
      return;
    }
    camera.WaitKeyRelease(1000);
    Shutterbox->setCurrentIndex(c.Shutter - 3);
    ResetAnalyseImg();
  } else if (camera.VideoStatus >= 3) {
    // A result on screen waits for the key: leave it as a press and a
    // release of the key would, back to the live picture's exposure.
    camera.SetShutterSpeed(c.Shutter - 3, c.Gain, c.Mirror, c.Flip);
    ResetAnalyseImg();
    SetKeyIndicator(false);
    camera.VideoStatus = 2;
  }
  ClearResults();
  const MaterialSettings& m = SettingsOf(CurrentMaterial());
  camera.StartCapture(m.scanStart, TFrmPreview::kScanFrames, m.threshold);
}

void TFrmMain::PreviewImage(const Bitmap& frame) {
  const int top = context_.state.ImgCalibration.top;
  switch (context_.CALAktive) {
    case kToResults: {
      // A live picture never stands beside the numbers of another.
      if (resultShown_) ClearResults();
      // The Flash button toggles on every frame as a live indicator. repaint draws it at once.
      Flash->setChecked(!Flash->isChecked());
      Flash->repaint();
      ScrollTo(0, 0);
      const LiveGuide g = MainWindowGuide(ScrollBox1->width(), ScrollBox1->height(), top);
      // The picture takes the live frame's size, so that nothing of an
      // older or larger picture stays beside it.
      if (AnalysisImg->Picture().size() != QSize(g.pictureWidth, g.pictureHeight)) {
        AnalysisImg->Reset(g.pictureWidth, g.pictureHeight);
      }
      QImage& picture = AnalysisImg->Picture();
      QPainter painter(&picture);
      painter.drawImage(QRect(0, 0, g.pictureWidth, g.pictureHeight), BitmapView(frame));
      painter.setPen(QPen(QColor(0, 255, 255), 1));
      QPolygon guide;
      for (const GuidePoint& p : g.polyline) guide << QPoint(p.x, p.y);
      painter.drawPolyline(guide);
      painter.drawLine(g.centreFrom.x, g.centreFrom.y, g.centreTo.x, g.centreTo.y);
      painter.end();
      AnalysisImg->update();
      break;
    }
    case kToCalibration: {
      if (!calibration_) break;
      const Bitmap picture = WithStationGuide(frame, top, 3);
      // Brightness is measured over x 320 to 960 and 40 rows around the guide's top, then passed
      // as text with the guide picture.
      const int brightness = GetImgBrightnes(frame, PixelRect{320, top - 20, 960, top + 20}, 0);
      calibration_->ShowLiveFrame(picture, std::to_string(brightness));
      break;
    }
    case kToVerification: {
      if (!verification_) break;
      verification_->ShowLiveFrame(WithStationGuide(frame, top, 6));
      break;
    }
    default:
      break;
  }
}

void TFrmMain::Capture(const Bitmap& abmp, int count) {
  images_.iBild = abmp;
  // The previous line is kept in OLine before the new scan replaces MyLine.
  context_.state.OLine = context_.state.MyLine;
  // A count of 1 or less only shows the picture straightened by TrapezLin, without analysis. A
  // larger count analyses and hands the result to whichever mode CALAktive names.
  if (count <= 1) {
    analysed_ = false;
    resultShown_ = false;
    images_.rBild = images_.iBild;
    TrapezLin(images_.iBild, images_.rBild, context_.state.ImgCalibration.top, context_.state.ImgCalibration.Trapez);
    ShowPicture(images_.rBild, 1);
  } else {
    DoAnalyze();
    switch (context_.CALAktive) {
      case kToResults:
        ShowResults();
        RecordResult();
        break;
      case kToCalibration:
        if (calibration_) calibration_->Capture(images_.rBild);
        break;
      case kToVerification:
        if (verification_) verification_->SetValues();
        break;
      case kToSeries:
        ShowResults();
        RecordResult();
        // In a series, SaveDataToFile runs after ShowResults, so the record holds the depth and
        // width texts just shown.
        SaveDataToFile();
        break;
      default:
        break;
    }
  }
  const TImgCalibration& c = context_.state.ImgCalibration;
  // After every delivery the camera goes back to the live picture's shutter, gain, mirror and
  // flip.
  if (camera_) camera_->SetShutterSpeed(c.Shutter - 3, c.Gain, c.Mirror, c.Flip);
  Shutterbox->setCurrentIndex(c.Shutter - 3);
}

DisplayOptions TFrmMain::Options() const {
  // Without the settings dialog, the options keep DisplayOptions' defaults.
  DisplayOptions o;
  if (settings_) {
    o.showOpen = settings_->ShowOpenbx->isChecked();
    o.showAlpha = settings_->ShowAlphabx->isChecked();
    o.showRadius = settings_->ShowRadiusBx->isChecked();
  }
  return o;
}

Material TFrmMain::CurrentMaterial() const { return MaterialFromIndex(MaterialItem()); }

// checkedId gives −1 when no button is checked; this becomes item 0.
int TFrmMain::MaterialItem() const { return std::max(0, matButtons->checkedId()); }

void TFrmMain::DoAnalyze() {
  ClearResults();
  // analysed_ marks that MyChannel now belongs to rBild. Settings1Click redraws only such a
  // result.
  lastOutcome_ = ::DoAnalyze(context_.state, images_, CurrentMaterial(), Options());
  analysed_ = true;
}

void TFrmMain::AnalyzebtnClick() {
  ClearResults();
  // MyLine is zeroed and then filled from the profile stored in the image, so a loaded picture is
  // analysed with its own profile.
  context_.state.MyLine.fill(0);
  UnpackProfile(images_.iBild, context_.state);
  DoAnalyze();
  ShowResults();
}

void TFrmMain::MatGrpClick(int item) {
  // Without a camera the material choice changes nothing here; it is read again through
  // CurrentMaterial when scanning.
  if (!camera_) return;
  const MaterialSettings& m = SettingsOf(MaterialFromIndex(item));
  camera_->brstart = m.scanStart;
  camera_->GKTH = m.threshold;
}

void TFrmMain::ResetAnalyseImg() {
  AnalysisImg->Reset(1280, 1024);
  ScrollTo(0, 0);
}

void TFrmMain::ClearResults() {
  // resultShown_ false makes SnapshotClick and the current-result report refuse until the next
  // ShowResults.
  resultShown_ = false;
  RadiusGrp->hide();
  VGrp->hide();
  DepthResult->setText("0.000");
  WidthResult->setText("0.000");
  OpenResult->setText(QString::fromUtf8("0\u00b0"));
  RadiusResult->clear();
  AlphaV->clear();
}

// Zoom is 1 without the settings dialog.
int TFrmMain::Zoom() const { return settings_ ? settings_->ZoomEdit->value() : 1; }

void TFrmMain::ShowPicture(const Bitmap& picture, int zoom) {
  QImage view = BitmapView(picture).convertToFormat(QImage::Format_RGB32);
  // Only a zoom above 1 scales, with nearest-pixel sampling. For example, zoom 2 gives 2560 ×
  // 2048.
  if (zoom > 1) view = view.scaled(1280 * zoom, 1024 * zoom, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  AnalysisImg->SetPicture(std::move(view));
}

void TFrmMain::ScrollTo(int horizontal, int vertical) {
  ScrollBox1->horizontalScrollBar()->setValue(horizontal);
  ScrollBox1->verticalScrollBar()->setValue(vertical);
}

void TFrmMain::ShowResults() {
  const int z = Zoom();
  RadiusGrp->hide();
  VGrp->hide();
  // The picture is drawn first, so DrawDebug paints its marks on top of it.
  ShowPicture(images_.rBild, z);
  DrawDebug(z);
  const TChannel& c = context_.state.MyChannel;
  const ScrollTarget t = ChannelScroll(c, z, ScrollBox1->width());
  ScrollTo(t.horizontal, t.vertical);

  const DisplayOptions options = Options();
  const ResultTexts texts = MakeResultTexts(context_.state, c, CurrentMaterial(), options);
  OpenGroup->setVisible(options.showOpen);
  OpenResult->setText(QString::fromStdString(texts.open));
  // Shape 1 may show the V angle and shape 2 the radius. Both groups were hidden above, so other
  // shapes show neither.
  if (c.shape == 1) {
    VGrp->setVisible(texts.alphaVisible);
    AlphaV->setText(QString::fromStdString(texts.alphaV));
  } else if (c.shape == 2) {
    RadiusResult->setText(QString::fromStdString(texts.radius));
    RadiusGrp->setVisible(texts.radiusVisible);
  }
  DepthResult->setText(QString::fromStdString(texts.depth));
  QPalette pal = WidthResult->palette();
  pal.setColor(QPalette::WindowText, texts.widthRed ? Qt::red : Qt::black);
  WidthResult->setPalette(pal);
  WidthResult->setText(QString::fromStdString(texts.width));
  // The shown result's lengths are kept for snapshots. resultShown_ is set before judging, so the
  // verdict and sound follow a shown result.
  shownLengths_ = LengthsOf(context_.state, c, CurrentMaterial());
  resultShown_ = true;
  ShowUncertainty();
  JudgeResult();
  // The OK sound plays without a job, as well as for an Ok verdict.
  PlayMySound(!judgement_ || judgement_->overall == Verdict::Ok ? "OK" : "FAIL");
}

namespace {

// The words of the verdict strip and the history status in the language of
// the program: OK, NOT OK, NOT DECIDABLE, depth, width, recorded, not
// recorded, the message of a measurement not recorded. English where the
// language file has no such section.
QString VerdictWord(const LanguageStore& language, int k) {
  static const char* const kEnglish[] = {"OK",       "NOT OK",       "NOT DECIDABLE",
                                         "depth",    "width",        "recorded",
                                         "not recorded", "The measurement was not recorded:"};
  const int header = language.IndexOf("JOBVERDICT");
  if (header < 0 || header + k >= language.Count()) return QString::fromUtf8(kEnglish[k - 1]);
  return QString::fromStdString(language.GetLanguageString(header + k));
}

// Maps a verdict to its word: Ok gives 1, NotOk gives 2, anything else gives 3.
int VerdictIndex(Verdict verdict) { return verdict == Verdict::Ok ? 1 : verdict == Verdict::NotOk ? 2 : 3; }

}  // namespace

void TFrmMain::JudgeResult() {
  // Reset first, so every path that returns without judging leaves no stale judgement.
  judgement_.reset();
  JobContext job;
  FileStatus status;
  const std::string jobId = JobIDEdit->text().trimmed().toStdString();
  // An empty job ID skips the lookup and counts as Unknown.
  const JobLookup lookup =
      jobId.empty() ? JobLookup::Unknown
                    : FindJobContext(context_.HomeDir, jobId, context_.state, context_.cf_inifile, job, status);
  if (lookup == JobLookup::Unreadable) {
    // Named, never a silent "no job": the result stands without a verdict.
    VerdictStrip->setText(QString::fromStdString(status.message).toHtmlEscaped());
    VerdictStrip->setPalette(QPalette(QColor(255, 255, 255)));
    VerdictStrip->show();
    return;
  }
  if (lookup != JobLookup::Found) {
    VerdictStrip->hide();
    return;
  }
  const ResultNumbers numbers = NumbersOf(context_.state, CurrentMaterial(), lastOutcome_.shapeFound);
  judgement_ = JudgeMeasurement(job, numbers);
  judgedJob_ = job.job;
  // The verdict large, the job's limits and the gauge's U small below it, in
  // the units and decimals of the results (U rounded up, as beside them).
  const LanguageStore& l = context_.language;
  const MeasureState& state = context_.state;
  // Every inserted text is HTML-escaped, because the strip shows rich text.
  auto q = [](const std::string& s) { return QString::fromStdString(s).toHtmlEscaped(); };
  const QString unit = q(UnitLabel(state.Units));
  // The multi-argument arg fills %1 to %9 in order; %3, %5 and %7 each appear twice in the
  // pattern.
  const QString text =
      QStringLiteral("<b style=\"font-size:15pt\">%1</b><br>%2: %3 %4, %5 %6 %7<br>U: %3 %8, %5 %9 %7")
          .arg(VerdictWord(l, VerdictIndex(judgement_->overall)).toHtmlEscaped(), q(job.job.id),
               VerdictWord(l, 4).toHtmlEscaped(), q(LimitsText(state, job.job.depthTolerance)),
               VerdictWord(l, 5).toHtmlEscaped(), q(LimitsText(state, job.job.widthTolerance)), unit,
               q(UncertaintyText(state, judgement_->depthU)), q(UncertaintyText(state, judgement_->widthU)));
  // Green for Ok, red for NotOk, orange for anything else.
  const QColor colour = judgement_->overall == Verdict::Ok      ? QColor(0, 160, 0)
                        : judgement_->overall == Verdict::NotOk ? QColor(200, 0, 0)
                                                                : QColor(230, 150, 0);
  QPalette palette;
  palette.setColor(QPalette::Window, colour);
  palette.setColor(QPalette::WindowText, Qt::white);
  VerdictStrip->setPalette(palette);
  VerdictStrip->setText(text);
  VerdictStrip->show();
}

void TFrmMain::RecordResult() {
  const ResultTexts texts = MakeResultTexts(context_.state, context_.state.MyChannel, CurrentMaterial(), Options());
  HistoryRecord record = MeasurementRecord(context_.state, CurrentMaterial(),
                                           NumbersOf(context_.state, CurrentMaterial(), lastOutcome_.shapeFound),
                                           texts, UnitLabel(context_.state.Units), lastOutcome_.shapeFound, judgement_,
                                           context_.cf_inifile);
  // Without a judgement, the typed ID is still stored with the record.
  if (!judgement_) record.jobId = JobIDEdit->text().trimmed().toStdString();
  EnsureRecorder();
  recorder_->Record(context_.History(), std::move(record), images_.iBild, context_.cf_inifile);
}

void TFrmMain::EnsureRecorder() {
  if (recorder_) return;
  // Created on first use. The recorder reports from its own thread, so each callback re-posts a
  // copy of its data to this window's thread with a queued call.
  recorder_ = std::make_unique<HistoryRecorder>(
      [this](const HistoryRecord& r, const FileStatus& status) {
        QMetaObject::invokeMethod(this, [this, r, status] { ShowRecorded(r, status); }, Qt::QueuedConnection);
      },
      [this](const SyncOutcome& outcome) {
        QMetaObject::invokeMethod(this, [this, outcome] { ShowSent(outcome); }, Qt::QueuedConnection);
      });
}

void TFrmMain::SyncHistory() {
  // Without a server nothing is sent, and no recorder is created for it.
  if (context_.historyServer.empty()) return;
  EnsureRecorder();
  recorder_->Sync(context_.History());
}

void TFrmMain::ShowSent(const SyncOutcome& outcome) {
  if (outcome.status.ok) {
    HistoryServerStatus->hide();
    HistoryServerStatus->setToolTip({});
    return;
  }
  // Said in the status bar only: the gauge measures and records on, the records wait.
  HistoryServerStatus->setToolTip(
      QString::fromStdString(outcome.status.message) + "\n" +
      SectionText(context_.language, "HISTORYSERVER", 2, "%1 records wait for the server").arg(outcome.waiting));
  HistoryServerStatus->show();
}

void TFrmMain::WaitForHistory() {
  // Without a recorder, nothing was ever handed over, so there is nothing to wait for.
  if (recorder_) recorder_->WaitIdle();
}

void TFrmMain::ShowRecorded(const HistoryRecord& record, const FileStatus& recorded) {
  if (recorded.ok) {
    // Success clears the last failure, so the same failure after a success is shown again.
    HistoryStatus->setText(VerdictWord(context_.language, 6) + QStringLiteral(" #%1").arg(record.id));
    HistoryStatus->setToolTip({});
    lastHistoryFailure_.clear();
    return;
  }
  // The measurement stands; the operator is told once, the status bar keeps saying it.
  HistoryStatus->setText(VerdictWord(context_.language, 7));
  HistoryStatus->setToolTip(QString::fromStdString(recorded.message));
  if (recorded.message != lastHistoryFailure_) {
    lastHistoryFailure_ = recorded.message;
    context_.dialogs->Message(this, VerdictWord(context_.language, 8) + " " + QString::fromStdString(recorded.message));
  }
}

void TFrmMain::RefreshJobIds() {
  std::vector<Job> jobs;
  // With a shop's server this look-up also brings the home folder's copy up to date.
  std::string offline;
  // If the catalogue cannot be loaded, the completion list stays as it was.
  if (!LoadCatalogue(context_.History(), jobs, &offline).ok) return;
  QStringList ids;
  for (const Job& job : jobs) ids << QString::fromStdString(job.id);
  // Only a completer backed by a QStringListModel is updated.
  if (auto* model = qobject_cast<QStringListModel*>(JobIDEdit->completer()->model())) model->setStringList(ids);
}

void TFrmMain::ShowUncertainty() {
  UncertaintyBudget budget;
  const FileStatus read = ReadUncertaintyBudget(context_.state, context_.cf_inifile, budget);
  // An empty reason on success also clears an older tooltip.
  const QString why = read.ok ? QString() : QString::fromStdString(read.message);
  const Uncertainty u = ExpandedUncertainty(budget);
  for (const auto& [label, value] : {std::pair{DepthU, u.depth}, std::pair{WidthU, u.width}}) {
    // A refused budget shows no U rather than one of the defaults; the tooltip says why.
    label->setText(read.ok ? QString::fromStdString(UncertaintyText(context_.state, value)) : QString());
    label->setToolTip(why);
  }
}

void TFrmMain::SetJobsDialog(TFrmJobs* jobs) {
  jobs_ = jobs;
  // Each save in the jobs dialog refreshes the job IDs offered for completion.
  connect(jobs_, &TFrmJobs::Saved, this, &TFrmMain::RefreshJobIds);
}

void TFrmMain::Jobs1Click() {
  if (!jobs_) return;
  jobs_->Open();
  context_.dialogs->ExecModal(jobs_);
}

void TFrmMain::DrawDebug(int zoom) {
  if (!settings_) return;
  const TChannel& c = context_.state.MyChannel;
  QImage& picture = AnalysisImg->Picture();
  // Paints on the picture already shown, so it must run after ShowPicture.
  QPainter painter(&picture);
  QPen pen(QColor(0, 255, 0), 1);
  if (settings_->ShowMessPos->isChecked()) {
    painter.setPen(QPen(QColor(128, 128, 128), 1));
    const std::pair<TRealPoint, TRealPoint> chords[] = {{c.plt, c.prt}, {c.pl10, c.pr10}, {c.pl20, c.pr20},
                                                        {c.pl30, c.pr30}, {c.pl40, c.pr40}, {c.pl50, c.pr50},
                                                        {c.pl80, c.pr80}, {c.plb, c.prb}};
    for (const auto& [a, b] : chords) painter.drawLine(Zoomed(a, zoom), Zoomed(b, zoom));
  }
  if (settings_->ShowShape->isChecked()) {
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The vertical lines are inset by a sixth of the 80 chord's width. For example, pl80.x 100 and
    // pr80.x 700 give b = 100, with lines at x 200 and 600 before zooming.
    const int b = Round((c.pr80.x - c.pl80.x) / 6);
    const int left = Round((c.pl80.x + b) * zoom);
    const int right = Round((c.pr80.x - b) * zoom);
    painter.drawLine(left, 0, left, 1024 * zoom);
    painter.drawLine(right, 0, right, 1024 * zoom);
    // Draws y = m·x + c across the 1280-pixel width, from x = 0 to x = 1280, scaled by zoom.
    auto line = [&](double m, double cc) {
      painter.drawLine(0, Round(cc * zoom), 1280 * zoom, Round((m * 1280 + cc) * zoom));
    };
    line(static_cast<double>(c.bm), static_cast<double>(c.bc));
    line(static_cast<double>(c.lvm), static_cast<double>(c.lvc));
    line(static_cast<double>(c.rvm), static_cast<double>(c.rvc));
    painter.drawEllipse(QRect(QPoint(Round((c.mx - c.radius) * zoom), Round((c.my - c.radius) * zoom)),
                              QPoint(Round((c.mx + c.radius) * zoom), Round((c.my + c.radius) * zoom))));
  }
  painter.end();
  AnalysisImg->update();
}

void TFrmMain::MouseMoved(int x, int y) {
  const int z = Zoom();
  // View coordinates are converted back to image pixels for status panels 0 and 1.
  SetStatus(0, QString::number(ImagePixel(x, z)));
  SetStatus(1, QString::number(ImagePixel(y, z)));
}

void TFrmMain::SetKeyIndicator(bool pressed) {
  Taste->setChecked(pressed);
  // repaint paints at once instead of waiting for the event loop.
  Taste->repaint();
}

void TFrmMain::SetProgress(int percent) {
  ScanProgress->setValue(percent);
  ScanProgress->repaint();
}

void TFrmMain::ShowMessage(const std::string& text) {
  // CapturebtnClick compares this count to know whether the camera has already said why it failed.
  ++cameraMessages_;
  context_.dialogs->Message(this, QString::fromStdString(text));
}

void TFrmMain::SetCalibration(CalibrationDestination* destination, std::function<void()> showModal) {
  calibration_ = destination;
  showCalibration_ = std::move(showModal);
}

void TFrmMain::SetVerification(VerificationDestination* destination, std::function<void(bool)> showModal) {
  verification_ = destination;
  showVerification_ = std::move(showModal);
}
