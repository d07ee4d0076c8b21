/*
 * Shows and edits the program's settings on three tabs: language, units and display options, and
 * the report logo and text. Settings are filled in by calling PrepareForCommand or
 * ReadDisplayOptions and read back with Choice; each showing of the dialog reruns Activate, which
 * rebuilds the language list and retranslates the texts. The logo is kept in LogoBmp, which
 * ShowLogo paints, and it is stored as PRLOGO.bmp in the home folder. The report text is kept in
 * PRLOGO.txt there, which OkClick rewrites only when the text differs from the text last read or
 * written.
 */
#include "app/settings_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextCursor>
#include <QVBoxLayout>

#include "app/artwork.h"
#include "app/palette.h"
#include "imaging/bmp_codec.h"
#include "imaging/tool_image.h"
#include "platform/atomic_file.h"
#include "platform/file_names.h"
#include "platform/file_search.h"
#include "platform/text_decoding.h"
#include "report/report_inputs.h"
#include "ui/app_context.h"
#include "ui/bitmap_image.h"
#include "ui/user_dialogs.h"

namespace {

// The password that unlocks the fibre allowance.
constexpr const char* kFiberPassword = "Yemp&";

// Adds one row to `layout`: a 24x24 artwork icon, then a check box that takes all the remaining
// width. It returns the box so the caller can keep it.
QCheckBox* CheckWithPicture(QWidget* parent, QVBoxLayout* layout, const char* name, const QString& text,
                            const QString& picture) {
  auto* row = new QHBoxLayout;
  auto* icon = new QLabel(parent);
  icon->setPixmap(Artwork(picture, 24, 24));
  auto* box = new QCheckBox(text, parent);
  box->setObjectName(name);
  row->addWidget(icon);
  row->addWidget(box, 1);
  layout->addLayout(row);
  return box;
}

}  // namespace

// Settingspages must exist before the Build*Page calls, because each of them adds its tab to it.
TFrmSettings::TFrmSettings(AppContext& context, QWidget* parent) : QDialog(parent), context_(context) {
  setObjectName("FrmSettings");
  setWindowTitle("Settings");
  setFixedSize(596, 488);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, kPanelColor);
  setPalette(pal);

  // LogoBmp has to be a white 200x78 picture before BuildReportsPage runs, because that method
  // ends with ShowLogo.
  LogoBmp.SetSize(200, 78);
  LogoBmp.Fill(255, 255, 255);

  Settingspages = new QTabWidget(this);
  Settingspages->setObjectName("Settingspages");
  BuildLanguagePage();
  BuildAdditionalPage();
  BuildReportsPage();
  Settingspages->setCurrentWidget(LanguageTab);

  OKbtn = new QPushButton(this);
  OKbtn->setObjectName("OKbtn");
  OKbtn->setFixedSize(73, 73);
  OKbtn->setIcon(ArtworkIcon("ok", 48));
  OKbtn->setIconSize(QSize(48, 48));
  OKbtn->setToolTip("OK");
  connect(OKbtn, &QPushButton::clicked, this, &TFrmSettings::OkClick);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Settingspages, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch(1);
  bottom->addWidget(OKbtn);
  layout->addLayout(bottom);
}

void TFrmSettings::BuildLanguagePage() {
  LanguageTab = new QWidget;
  LanguageTab->setObjectName("LanguageTab");
  LangFiles = new QListWidget(LanguageTab);
  LangFiles->setObjectName("LangFiles");
  // Top-to-bottom flow with wrapping fills the list column by column, each cell 180x24, so a long
  // list of languages grows sideways instead of scrolling down.
  LangFiles->setFlow(QListView::TopToBottom);
  LangFiles->setWrapping(true);
  LangFiles->setResizeMode(QListView::Adjust);
  LangFiles->setGridSize(QSize(180, 24));
  connect(LangFiles, &QListWidget::itemClicked, this, [this] { LanguageClick(); });
  auto* layout = new QVBoxLayout(LanguageTab);
  layout->addWidget(LangFiles);
  Settingspages->addTab(LanguageTab, "Language");
}

