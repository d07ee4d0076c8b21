/*
 * Builds the main measuring window in code: a top strip of tool buttons holding a hidden service
 * panel, a scroll area around the image view, a fixed-width result panel on the right, a six-panel
 * status bar and the menu bar. Each button and menu entry is wired to a TFrmMain slot. The layout
 * has to exist before SetLanguage runs, because SetLanguage rewrites its texts from sections of
 * the language file and falls back to English where a section or line is missing. The constructor
 * also sizes the working pictures and starts the periodic sync with the shop's history server when
 * one is configured.
 */
#include "app/main_window.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSlider>
#include <QStatusBar>
#include <QStringListModel>
#include <QCompleter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/artwork.h"
#include "app/language_text.h"
#include "app/palette.h"
#include "report/report_names.h"
#include "ui/app_context.h"
#include "ui/image_view.h"

namespace {

// The items of the preview shutter list; the index is the camera's shutter step.
const char* const kShutterItems[] = {"1/2",   "1/4",  "2/15",  "1/15",  "1/20",  "1/30",   "1/50 ",
                                     "1/60",  "1/100", "1/120", "1/200", "1/250 ", "1/500", "1/750",
                                     "1/1000", "1/2000", "1/3000", "1/4000", "1/5000", " Max"};

// Every tool button is 75 by 73 pixels with a 48-pixel icon. Only plain buttons are auto-raised,
// so a checkable one keeps a visible frame for its state.
QToolButton* ToolButton(QWidget* parent, const char* name, const QString& glyph, bool checkable = false) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setFixedSize(75, 73);
  b->setIcon(ArtworkIcon(glyph, 48));
  b->setIconSize(QSize(48, 48));
  b->setCheckable(checkable);
  b->setAutoRaise(!checkable);
  return b;
}

// The large bold figure of one result, aligned right so that the decimal places line up above each
// other.
QLabel* ResultLabel(QWidget* parent, const char* name, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  QFont font = label->font();
  font.setPointSize(20);
  font.setBold(true);
  label->setFont(font);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return label;
}

// The value takes the stretch. An uncertainty label sits beside it, aligned to its bottom, and the
// unit gets at least 32 pixels. A null uncertainty or a null unit is simply left out, as the angle
// groups do.
QGroupBox* ResultGroup(QWidget* parent, const char* name, const QString& title, QLabel* value, QLabel* unit,
                       QLabel* uncertainty = nullptr) {
  auto* group = new QGroupBox(title, parent);
  group->setObjectName(name);
  auto* layout = new QHBoxLayout(group);
  layout->setContentsMargins(6, 2, 6, 2);
  layout->addWidget(value, 1);
  if (uncertainty) layout->addWidget(uncertainty, 0, Qt::AlignBottom);
  if (unit) {
    unit->setMinimumWidth(32);
    layout->addWidget(unit);
  }
  return group;
}

}  // namespace

TFrmMain::TFrmMain(AppContext& context) : context_(context) {
  setObjectName("FrmMain");
  // Window creation: the home folder, the settings files and the working pictures.
  FirstActivate = true;
  // The main settings and the calibration settings point to the same VELDRAQX.INI in the home
  // folder.
  context_.main_inifile = context_.HomeDir / "VELDRAQX.INI";
  context_.cf_inifile = context_.main_inifile;
  // All working pictures start at 1280 by 1024 before any camera or file has been read.
  images_.iBild.SetSize(1280, 1024);
  images_.rBild.SetSize(1280, 1024);
  images_.dBild.SetSize(1280, 1024);
  brBild.SetSize(1280, 1024);
  context_.pictures.ImgBrightness.SetSize(1280, 1024);
  context_.pictures.ImgChannel.SetSize(1280, 1024);
  // Every snapshot slot starts as an empty result.
  for (TResult& r : snapshots_) r = TResult{};

  QFont font("Tahoma");
  font.setPointSize(8);
  setFont(font);
  // BuildControls has to come first: it makes StatusBar1, and the resize below reads its height.
  BuildControls();
  BuildMenu();
  // The menu bar's and the status bar's heights are added to 660, so the area between them keeps a
  // height of 660 whatever their font sizes.
  resize(1006, 660 + menuBar()->sizeHint().height() + StatusBar1->sizeHint().height());
  // The offline marker is shown only when the history server was refused at start, and the reason
  // goes into its tooltip.
  if (!context_.historyServerRefused.empty()) {
    HistoryServerStatus->setToolTip(QString::fromStdString(context_.historyServerRefused));
    HistoryServerStatus->show();
  }
  // What waited for the shop's server since the last run goes first, then now and then.
  historySync_ = new QTimer(this);
  // kHistorySyncSeconds is turned into the milliseconds that QTimer expects.
  historySync_->setInterval(kHistorySyncSeconds * 1000);
  connect(historySync_, &QTimer::timeout, this, &TFrmMain::SyncHistory);
  // Without a configured server the timer never runs. With one, the zero-delay single shot runs
  // the first sync as soon as the event loop starts, instead of a whole interval later.
  if (!context_.historyServer.empty()) {
    historySync_->start();
    QTimer::singleShot(0, this, &TFrmMain::SyncHistory);
  }
}

