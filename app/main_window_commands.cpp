// The main window's commands: images, snapshots, report, settings, the
// calibration and verification windows, help, and the service panel.

#include <QAction>
#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QGroupBox>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QScrollArea>
#include <QToolButton>

#include "app/about_dialog.h"
#include "app/help_window.h"
#include "app/main_window.h"
#include "app/history_window.h"
#include "app/settings_dialog.h"
#include "imaging/display_preparation.h"
#include "imaging/profile_row.h"
#include "imaging/jpeg_export.h"
#include "imaging/result_overlay.h"
#include "imaging/tool_image.h"
#include "measure/units.h"
#include "platform/file_names.h"
#include "shell/series_record.h"
#include "shell/settings_logic.h"
#include "shell/startup.h"
#include "shell/view_zoom.h"
#include "ui/app_context.h"
#include "ui/bitmap_image.h"
#include "ui/image_view.h"
#include "ui/user_dialogs.h"

namespace {

QString Native(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

// The file types of tool images; a lower-case extension loads as well.
const char* const kLoadFilter = "VELDRA QX Image File (*.CRY *.cry)";
// Two save types. SaveImageFile chooses by extension: CRY writes the unprocessed iBild, and jpg
// writes the prepared rBild shown on screen.
const char* const kSaveFilter = "VELDRA QX Image File (*.CRY);;JPEG Image File (*.jpg)";

}  // namespace

// The panel is cleared and VideoStatus set to 0 before the dialog opens, so a cancelled dialog
// also leaves no live state. CapturebtnClick then restarts the camera from status 0.
void TFrmMain::LoadbtnClick() {
  ClearResults();
  if (camera_) camera_->VideoStatus = 0;
  // The dialog starts in the Images folder under the home folder.
  const QString file = context_.dialogs->OpenFileName(this, Loadbtn->toolTip(), Native(context_.HomeDir / "Images"),
                                                      kLoadFilter);
  if (file.isEmpty()) return;
  LoadImageFile(file);
}

// Loads like the Load command, without a dialog, then brings this window to the front.
void TFrmMain::OpenRecordedImage(const QString& file) {
  ClearResults();
  if (camera_) camera_->VideoStatus = 0;
  LoadImageFile(file);
  raise();
  activateWindow();
}

void TFrmMain::History1Click() {
  if (!history_) return;
  // An already open history window reloads its contents first; a hidden one is shown as it was.
  if (history_->isVisible()) history_->Refresh();
  history_->show();
  history_->raise();
}

void TFrmMain::LoadImageFile(const QString& file) {
  // The suffix is compared in upper case, so "x.cry" loads as well. Any other suffix returns
  // silently, without a message.
  if (QFileInfo(file).suffix().toUpper() != "CRY") return;
  Bitmap loaded;
  // The file is read into a local bitmap first, so a failed load leaves the current picture and
  // results untouched.
  const FileStatus status = LoadBmpAsPng(loaded, file.toStdString());
  if (!status.ok) {
    context_.dialogs->Message(this, QString::fromStdString(status.message));
    return;
  }
  // The panel never shows the numbers of another picture beside this one.
  ClearResults();
  images_.iBild = std::move(loaded);
  // rBild starts as a copy of the raw picture. analysed_ goes false because MyChannel still holds
  // the analysis of the previous picture.
  images_.rBild = images_.iBild;
  analysed_ = false;
  // The material chooses how rBild and dBild are prepared from iBild: Steel passes 0.8, SteelBevel
  // passes 0.5, and Pertinax has its own routine.
  switch (CurrentMaterial()) {
    case Material::Steel:
      PrepareForDrawing(images_.iBild, images_.rBild, images_.dBild, 0.8);
      break;
    case Material::SteelBevel:
      PrepareForDrawing(images_.iBild, images_.rBild, images_.dBild, 0.5);
      break;
    case Material::Pertinax:
      PrepareForDrawingPertinax(images_.iBild, images_.rBild, images_.dBild);
      break;
  }
  const int z = Zoom();
  ShowPicture(images_.rBild, z);
  // The channel in view, where a measurement shows it.
  TProfileLine line{};
  // The profile row stored in the image gives the scroll target, so the view opens where the
  // channel lies.
  UnpackProfileRow(images_.iBild, line);
  const ScrollTarget t = ProfileScroll(line, z, ScrollBox1->width());
  ScrollTo(t.horizontal, t.vertical);
  SetStatus(5, file);
}

void TFrmMain::SavebtnClick() {
  const std::filesystem::path images = context_.HomeDir / "Images";
  std::error_code error;
  // With the error_code overload, an existing or uncreatable folder throws nothing; the dialog
  // opens there either way.
  std::filesystem::create_directory(images, error);
  const QString file =
      context_.dialogs->SaveFileName(this, Savebtn->toolTip(), Native(images), kSaveFilter, "CRY");
  if (file.isEmpty()) return;
  SaveImageFile(file);
}

void TFrmMain::SaveImageFile(const QString& file) {
  const QString ext = QFileInfo(file).suffix().toUpper();
  FileStatus status;
  if (ext == "JPG") {
    status = SaveBmpAsJpeg(images_.rBild, file.toStdString());
  } else if (ext == "CRY") {
    status = SaveBmpAsPNG(images_.iBild, file.toStdString());
  }
  if (!status.ok) context_.dialogs->Message(this, QString::fromStdString(status.message));
  // Status panel 5 names the file even when writing failed.
  SetStatus(5, file);
}

ReportInputs TFrmMain::ReportRecord() {
  ReportInputs in;
  in.homeDir = context_.HomeDir;
  in.programDir = context_.programFolder;
  in.language = context_.Sprache;
  // The settings file is read again on each call, for the PDF compression only.
  in.pdfCompression = LoadSettings(context_.cf_inifile).PdfCompression;
  if (settings_) {
    in.logoBmp = settings_->LogoBmp;
    const QStringList lines = settings_->Memo1->toPlainText().split('\n');
    for (const QString& line : lines) in.memoLines.push_back(line.toStdString());
    // A final newline leaves an empty last piece, which is dropped. For example, "A\nB\n" splits
    // into "A", "B", "" and becomes A, B.
    if (!in.memoLines.empty() && in.memoLines.back().empty()) in.memoLines.pop_back();
    in.invImage = settings_->InvImage->isChecked();
    in.showOpen = settings_->ShowOpenbx->isChecked();
    in.showRadius = settings_->ShowRadiusBx->isChecked();
    in.showAlpha = settings_->ShowAlphabx->isChecked();
    in.showLevel = settings_->ShowLevelInReport->isChecked();
  }
  in.serial = GetSerial(context_.state);
  in.ImgBrightness = context_.pictures.ImgBrightness;
  in.ImgChannel = context_.pictures.ImgChannel;
  ApplyLanguageTexts(context_.language, in);
  in.jobIdLabel = JobIDLabel->text().toStdString();
  in.jobId = JobIDEdit->text().toStdString();
  in.materialIndex = MaterialItem();
  // Material buttons are taken by ids 0 to 2.
  for (int i = 0; i < 3; ++i) in.materialItems[i] = matButtons->button(i)->text().toStdString();
  in.fiberText = StrUnits(context_.state, context_.state.Fiber);
  in.DepthResult = DepthResult->text().toStdString();
  in.WidthResult = WidthResult->text().toStdString();
  in.OpenResult = OpenResult->text().toStdString();
  in.RadiusResult = RadiusResult->text().toStdString();
  in.AlphaV = AlphaV->text().toStdString();
  in.DepthU = DepthU->text().toStdString();
  in.WidthU = WidthU->text().toStdString();
  if (judgement_) in.job = ReportJobOf(context_.state, judgedJob_, judgement_->overall);
  in.mmLabel1 = mmLabel1->text().toStdString();
  in.mmLabel2 = mmLabel2->text().toStdString();
  in.RadiusLabel = RadiusLabel->text().toStdString();
  // isVisibleTo(this) judges each group relative to the window, so the result is the same even
  // when the window itself is hidden or minimised.
  in.openGroupVisible = OpenGroup->isVisibleTo(this);
  in.radiusGroupVisible = RadiusGrp->isVisibleTo(this);
  in.vGroupVisible = VGrp->isVisibleTo(this);
  QToolButton* buttons[] = {VBtn, Hbtn, dbtn};
  for (int i = 0; i < 3; ++i) {
    in.snapshots[i].down = buttons[i]->isChecked();
    in.snapshots[i].Img = snapshotImages_[i];
    in.snapshots[i].texts = snapshots_[i];
    // The copied texts must not point into this window's snapshotImages_; the picture travels as
    // its own copy in Img.
    in.snapshots[i].texts.Img = nullptr;
    in.snapshots[i].verdict = snapshotVerdicts_[i];
  }
  in.rBild = images_.rBild;
  return in;
}

void TFrmMain::SnapshotClick(int kind) {
  QToolButton* buttons[] = {VBtn, Hbtn, dbtn};
  // Unchecking a button does nothing, so its stored snapshot stays.
  if (!buttons[kind]->isChecked()) return;
  if (!resultShown_) {
    // A snapshot holds a result with its picture; without one it stays up.
    buttons[kind]->setChecked(false);
    context_.dialogs->Message(this, ResultsText(7, "No result is shown: there is nothing to store."));
    return;
  }
  // The picture, the lengths and the shown texts are stored together. The lengths let
  // Settings1Click convert the texts when the units change.
  snapshotImages_[kind] = images_.rBild;
  snapshotLengths_[kind] = SnapshotLengthsOf(context_.state, shownLengths_);
  TResult& r = snapshots_[kind];
  r.Img = &snapshotImages_[kind];
  r.Depth = DepthResult->text().toStdString();
  r.Width = WidthResult->text().toStdString();
  r.AngleO = OpenResult->text().toStdString();
  r.Angle = AlphaV->text().toStdString();
  r.Radius = RadiusResult->text().toStdString();
  // Level and fibre come from the settings dialog, or "0.00" without it.
  r.Level = settings_ ? settings_->LevelEdit->text().toStdString() : "0.00";
  r.Fiber = settings_ ? settings_->FiberEdit->text().toStdString() : "0.00";
  // The verdict of the job judged at this moment, or none.
  snapshotVerdicts_[kind] = judgement_ ? std::optional<Verdict>(judgement_->overall) : std::nullopt;
}

void TFrmMain::CreateReportbtnClick() {
  // Any snapshot button down selects kind 2 (stored snapshots); otherwise kind 1, the current
  // result, which needs a shown result.
  const int index = VBtn->isChecked() || Hbtn->isChecked() || dbtn->isChecked() ? 2 : 1;
  if (index == 1 && !resultShown_) {
    // The report of the result shown needs one that belongs to its picture.
    context_.dialogs->Message(this, ResultsText(6, "No result is shown for this picture: measure, or analyse the "
                                                   "loaded image, before you create a report."));
    return;
  }
  if (createPdf_) createPdf_(index);
  // SnapshotClick does nothing for an unchecked button, so releasing the buttons keeps the stored
  // snapshots.
  for (QToolButton* b : {VBtn, Hbtn, dbtn}) b->setChecked(false);
}

void TFrmMain::Settings1Click() {
  if (!settings_) return;
  const ProgramSettings fromFile = LoadSettings(context_.cf_inifile);
  // The dialog starts from the file's contents, not from earlier unsaved edits.
  settings_->PrepareForCommand(fromFile);
  context_.dialogs->ExecModal(settings_);
  // However the dialog was closed, its state is applied and written.
  ProgramSettings written = ApplySettingsChoice(settings_->Choice(), context_.state);
  if (!SaveSettings(written, context_.cf_inifile)) {
    context_.dialogs->Message(
        this, QStringLiteral("The settings cannot be written to \"%1\".").arg(Native(context_.cf_inifile)));
  }
  // The written device settings are then copied over the main settings file; a failure is only
  // reported.
  const FileStatus copied = CopyOverSettingsFile(context_.cf_inifile, context_.main_inifile);
  if (!copied.ok) context_.dialogs->Message(this, QString::fromStdString(copied.message));
  ApplyUnitLabels();
  SetLanguage();
  // The stored results follow the display units, so that none is printed
  // beside another unit's name.
  for (int i = 0; i < 3; ++i) ConvertSnapshotTexts(snapshots_[i], snapshotLengths_[i], context_.state);
  // A result on screen is shown again in the new units; a cleared panel, a
  // live picture or a loaded image without analysis stays as it is.
  OpenGroup->setVisible(Options().showOpen);
  if (resultShown_ && analysed_) ShowResults();
}

void TFrmMain::Calibrate1Click() {
  if (!showCalibration_) return;
  const double units = context_.state.Units;
  // During the modal window, Units is fixed at 25.4 and CALAktive routes live frames and scans to
  // the calibration. Both are restored when the window closes.
  context_.state.Units = 25.4;
  context_.CALAktive = kToCalibration;
  showCalibration_();
  context_.CALAktive = kToResults;
  context_.state.Units = units;
  // The uncertainty budget is read again from cf_inifile after the window closes.
  ShowUncertainty();
}

void TFrmMain::Verify1Click() {
  if (!showVerification_) return;
  // The slope panel shows only when ShowMoreInfo equals kShowMoreInfoCode.
  const bool slopePanel = LoadSettings(context_.cf_inifile).ShowMoreInfo == kShowMoreInfoCode;
  const int digits = context_.state.Digits;
  const double units = context_.state.Units;
  // Digits and Units are held at 3 and 25.4 while verifying, then restored.
  context_.state.Digits = 3;
  context_.state.Units = 25.4;
  context_.CALAktive = kToVerification;
  showVerification_(slopePanel);
  context_.CALAktive = kToResults;
  context_.state.Units = units;
  context_.state.Digits = digits;
  ShowUncertainty();
}

void TFrmMain::Connect1Click() { SelectDevice(); }

void TFrmMain::Info1Click() {
  if (about_) context_.dialogs->ExecModal(about_);
}

void TFrmMain::Manual1Click() {
  if (!help_) return;
  // Search order: the home folder in the program language, then in English. After that, the manual
  // folder in the language, then in English.
  std::filesystem::path manual = FindPathIgnoringCase(context_.HomeDir, "VQX Manual " + context_.Sprache + ".PDF");
  std::error_code error;
  // The error_code overload makes an unreadable path count as missing instead of throwing.
  if (!std::filesystem::is_regular_file(manual, error)) {
    manual = FindPathIgnoringCase(context_.HomeDir, "VQX Manual English.PDF");
  }
  // A home folder without its own copy shows the manual installed with the program.
  for (const std::string& language : {context_.Sprache, std::string("English")}) {
    // Example: Sprache "German" with only the manual folder's English copy. Home German and home
    // English are missing, so the loop tries the folder's German copy, then its English copy. If
    // every try misses, the last path tried is opened.
    if (std::filesystem::is_regular_file(manual, error) || context_.manualFolder.empty()) break;
    manual = FindPathIgnoringCase(context_.manualFolder, "VQX Manual " + language + ".PDF");
  }
  help_->Navigate(manual);
  help_->show();
  help_->raise();
}

void TFrmMain::StartbtnClick() {
  // The timer is stopped and the gate reopened before the dialog, so a cancelled START leaves no
  // series running and single measurements routed to results.
  Timer1->stop();
  T1Semaphore = true;
  CECounter = 0;
  seriesNotWritten = 0;
  lastSeriesFailure_.clear();
  ShowSeriesCounter();
  context_.CALAktive = kToResults;
  const QString file = context_.dialogs->SaveFileName(this, "START", Native(context_.HomeDir), "Textfile (*.txt)", "txt");
  if (file.isEmpty()) return;
  if (!StartSeriesFile(file.toStdString()).ok) {
    context_.dialogs->Message(this, "Invalid File!", "File Access Problem!");
    return;
  }
  seriesFile = file.toStdString();
  // Only after the file starts correctly does every scan in Capture append a record.
  context_.CALAktive = kToSeries;
  Timer1->start();
}

void TFrmMain::STOPbtnClick() {
  Timer1->stop();
  T1Semaphore = true;
}

void TFrmMain::Timer1Timer() {
  // The gate closes while a scan is under way, so ticks during a scan return at once.
  // SaveDataToFile reopens it after the record.
  if (!T1Semaphore) return;
  T1Semaphore = false;
  RefreshbtnClick();
  const MaterialSettings& m = SettingsOf(CurrentMaterial());
  if (camera_) camera_->StartCapture(m.scanStart, TFrmPreview::kScanFrames, m.threshold);
}

void TFrmMain::SaveDataToFile() {
  // The record number is CECounter + 1. For example, after 4 written records the next line carries
  // 5. A failed record does not advance the counter, so the next record reuses its number.
  const std::string line = SeriesRecordLine(CECounter + 1, DepthResult->text().toStdString(),
                                            WidthResult->text().toStdString(), std::chrono::system_clock::now());
  const FileStatus appended = AppendSeriesRecord(seriesFile, line);
  if (appended.ok) {
    ++CECounter;
  } else {
    // The measurement stands; the record is counted as not written and the
    // operator told once for each new reason, the series goes on.
    ++seriesNotWritten;
    // Repeated failures with the same message are only counted; a new message is shown once.
    if (appended.message != lastSeriesFailure_) {
      lastSeriesFailure_ = appended.message;
      ShowSeriesCounter();
      context_.dialogs->Message(this, "Invalid File!\n" + QString::fromStdString(appended.message),
                                "File Access Problem!");
    }
  }
  ShowSeriesCounter();
  T1Semaphore = true;
}

void TFrmMain::ShowSeriesCounter() {
  QString text = QString::number(CECounter);
  // For example, 12 written and 3 failed shows "12  3 not written" in red.
  if (seriesNotWritten > 0) {
    text += "  " + ResultsText(8, "%1 not written").arg(seriesNotWritten);
    CE_CounterLabel->setStyleSheet("color: red");
  } else {
    CE_CounterLabel->setStyleSheet({});
  }
  CE_CounterLabel->setText(text);
}

void TFrmMain::BRTrackbarChange() {
  // The stored brightness picture is redrawn at the slider's value, with the result overlay, the
  // debug marks and the scroll to the channel.
  Bitmap view = BrightnessView(brBild, BRTrackbar->value());
  DrawResult(context_.state, view);
  const int z = Zoom();
  ShowPicture(view, z);
  DrawDebug(z);
  const ScrollTarget t = ChannelScroll(context_.state.MyChannel, z, ScrollBox1->width());
  ScrollTo(t.horizontal, t.vertical);
  DrawDebug(1);
}