void TFrmSettings::BuildAdditionalPage() {
  Additionaltab = new QWidget;
  Additionaltab->setObjectName("Additionaltab");
  auto* grid = new QGridLayout(Additionaltab);

  Screenrulinggrp = new QGroupBox("Units", Additionaltab);
  Screenrulinggrp->setObjectName("Screenrulinggrp");
  unitButtons = new QButtonGroup(this);
  auto* unitLayout = new QVBoxLayout(Screenrulinggrp);
  // The button ids 0, 1, 2 follow this order. They are the index that UnitClick, UnitIndexOf and
  // Choice exchange.
  const char* units[] = {"mm", "Inch", "mil"};
  for (int i = 0; i < 3; ++i) {
    auto* b = new QRadioButton(units[i], Screenrulinggrp);
    b->setObjectName(QStringLiteral("Screenrulinggrp_%1").arg(i));
    unitButtons->addButton(b, i);
    unitLayout->addWidget(b);
  }
  unitButtons->button(0)->setChecked(true);
  connect(unitButtons, &QButtonGroup::idClicked, this, &TFrmSettings::UnitClick);

  Digitsgrp = new QGroupBox("Digits", Additionaltab);
  Digitsgrp->setObjectName("Digitsgrp");
  digitButtons = new QButtonGroup(this);
  auto* digitLayout = new QVBoxLayout(Digitsgrp);
  // The digit buttons start without text: UnitClick gives them the captions for the current unit.
  for (int i = 0; i < 3; ++i) {
    auto* b = new QRadioButton(Digitsgrp);
    b->setObjectName(QStringLiteral("Digitsgrp_%1").arg(i));
    digitButtons->addButton(b, i);
    digitLayout->addWidget(b);
  }
  digitButtons->button(2)->setChecked(true);
  // This fills the digit captions for the default unit, mm. It can only run once digitButtons
  // exists, which is why it comes after the loop above and not at the unit buttons.
  UnitClick(0);

  auto* showBox = new QGroupBox("Show", Additionaltab);
  auto* showLayout = new QVBoxLayout(showBox);
  ShowRadiusBx = CheckWithPicture(showBox, showLayout, "ShowRadiusBx", "Radius", "measure");
  ShowAlphabx = CheckWithPicture(showBox, showLayout, "ShowAlphabx", "Flank angle", "snapshot_D");
  ShowOpenbx = CheckWithPicture(showBox, showLayout, "ShowOpenbx", "Opening angle", "analyse");

  auto* levelBox = new QGroupBox("Level", Additionaltab);
  auto* levelLayout = new QHBoxLayout(levelBox);
  LevelEdit = new QLineEdit("0.00", levelBox);
  LevelEdit->setObjectName("LevelEdit");
  levelLayout->addWidget(LevelEdit);
  levelLayout->addWidget(new QLabel("mm", levelBox));

  auto* fiberBox = new QGroupBox("Fiber", Additionaltab);
  auto* fiberLayout = new QGridLayout(fiberBox);
  FiberEdit = new QLineEdit("0.00", fiberBox);
  FiberEdit->setObjectName("FiberEdit");
  FiberEdit->setEnabled(false);
  PwdEdit = new QLineEdit(fiberBox);
  PwdEdit->setObjectName("PwdEdit");
  PwdEdit->setEchoMode(QLineEdit::Password);
  PwdEdit->setStyleSheet("background-color: yellow;");
  // The fibre field is enabled only while the password box holds exactly kFiberPassword. Any
  // further keystroke disables it again, but the value already typed stays in the field.
  connect(PwdEdit, &QLineEdit::textChanged, this,
          [this](const QString& text) { FiberEdit->setEnabled(text == QString::fromUtf8(kFiberPassword)); });
  fiberLayout->addWidget(FiberEdit, 0, 0);
  fiberLayout->addWidget(new QLabel("mm", fiberBox), 0, 1);
  fiberLayout->addWidget(PwdEdit, 1, 0);
  fiberLayout->addWidget(new QLabel("Password", fiberBox), 1, 1);

  MoreInfoBx = new QGroupBox("Show more Info", Additionaltab);
  MoreInfoBx->setObjectName("MoreInfoBx");
  auto* moreLayout = new QGridLayout(MoreInfoBx);
  ZoomEdit = new QSpinBox(MoreInfoBx);
  ZoomEdit->setObjectName("ZoomEdit");
  // Zoom is limited to 1..4, and the spin box clamps typed values to that range.
  ZoomEdit->setRange(1, 4);
  ZoomEdit->setValue(1);
  ShowMessPos = new QCheckBox("Show Measurement Positions", MoreInfoBx);
  ShowMessPos->setObjectName("ShowMessPos");
  ShowShape = new QCheckBox("Show Shape", MoreInfoBx);
  ShowShape->setObjectName("ShowShape");
  moreLayout->addWidget(ZoomEdit, 0, 0);
  moreLayout->addWidget(new QLabel("Zoom", MoreInfoBx), 0, 1);
  moreLayout->addWidget(ShowMessPos, 1, 0, 1, 2);
  moreLayout->addWidget(ShowShape, 2, 0, 1, 2);

  grid->addWidget(Screenrulinggrp, 0, 0);
  grid->addWidget(Digitsgrp, 0, 1);
  grid->addWidget(showBox, 0, 2);
  grid->addWidget(levelBox, 1, 0);
  grid->addWidget(fiberBox, 1, 1);
  grid->addWidget(MoreInfoBx, 1, 2);
  Settingspages->addTab(Additionaltab, "Additional");
}