TFrmMain::~TFrmMain() = default;

void TFrmMain::BuildControls() {
  auto* central = new QWidget(this);
  auto* outer = new QVBoxLayout(central);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  BuildTopPanel();
  outer->addWidget(Menupanel);

  auto* body = new QHBoxLayout;
  body->setContentsMargins(0, 0, 0, 0);
  body->setSpacing(0);
  ScrollBox1 = new QScrollArea(central);
  ScrollBox1->setObjectName("ScrollBox1");
  // The image view keeps its own size inside the scroll area, so a large picture gets scroll bars
  // instead of being squeezed.
  ScrollBox1->setWidgetResizable(false);
  ScrollBox1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  ScrollBox1->horizontalScrollBar()->setSingleStep(10);
  ScrollBox1->verticalScrollBar()->setSingleStep(10);
  AnalysisImg = new ImageView;
  AnalysisImg->setObjectName("AnalysisImg");
  ScrollBox1->setWidget(AnalysisImg);
  connect(AnalysisImg, &ImageView::MouseMoved, this, &TFrmMain::MouseMoved);
  body->addWidget(ScrollBox1, 1);
  BuildResultPanel();
  body->addWidget(Panel1);
  outer->addLayout(body, 1);
  setCentralWidget(central);

  StatusBar1 = new QStatusBar(this);
  StatusBar1->setObjectName("StatusBar1");
  StatusBar1->setSizeGripEnabled(false);
  // Six status panels are made: the first five are 50 pixels wide, and the sixth gets stretch
  // factor 1. SetStatus indexes this array, so its panel number must be 0 to 5.
  for (int i = 0; i < 6; ++i) {
    auto* panel = new QLabel(StatusBar1);
    panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    // The last panel shows a file name: it takes what is left.
    if (i < 5) panel->setFixedWidth(50);
    StatusBar1->addWidget(panel, i == 5 ? 1 : 0);
    statusPanels[i] = panel;
  }
  // Permanent widgets sit at the bar's right end and are not covered by temporary status messages.
  HistoryStatus = new QLabel(StatusBar1);
  HistoryStatus->setObjectName("HistoryStatus");
  StatusBar1->addPermanentWidget(HistoryStatus);
  HistoryServerStatus = new QLabel(StatusBar1);
  HistoryServerStatus->setObjectName("HistoryServerStatus");
  HistoryServerStatus->hide();
  StatusBar1->addPermanentWidget(HistoryServerStatus);
  setStatusBar(StatusBar1);
}

// The top strip has a fixed height of 81 pixels, so the 73-pixel buttons fit inside its 4-pixel
// margins.
void TFrmMain::BuildTopPanel() {
  Menupanel = new QFrame;
  Menupanel->setObjectName("Menupanel");
  Menupanel->setFixedHeight(81);
  Menupanel->setAutoFillBackground(true);
  auto* layout = new QHBoxLayout(Menupanel);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->setSpacing(2);
  Refreshbtn = ToolButton(Menupanel, "Refreshbtn", "live");
  Capturebtn = ToolButton(Menupanel, "Capturebtn", "measure");
  Savebtn = ToolButton(Menupanel, "Savebtn", "save");
  Loadbtn = ToolButton(Menupanel, "Loadbtn", "load");
  Analyzebtn = ToolButton(Menupanel, "Analyzebtn", "analyse");
  CreateReportbtn = ToolButton(Menupanel, "CreateReportbtn", "report");
  for (QToolButton* b : {Refreshbtn, Capturebtn, Savebtn, Loadbtn, Analyzebtn, CreateReportbtn}) layout->addWidget(b);
  connect(Refreshbtn, &QToolButton::clicked, this, &TFrmMain::RefreshbtnClick);
  connect(Capturebtn, &QToolButton::clicked, this, &TFrmMain::CapturebtnClick);
  connect(Savebtn, &QToolButton::clicked, this, &TFrmMain::SavebtnClick);
  connect(Loadbtn, &QToolButton::clicked, this, &TFrmMain::LoadbtnClick);
  connect(Analyzebtn, &QToolButton::clicked, this, &TFrmMain::AnalyzebtnClick);
  connect(CreateReportbtn, &QToolButton::clicked, this, &TFrmMain::CreateReportbtnClick);

  // The service panel: hidden, shown by Ctrl+Alt+S.
  GroupBox1 = new QGroupBox(Menupanel);
  GroupBox1->setObjectName("GroupBox1");
  GroupBox1->setFixedSize(288, 72);
  auto* service = new QGridLayout(GroupBox1);
  service->setContentsMargins(4, 2, 4, 2);
  service->setSpacing(2);
  Startbtn = new QPushButton("START", GroupBox1);
  Startbtn->setObjectName("Startbtn");
  STOPbtn = new QPushButton("STOP", GroupBox1);
  STOPbtn->setObjectName("STOPbtn");
  CE_CounterLabel = new QLabel("0", GroupBox1);
  CE_CounterLabel->setObjectName("CE_CounterLabel");
  QFont bold = CE_CounterLabel->font();
  bold.setBold(true);
  CE_CounterLabel->setFont(bold);
  BRTrackbar = new QSlider(Qt::Horizontal, GroupBox1);
  BRTrackbar->setObjectName("BRTrackbar");
  // The brightness slider runs from 1 to 64 and starts at 1.
  BRTrackbar->setRange(1, 64);
  BRTrackbar->setValue(1);
  Shutterbox = new QComboBox(GroupBox1);
  Shutterbox->setObjectName("Shutterbox");
  for (const char* item : kShutterItems) Shutterbox->addItem(item);
  // The list starts at index 9 of kShutterItems. Nothing is sent to the camera until the user
  // picks an item.
  Shutterbox->setCurrentIndex(9);
  DrawBtn = new QPushButton("Draw", GroupBox1);
  DrawBtn->setObjectName("DrawBtn");
  DrawBtn->hide();
  service->addWidget(Startbtn, 0, 0);
  service->addWidget(STOPbtn, 0, 1);
  service->addWidget(CE_CounterLabel, 0, 2);
  service->addWidget(BRTrackbar, 1, 0, 1, 2);
  service->addWidget(Shutterbox, 1, 2);
  GroupBox1->hide();
  layout->addWidget(GroupBox1);
  connect(Startbtn, &QPushButton::clicked, this, &TFrmMain::StartbtnClick);
  connect(STOPbtn, &QPushButton::clicked, this, &TFrmMain::STOPbtnClick);
  connect(BRTrackbar, &QSlider::valueChanged, this, &TFrmMain::BRTrackbarChange);
  // activated fires only on a choice by the user, not on setCurrentIndex. The index goes to the
  // camera as the shutter step together with the calibration's gain, mirror and flip, and the
  // choice is ignored while there is no camera.
  connect(Shutterbox, &QComboBox::activated, this, [this](int index) {
    const TImgCalibration& c = context_.state.ImgCalibration;
    if (camera_) camera_->SetShutterSpeed(index, c.Gain, c.Mirror, c.Flip);
  });
  // DrawBtn is hidden and never placed in the grid.
  connect(DrawBtn, &QPushButton::clicked, this, [this] { ShowPicture(images_.iBild, 1); });
  auto* serviceKey = new QShortcut(QKeySequence("Ctrl+Alt+S"), this);
  connect(serviceKey, &QShortcut::activated, this, &TFrmMain::ToggleServicePanel);
  // Timer1 fires each second once started; it is not started here.
  Timer1 = new QTimer(this);
  Timer1->setInterval(1000);
  connect(Timer1, &QTimer::timeout, this, &TFrmMain::Timer1Timer);

  layout->addStretch(1);
  LogoImg = new QLabel(Menupanel);
  LogoImg->setObjectName("LogoImg");
  LogoImg->setFixedSize(200, 79);
  layout->addWidget(LogoImg);
}