void TFrmSettings::BuildReportsPage() {
  Reports = new QWidget;
  Reports->setObjectName("Reports");
  Shape1 = new QFrame(Reports);
  Shape1->setObjectName("Shape1");
  Shape1->setFrameShape(QFrame::Box);
  PrivateLogo = new QLabel(Shape1);
  PrivateLogo->setObjectName("PrivateLogo");
  PrivateLogo->setFixedSize(200, 78);
  // Scaled contents stretch any logo to the 200x78 label, so a picture of a different size is
  // shown distorted rather than cropped.
  PrivateLogo->setScaledContents(true);
  auto* frameLayout = new QVBoxLayout(Shape1);
  frameLayout->addWidget(PrivateLogo);
  OpenLogobtn = new QPushButton(Reports);
  OpenLogobtn->setObjectName("OpenLogobtn");
  OpenLogobtn->setFixedSize(48, 48);
  OpenLogobtn->setIcon(ArtworkIcon("open_logo", 40));
  OpenLogobtn->setIconSize(QSize(40, 40));
  connect(OpenLogobtn, &QPushButton::clicked, this, &TFrmSettings::OpenLogoClick);
  LoadLogoLabel = new QLabel("Load logo", Reports);
  LoadLogoLabel->setObjectName("LoadLogoLabel");
  EnterTextLabel = new QLabel("Enter text", Reports);
  EnterTextLabel->setObjectName("EnterTextLabel");
  Memo1 = new QPlainTextEdit(Reports);
  Memo1->setObjectName("Memo1");
  Memo1->setFixedHeight(90);
  // Every edit of the memo, typed or set in code, runs LimitReportText.
  connect(Memo1, &QPlainTextEdit::textChanged, this, &TFrmSettings::LimitReportText);
  TextLimitLabel = new QLabel(Reports);
  TextLimitLabel->setObjectName("TextLimitLabel");
  NotInvertImg = new QRadioButton("Picture as measured", Reports);
  NotInvertImg->setObjectName("NotInvertImg");
  NotInvertImg->setChecked(true);
  InvImage = new QRadioButton("Picture inverted", Reports);
  InvImage->setObjectName("InvImage");
  ShowLevelInReport = new QCheckBox("Show level in report", Reports);
  ShowLevelInReport->setObjectName("ShowLevelInReport");

  auto* grid = new QGridLayout(Reports);
  grid->addWidget(LoadLogoLabel, 0, 0, 1, 2);
  grid->addWidget(Shape1, 1, 0);
  auto* logoSide = new QVBoxLayout;
  logoSide->addWidget(OpenLogobtn);
  logoSide->addWidget(new QLabel("200x78 pixel", Reports));
  logoSide->addStretch(1);
  grid->addLayout(logoSide, 1, 1);
  grid->addWidget(EnterTextLabel, 2, 0, 1, 2);
  grid->addWidget(Memo1, 3, 0, 1, 3);
  grid->addWidget(TextLimitLabel, 4, 0, 1, 3);
  grid->addWidget(NotInvertImg, 5, 0);
  grid->addWidget(InvImage, 5, 1);
  grid->addWidget(ShowLevelInReport, 6, 0, 1, 2);
  grid->setRowStretch(7, 1);
  grid->setColumnStretch(2, 1);
  Settingspages->addTab(Reports, "Reports");
  // This English text is the default; SetLanguage replaces it with the language's text 8 when the
  // language has a FRMSETTINGS section.
  ShowTextLimit("At most %1 lines of %2 characters");
  ShowLogo();
}