void TFrmMain::BuildResultPanel() {
  Panel1 = new QFrame;
  Panel1->setObjectName("Panel1");
  Panel1->setFixedWidth(246);
  auto* layout = new QVBoxLayout(Panel1);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->setSpacing(4);

  JobIDLabel = new QLabel("JOB ID:", Panel1);
  JobIDLabel->setObjectName("JobIDLabel");
  JobIDEdit = new QLineEdit("DEFAULT", Panel1);
  JobIDEdit->setObjectName("JobIDEdit");
  JobIDEdit->setMaxLength(kMaxJobIdLength);  // the report's file name holds the ID whole
  layout->addWidget(JobIDLabel);
  layout->addWidget(JobIDEdit);
  // The completer's model starts with no entries and matches the typed ID regardless of case.
  auto* jobIds = new QCompleter(new QStringListModel(JobIDEdit), JobIDEdit);
  jobIds->setCaseSensitivity(Qt::CaseInsensitive);
  JobIDEdit->setCompleter(jobIds);
  VerdictStrip = new QLabel(Panel1);
  VerdictStrip->setObjectName("VerdictStrip");
  VerdictStrip->setAlignment(Qt::AlignCenter);
  VerdictStrip->setWordWrap(true);
  VerdictStrip->setAutoFillBackground(true);
  VerdictStrip->hide();
  layout->addWidget(VerdictStrip);

  MatGrp = new QGroupBox(Panel1);
  MatGrp->setObjectName("MatGrp");
  matButtons = new QButtonGroup(this);
  auto* matLayout = new QGridLayout(MatGrp);
  matLayout->setContentsMargins(4, 2, 4, 2);
  matLayout->setHorizontalSpacing(4);
  matLayout->setVerticalSpacing(0);
  // The button ids 0 to 2 follow the order of these items, and MatGrpClick receives that id.
  const char* items[] = {"Steel", "Steel Bevel", "Pertinax"};
  for (int i = 0; i < 3; ++i) {
    auto* b = new QRadioButton(items[i], MatGrp);
    b->setObjectName(QStringLiteral("MatGrp_%1").arg(i));
    matButtons->addButton(b, i);
  }
  // The buttons are placed only after the panel's layout and margins exist, because
  // ArrangeMaterialItems reads them.
  ArrangeMaterialItems();
  matButtons->button(0)->setChecked(true);
  connect(matButtons, &QButtonGroup::idClicked, this, &TFrmMain::MatGrpClick);
  layout->addWidget(MatGrp);

  auto* snapshots = new QHBoxLayout;
  // The three snapshot buttons are checkable, so each one stays pressed to show its state.
  VBtn = ToolButton(Panel1, "VBtn", "snapshot_V", true);
  Hbtn = ToolButton(Panel1, "Hbtn", "snapshot_H", true);
  dbtn = ToolButton(Panel1, "dbtn", "snapshot_D", true);
  for (QToolButton* b : {VBtn, Hbtn, dbtn}) snapshots->addWidget(b);
  connect(VBtn, &QToolButton::clicked, this, [this] { SnapshotClick(kSnapshotV); });
  connect(Hbtn, &QToolButton::clicked, this, [this] { SnapshotClick(kSnapshotH); });
  connect(dbtn, &QToolButton::clicked, this, [this] { SnapshotClick(kSnapshotD); });
  layout->addLayout(snapshots);

  DepthResult = ResultLabel(Panel1, "DepthResult", "0.000");
  mmLabel1 = new QLabel("mm", Panel1);
  mmLabel1->setObjectName("mmLabel1");
  DepthU = new QLabel(Panel1);
  DepthU->setObjectName("DepthU");
  DepthGrp = ResultGroup(Panel1, "DepthGrp", "Depth", DepthResult, mmLabel1, DepthU);
  WidthResult = ResultLabel(Panel1, "WidthResult", "0.000");
  mmLabel2 = new QLabel("mm", Panel1);
  mmLabel2->setObjectName("mmLabel2");
  WidthU = new QLabel(Panel1);
  WidthU->setObjectName("WidthU");
  WidthGrp = ResultGroup(Panel1, "WidthGrp", "Width", WidthResult, mmLabel2, WidthU);
  OpenResult = ResultLabel(Panel1, "OpenResult", QString::fromUtf8("0\u00b0"));
  OpenGroup = ResultGroup(Panel1, "OpenGroup", "Opening angle", OpenResult, nullptr);
  AlphaV = ResultLabel(Panel1, "AlphaV", "");
  VGrp = ResultGroup(Panel1, "VGrp", "Flank angle", AlphaV, nullptr);
  RadiusResult = ResultLabel(Panel1, "RadiusResult", "");
  RadiusLabel = new QLabel("mm", Panel1);
  RadiusLabel->setObjectName("RadiusLabel");
  RadiusGrp = ResultGroup(Panel1, "RadiusGrp", "Radius", RadiusResult, RadiusLabel);
  layout->addWidget(DepthGrp);
  layout->addWidget(WidthGrp);
  layout->addWidget(OpenGroup);
  // The flank angle and the radius share one place: at most one is shown.
  auto* shared = new QWidget(Panel1);
  auto* sharedLayout = new QVBoxLayout(shared);
  sharedLayout->setContentsMargins(0, 0, 0, 0);
  sharedLayout->addWidget(VGrp);
  sharedLayout->addWidget(RadiusGrp);
  // The shared place keeps at least the height of the flank group, so the panel does not jump when
  // the angle or radius group appears or disappears.
  shared->setMinimumHeight(VGrp->sizeHint().height());
  layout->addWidget(shared);
  // The angle, flank and radius groups start hidden; only depth and width are shown at first.
  OpenGroup->hide();
  VGrp->hide();
  RadiusGrp->hide();
  layout->addStretch(1);

  auto* strip = new QHBoxLayout;
  Flash = new QRadioButton(Panel1);
  Flash->setObjectName("Flash");
  // With auto-exclusion off, the two radio buttons are independent indicators, not one choice
  // between them.
  Flash->setAutoExclusive(false);
  Flash->setToolTip("Live picture");
  Taste = new QRadioButton(Panel1);
  Taste->setObjectName("Taste");
  Taste->setAutoExclusive(false);
  Taste->setToolTip("Trigger key");
  ScanProgress = new QProgressBar(Panel1);
  ScanProgress->setObjectName("ScanProgress");
  ScanProgress->setRange(0, 100);
  ScanProgress->setValue(0);
  strip->addWidget(Flash);
  strip->addWidget(Taste);
  strip->addWidget(ScanProgress, 1);
  layout->addLayout(strip);
}

void TFrmMain::BuildMenu() {
  QMenuBar* bar = menuBar();
  // Each entry gets an object name, so the action can be found by name like the widgets.
  auto entry = [this](QMenu* menu, const char* name, const QString& text) {
    QAction* a = menu->addAction(text);
    a->setObjectName(name);
    return a;
  };
  QMenu* file = bar->addMenu("&File");
  File1 = file->menuAction();
  File1->setObjectName("File1");
  LoadImage1 = entry(file, "LoadImage1", "&Load Image");
  SaveImage1 = entry(file, "SaveImage1", "&Save Image");
  History1 = entry(file, "History1", "&History...");
  Settings1 = entry(file, "Settings1", "Settings");
  Jobs1 = entry(file, "Jobs1", "Jobs...");
  Exit1 = entry(file, "Exit1", "Exit");
  QMenu* device = bar->addMenu("&Device");
  Device1 = device->menuAction();
  Device1->setObjectName("Device1");
  Capture1 = entry(device, "Capture1", "Capture");
  // F2 is the keyboard shortcut for Capture.
  Capture1->setShortcut(QKeySequence(Qt::Key_F2));
  Verify1 = entry(device, "Verify1", "Verify");
  Connect1 = entry(device, "Connect1", "Connect");
  Calibrate1 = entry(device, "Calibrate1", "Calibrate");
  QMenu* help = bar->addMenu("&Help");
  Help1 = help->menuAction();
  Help1->setObjectName("Help1");
  Info1 = entry(help, "Info1", "&Info");
  Manual1 = entry(help, "Manual1", "&Manual");

  connect(LoadImage1, &QAction::triggered, this, &TFrmMain::LoadbtnClick);
  connect(SaveImage1, &QAction::triggered, this, &TFrmMain::SavebtnClick);
  connect(History1, &QAction::triggered, this, &TFrmMain::History1Click);
  connect(Settings1, &QAction::triggered, this, &TFrmMain::Settings1Click);
  connect(Jobs1, &QAction::triggered, this, &TFrmMain::Jobs1Click);
  connect(Exit1, &QAction::triggered, this, &QWidget::close);
  connect(Verify1, &QAction::triggered, this, &TFrmMain::Verify1Click);
  connect(Connect1, &QAction::triggered, this, &TFrmMain::Connect1Click);
  connect(Calibrate1, &QAction::triggered, this, &TFrmMain::Calibrate1Click);
  connect(Info1, &QAction::triggered, this, &TFrmMain::Info1Click);
  connect(Manual1, &QAction::triggered, this, &TFrmMain::Manual1Click);
}