void TFrmSettings::ShowTextLimit(const QString& text) {
  // Each arg fills the lowest-numbered placeholder left, so %1 becomes the line count and %2 the
  // line length. A translated text must keep both markers in that meaning.
  TextLimitLabel->setText(text.arg(kReportTextLines).arg(kReportTextLineLength));
}

void TFrmSettings::LimitReportText() {
  // The report prints so many lines of so many characters: the text takes no more.
  const QString text = Memo1->toPlainText();
  // Length is counted in code points through UCS-4, so a character outside the BMP counts once,
  // not as two UTF-16 units. For example, with kReportTextLines + 1 lines the last line is dropped
  // and cut becomes true.
  QStringList lines = text.split('\n');
  bool cut = lines.size() > kReportTextLines;
  if (cut) lines = lines.mid(0, kReportTextLines);
  for (QString& line : lines) {
    const QList<uint> characters = line.toUcs4();
    if (characters.size() > kReportTextLineLength) {
      line = QString::fromUcs4(reinterpret_cast<const char32_t*>(characters.constData()), kReportTextLineLength);
      cut = true;
    }
  }
  // When nothing was cut the text is left alone, so the cursor stays where the user is typing.
  if (!cut) return;
  // Blocking the memo's signals keeps setPlainText from re-entering this method through
  // textChanged. The cursor goes to the end because replacing the text would otherwise put it at
  // the start.
  const QSignalBlocker blocker(Memo1);
  Memo1->setPlainText(lines.join('\n'));
  Memo1->moveCursor(QTextCursor::End);
}

void TFrmSettings::ReadDisplayOptions(const ProgramSettings& s) {
  ShowOpenbx->setChecked(s.ShowOpen);
  ShowRadiusBx->setChecked(s.ShowRadius);
  ShowAlphabx->setChecked(s.ShowAlpha);
  // Both radio buttons are set explicitly, so the pair agrees with InvImg whichever of them was
  // checked before.
  NotInvertImg->setChecked(!s.InvImg);
  InvImage->setChecked(s.InvImg);
  ShowLevelInReport->setChecked(s.ShowLevel);
  // The field texts come from context_.state and not from `s`, so the caller must have set Level
  // and Fiber in the state first, as PrepareForCommand does.
  LevelEdit->setText(QString::fromStdString(LevelFieldText(context_.state)));
  FiberEdit->setText(QString::fromStdString(FiberFieldText(context_.state)));
}

void TFrmSettings::PrepareForCommand(const ProgramSettings& fromFile) {
  const int unit = UnitIndexOf(context_.state.Units);
  unitButtons->button(unit)->setChecked(true);
  // Captions are refreshed for the new unit, because setChecked does not emit idClicked.
  UnitClick(unit);
  // Digits counts from 1 and the button ids from 0; for example, Digits 3 ticks button 2. Any
  // value outside 1..3 finds no button.
  const int digits = fromFile.Digits - 1;
  if (QAbstractButton* b = digitButtons->button(digits)) {
    b->setChecked(true);
  } else {
    // An exclusive group does not let its checked button be unchecked. Exclusivity is switched off
    // to clear every button, then on again, which leaves checkedId at -1.
    digitButtons->setExclusive(false);
    for (QAbstractButton* other : digitButtons->buttons()) other->setChecked(false);
    digitButtons->setExclusive(true);
  }
  // These must be stored before ReadDisplayOptions, which formats the level and fibre fields from
  // context_.state.
  context_.state.Level = fromFile.Level;
  context_.state.Fiber = fromFile.Fiber;
  ReadDisplayOptions(fromFile);
}

SettingsChoice TFrmSettings::Choice() const {
  SettingsChoice c;
  // Unlike the digits, a unit is always reported: no checked button gives index 0 (mm).
  c.unitIndex = std::max(0, unitButtons->checkedId());
  c.digitsIndex = digitButtons->checkedId();  // -1 when none is ticked: DIGITS is written as "3"
  c.language = context_.Sprache;
  c.showOpen = ShowOpenbx->isChecked();
  c.showRadius = ShowRadiusBx->isChecked();
  c.showAlpha = ShowAlphabx->isChecked();
  c.invertImage = InvImage->isChecked();
  c.showLevel = ShowLevelInReport->isChecked();
  c.levelText = LevelEdit->text().toStdString();
  c.fiberText = FiberEdit->text().toStdString();
  return c;
}