// The menu texts are read from MAINMENU+1 onwards in the order of the array below, not the order
// of the menus. The tooltips come from MAINHINTS, and the material and result texts from MAINPANEL
// and MAINRESULTS.
void TFrmMain::SetLanguage() {
  const LanguageStore& l = context_.language;
  auto line = [&](int i) { return QString::fromStdString(l.GetLanguageString(i)); };
  const int menu = l.IndexOf("MAINMENU");
  QAction* entries[] = {File1, LoadImage1, SaveImage1, Settings1, Exit1, Device1, Calibrate1,
                        Help1, Info1,      Manual1,    Capture1,  Verify1, Connect1, Jobs1};
  // A language file of an older release has no line for Jobs1: its English text stays.
  const int jobsLine = menu + 14;
  const int hintsHeader = l.IndexOf("MAINHINTS");
  // With MAINMENU at 100, the Jobs line is 114. If MAINHINTS starts at 115, then 114 < 115 and all
  // 14 texts are set; if MAINHINTS is at 114, then 13 are set and Jobs1 keeps its English text.
  const int known = hintsHeader < 0 || jobsLine < hintsHeader ? 14 : 13;
  for (int i = 0; i < known; ++i) entries[i]->setText(line(menu + 1 + i));
  const int hints = l.IndexOf("MAINHINTS");
  QToolButton* buttons[] = {Refreshbtn, Capturebtn, Analyzebtn, Savebtn, Loadbtn, CreateReportbtn, VBtn, Hbtn, dbtn};
  // The nine tooltips come from MAINHINTS+1 to +9 in this order, which differs from the order of
  // the buttons on screen.
  for (int i = 0; i < 9; ++i) buttons[i]->setToolTip(line(hints + 1 + i));
  const int panel = l.IndexOf("MAINPANEL");
  JobIDLabel->setText(line(panel + 1));
  matButtons->button(0)->setText(line(panel + 2));
  matButtons->button(1)->setText(line(panel + 4));
  matButtons->button(2)->setText(line(panel + 3));
  // The new texts change the buttons' widths, so the row or column choice is made again.
  ArrangeMaterialItems();
  DepthGrp->setTitle(ResultsText(1, "Depth"));
  WidthGrp->setTitle(ResultsText(2, "Width"));
  OpenGroup->setTitle(ResultsText(3, "Opening angle"));
  VGrp->setTitle(ResultsText(4, "Flank angle"));
  RadiusGrp->setTitle(ResultsText(5, "Radius"));
  ShowSeriesCounter();
  const int history = l.IndexOf("HISTORYFRM");
  // An old language file without HISTORYFRM keeps the English entry text.
  History1->setText(history >= 0 ? line(history + 1) : QStringLiteral("&History..."));
  HistoryServerStatus->setText(SectionText(l, "HISTORYSERVER", 1, "history offline"));  // shown while the server is away
}

// Line k of MAINRESULTS, or the given English text when that section or line is missing.
QString TFrmMain::ResultsText(int k, const char* english) const {
  return SectionText(context_.language, "MAINRESULTS", k, english);
}

// With the fixed panel width of 246, the room is 246 - 6 - 6 - 4 - 4 - 4 = 222 pixels. The buttons
// go in one row when the sum of their widths plus two spacings of 4 fits in that room, and in one
// column otherwise.
void TFrmMain::ArrangeMaterialItems() {
  auto* grid = static_cast<QGridLayout*>(MatGrp->layout());
  // If the panel has no layout yet, its default margins of 6 are assumed.
  const QMargins panel = Panel1->layout() ? Panel1->layout()->contentsMargins() : QMargins(6, 6, 6, 6);
  const QMargins group = grid->contentsMargins();
  // The room inside the group box: the panel's width less the margins and the box's frame.
  const int room = Panel1->width() - panel.left() - panel.right() - group.left() - group.right() - 4;
  int needed = 2 * grid->horizontalSpacing();
  for (QAbstractButton* b : matButtons->buttons()) needed += b->sizeHint().width();
  const bool oneRow = needed <= room;
  for (int i = 0; i < 3; ++i) {
    QAbstractButton* b = matButtons->button(i);
    // Each button is removed and added again, so a change between row and column takes effect.
    grid->removeWidget(b);
    grid->addWidget(b, oneRow ? 0 : i, oneRow ? i : 0);
  }
}

void TFrmMain::SetStatus(int panel, const QString& text) { statusPanels[panel]->setText(text); }

// Ctrl+Alt+S shows the service panel and hides it again.
void TFrmMain::ToggleServicePanel() { GroupBox1->setVisible(!GroupBox1->isVisible()); }