void TFrmSettings::SetLanguage() {
  const LanguageStore& l = context_.language;
  const int s = l.IndexOf("FRMSETTINGS");
  // A result of 0 is treated like not found, so the texts stay as they are. Texts are read at
  // fixed offsets after the section index, and offset 5 is not used here.
  if (s <= 0) return;
  auto text = [&](int offset) { return QString::fromStdString(l.GetLanguageString(s + offset)); };
  setWindowTitle(text(1));
  Settingspages->setTabText(0, text(2));
  Settingspages->setTabText(1, text(3));
  Settingspages->setTabText(2, text(4));
  LoadLogoLabel->setText(text(6));
  EnterTextLabel->setText(text(7));
  ShowTextLimit(text(8));
}

void TFrmSettings::Activate() {
  LangFiles->clear();
  // The home folder's Language directory is used when it exists; otherwise the LANGUAGE directory
  // of the program folder. The names are matched ignoring case.
  std::filesystem::path folder = FindPathIgnoringCase(context_.HomeDir, "Language");
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) folder = FindPathIgnoringCase(context_.programFolder, "LANGUAGE");
  // The items are file names without their .TXT extension, which is the form compared with, and
  // stored in, context_.Sprache.
  for (const FoundEntry& e : FindAllFiles(folder, "*.TXT", FindOptions{.DelExtension = true})) {
    LangFiles->addItem(QString::fromStdString(e.name));
  }
  LangFiles->sortItems();
  // The current language is matched without regard to case. If no file matches, no row is current
  // and LanguageClick does nothing.
  for (int i = 0; i < LangFiles->count(); ++i) {
    if (LangFiles->item(i)->text().compare(QString::fromStdString(context_.Sprache), Qt::CaseInsensitive) == 0) {
      LangFiles->setCurrentRow(i);
      break;
    }
  }
  LanguageClick();
  // This runs even when nothing was loaded, so the texts follow whatever language is already in
  // context_.language.
  SetLanguage();
}

// Activate runs after the base class on every showing, so the list reflects the language files as
// they are now.
void TFrmSettings::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  Activate();
}

void TFrmSettings::LanguageClick() {
  QListWidgetItem* item = LangFiles->currentItem();
  if (!item || !item->isSelected()) return;
  // Sprache is changed before loading. If LoadLanguage fails it keeps the new name, but the
  // dialog's texts are not retranslated.
  context_.Sprache = item->text().toStdString();
  if (!context_.LoadLanguage(context_.Sprache)) return;
  SetLanguage();
}

void TFrmSettings::UnitClick(int index) {
  // DigitCaptions supplies one caption per digit button for unit `index`; exactly three are read.
  const auto captions = DigitCaptions(index);
  for (int i = 0; i < 3; ++i) digitButtons->button(i)->setText(QString::fromStdString(captions[i]));
}

bool TFrmSettings::LoadReportLogo(const QString& file) {
  // The format is chosen by the file name's extension, compared in upper case, and not by the
  // file's content.
  const QString ext = QFileInfo(file).suffix().toUpper();
  Bitmap picture;
  if (ext == "PNG") {
    const FileStatus status = LoadBmpAsPng(picture, file.toStdString());
    if (!status.ok) {
      context_.dialogs->Message(this, QString::fromStdString(status.message));
      return false;
    }
  } else if (ext == "BMP") {
    const FileStatus status = LoadBmpFile(picture, file.toStdString());
    if (!status.ok) {
      context_.dialogs->Message(this, QString::fromStdString(status.message));
      return false;
    }
  } else if (ext == "JPG" || ext == "JPEG") {
    QImage image;
    if (!image.load(file, "JPEG")) {
      context_.dialogs->Message(this, QStringLiteral("The picture \"%1\" cannot be read.").arg(file));
      return false;
    }
    picture = ToBitmap(image);
  } else {
    context_.dialogs->Message(
        this, QStringLiteral("The picture \"%1\" cannot be a report logo: only PNG, JPEG and BMP pictures can.").arg(file));
    return false;
  }
  // Whatever the source format, the picture passes through ComposeReportLogo; an empty result is
  // refused before anything is saved or shown.
  Bitmap logo = ComposeReportLogo(picture);
  if (logo.Empty()) {
    context_.dialogs->Message(this, QStringLiteral("The picture \"%1\" holds no picture to print.").arg(file));
    return false;
  }
  const FileStatus saved = SaveBmpFile(logo, context_.HomeDir / "PRLOGO.bmp");
  // A failed save is only reported: the new logo still replaces LogoBmp and is shown, and the
  // method returns true.
  if (!saved.ok) context_.dialogs->Message(this, QString::fromStdString(saved.message));
  LogoBmp = std::move(logo);
  ShowLogo();
  return true;
}

void TFrmSettings::LoadReportLogoAtStartup(const Bitmap& brandLogo) {
  const std::filesystem::path logo = FindPathIgnoringCase(context_.HomeDir, "PRLOGO.bmp");
  std::error_code error;
  Bitmap loaded;
  // The error_code overload keeps a missing or unreadable home folder from throwing. A failed load
  // leaves `loaded` empty, so the brand logo is used.
  if (std::filesystem::exists(logo, error)) {
    const FileStatus status = LoadBmpFile(loaded, logo);
    if (!status.ok) context_.dialogs->Message(this, QString::fromStdString(status.message));
  }
  LogoBmp = loaded.Empty() ? brandLogo : std::move(loaded);
  ShowLogo();
  // The text as written (indentation and blank lines are the user's), as far
  // as the report prints it; the file stays as it is until the text is changed.
  const std::filesystem::path text = FindPathIgnoringCase(context_.HomeDir, "PRLOGO.txt");
  std::string bytes;
  // symlink_status makes a link count as present even when its target is missing; reading it then
  // fails and is reported.
  if (std::filesystem::exists(std::filesystem::symlink_status(text, error))) {
    // At most kReportTextFileBytes are read, and the text is decoded whatever its encoding. Even
    // after a read error, whatever bytes came back still fill the memo.
    const FileStatus read = ReadFileStart(text, bytes, kReportTextFileBytes);
    if (!read.ok) context_.dialogs->Message(this, QString::fromStdString(read.message));
    QStringList lines;
    for (const std::string& line : ReportTextLines(DecodeTextToUtf8(bytes))) lines << QString::fromStdString(line);
    // setPlainText emits textChanged, so LimitReportText cuts the text to the report's limits here
    // as well.
    Memo1->setPlainText(lines.join('\n'));
  }
  // The baseline is taken after limiting, so text that was only cut on loading still counts as
  // unchanged in OkClick.
  loadedReportText_ = Memo1->toPlainText();
}

void TFrmSettings::OpenLogoClick() {
  const QString file = context_.dialogs->OpenFileName(
      this, LoadLogoLabel->text(), QString::fromStdString(context_.HomeDir.string()),
      "All (*.png *.jpg *.bmp);;Portable Network Graphics (*.png);;JPEG Image File (*.jpg);;Bitmaps (*.bmp)");
  // An empty name means the dialog was cancelled.
  if (file.isEmpty()) return;
  LoadReportLogo(file);
}

void TFrmSettings::OkClick() {
  // An unchanged text leaves PRLOGO.txt untouched, which keeps any bytes the memo never showed.
  if (Memo1->toPlainText() == loadedReportText_) {
    accept();  // PRLOGO.txt stays as written
    return;
  }
  loadedReportText_ = Memo1->toPlainText();
  // Each LF becomes CRLF, and a final CRLF is added to non-empty text; for example, "a\nb" is
  // written as "a\r\nb\r\n". Empty text writes an empty file.
  std::string text = Memo1->toPlainText().toLocal8Bit().toStdString();
  std::string crlf;
  for (char c : text) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  if (!crlf.empty()) crlf += "\r\n";
  const std::filesystem::path file = context_.HomeDir / "PRLOGO.txt";
  const FileStatus status = WriteFileAtomically(file, crlf);
  // A failed write is reported, but the dialog is still accepted.
  if (!status.ok) context_.dialogs->Message(this, QString::fromStdString(status.message));
  accept();
}

// copy() makes a deep copy of the view's image, so the pixmap does not read LogoBmp's pixels after
// LogoBmp changes.
void TFrmSettings::ShowLogo() { PrivateLogo->setPixmap(QPixmap::fromImage(BitmapView(LogoBmp).copy())); }
