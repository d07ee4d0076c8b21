// The main window never shows or reports a number that does not belong to
// its picture or its unit: stored results follow the unit into the report,
// the measure button takes a new scan (or keeps the result and says why),
// file types, version, series records and the Japanese texts as they are.

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

#include <cstdio>
#include <fstream>

#include <gtest/gtest.h>

#include "app/about_dialog.h"
#include "app/main_window.h"
#include "app/settings_dialog.h"
#include "capture/simulated_gauge.h"
#include "platform/atomic_file.h"
#include "platform/version_info.h"
#include "tests/app/program_fixture.h"
#include "tests/report/poppler_tools.h"
#include "ui/image_view.h"

namespace {

QString Q(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

std::string Read(const std::filesystem::path& path) {
  std::string bytes;
  ReadWholeFile(path, bytes);
  return bytes;
}

// A program with one simulated measurement on screen, its reports not opened.
class ShownResult : public MeasuredProgram {
protected:
  void SetUp() override {
    MeasuredProgram::SetUp();
    f.program->openReports = false;
  }
  // A deeper channel under the simulated gauge: the next scan reads another depth.
  void DeeperChannel() {
    SimulatedSample sample;
    sample.depthMm = 0.8;
    f.program->Gauge()->SetSample(sample);
  }
};

TEST_F(ShownResult, StoredResultIsReportedInTheUnitChosenAfterwards) {
  const std::string depthMm = main().DepthResult->text().toStdString();
  const std::string widthMm = main().WidthResult->text().toStdString();
  main().VBtn->click();
  // Settings: Inch.
  TFrmSettings& settings = f.program->Settings();
  f.user.beforeModal = [&](QDialog*) { settings.findChild<QRadioButton*>("Screenrulinggrp_1")->click(); };
  main().Settings1->trigger();
  f.user.beforeModal = nullptr;
  ASSERT_EQ(main().mmLabel1->text(), "Inch");
  const std::string depthInch = main().DepthResult->text().toStdString();
  const std::string widthInch = main().WidthResult->text().toStdString();
  ASSERT_EQ(depthInch.size(), depthMm.size() + 1) << depthInch;  // one decimal more in inch
  EXPECT_EQ(main().Snapshot(kSnapshotV).Depth, depthInch);
  EXPECT_EQ(main().Snapshot(kSnapshotV).Width, widthInch);

  main().CreateReportbtn->click();
  ASSERT_TRUE(f.user.messages.empty()) << f.user.messages[0].toStdString();
  const std::string text = PdfText(f.program->lastReport);
  ASSERT_NE(text.find("Vertical"), std::string::npos) << text;
  EXPECT_NE(text.find(depthInch), std::string::npos) << text;
  EXPECT_NE(text.find(widthInch), std::string::npos) << text;
  EXPECT_EQ(text.find(depthMm), std::string::npos) << text;
  EXPECT_EQ(text.find(widthMm), std::string::npos) << text;
  EXPECT_NE(text.find("Inch"), std::string::npos) << text;
}

TEST_F(ShownResult, MeasureAfterAMeasurementTakesANewScan) {
  const QString first = main().DepthResult->text();
  DeeperChannel();
  main().Capturebtn->click();
  ASSERT_TRUE(PumpUntil([&] { return main().ResultShown(); })) << "no new scan";
  EXPECT_NE(main().DepthResult->text(), first);
  EXPECT_NE(main().DepthResult->text(), "0.000");
  EXPECT_EQ(main().ScanProgress->value(), 100);
  EXPECT_TRUE(f.user.messages.empty());
}

TEST_F(ShownResult, MeasureAfterLoadingAnImageTakesANewScan) {
  main().SaveImageFile(Q(f.home / "kept.CRY"));
  f.user.fileNames = {Q(f.home / "kept.CRY")};
  main().Loadbtn->click();
  ASSERT_EQ(main().statusPanels[5]->text(), Q(f.home / "kept.CRY"));
  const Bitmap loaded = main().Images().iBild;
  DeeperChannel();
  main().Capturebtn->click();
  ASSERT_TRUE(PumpUntil([&] { return main().ResultShown(); })) << "no new scan";
  EXPECT_NE(main().DepthResult->text(), "0.000");
  EXPECT_FALSE(main().Images().iBild == loaded);
}

TEST_F(ShownResult, MeasureWithoutACameraKeepsTheResultAndSaysWhy) {
  // A loaded image stops the live picture; the gauge is unplugged meanwhile
  // and the loaded image analysed.
  main().SaveImageFile(Q(f.home / "kept.CRY"));
  f.user.fileNames = {Q(f.home / "kept.CRY")};
  main().Loadbtn->click();
  ASSERT_TRUE(PumpUntil([&] { return f.program->Camera().VideoStatus == 0; }));
  f.program->Gauge()->Unplug();
  main().Analyzebtn->click();
  const QString depth = main().DepthResult->text();
  const QString width = main().WidthResult->text();
  ASSERT_NE(depth, "0.000");
  main().Capturebtn->click();
  ASSERT_EQ(f.user.messages.size(), 1u);
  EXPECT_TRUE(f.user.messages[0].startsWith("No video device found!")) << f.user.messages[0].toStdString();
  EXPECT_EQ(main().DepthResult->text(), depth);
  EXPECT_EQ(main().WidthResult->text(), width);
  EXPECT_TRUE(main().ResultShown());
}

TEST_F(ShownResult, ReportAndSnapshotOnlyOfAResultThatBelongsToItsPicture) {
  main().SaveImageFile(Q(f.home / "kept.CRY"));
  f.user.fileNames = {Q(f.home / "kept.CRY")};
  main().Loadbtn->click();
  ASSERT_EQ(main().DepthResult->text(), "0.000");
  main().CreateReportbtn->click();
  ASSERT_EQ(f.user.messages.size(), 1u);
  EXPECT_TRUE(f.user.messages[0].startsWith("No result is shown")) << f.user.messages[0].toStdString();
  EXPECT_TRUE(f.program->lastReport.empty());
  main().VBtn->click();
  EXPECT_FALSE(main().VBtn->isChecked());
  EXPECT_EQ(f.user.messages.size(), 2u);
  EXPECT_TRUE(main().Snapshot(kSnapshotV).Depth.empty());
  // Analysed, the loaded picture has its result and its report.
  main().Analyzebtn->click();
  main().CreateReportbtn->click();
  EXPECT_EQ(f.user.messages.size(), 2u);
  ASSERT_FALSE(f.program->lastReport.empty());
  EXPECT_NE(PdfText(f.program->lastReport).find(main().DepthResult->text().toStdString()), std::string::npos);
}

TEST_F(ShownResult, LoadedImageShowsItsChannelInTheMiddle) {
  main().SaveImageFile(Q(f.home / "kept.CRY"));
  main().show();
  ASSERT_TRUE(PumpUntil([&] { return main().ScrollBox1->width() > 500; }));
  main().Refreshbtn->click();  // the live picture, scrolled to the top left
  ASSERT_TRUE(PumpUntil([&] { return main().ScrollBox1->horizontalScrollBar()->value() == 0; }));
  const int channel = f.program->Context().state.MyChannel.spunkt;
  f.user.fileNames = {Q(f.home / "kept.CRY")};
  main().Loadbtn->click();
  ASSERT_EQ(main().AnalysisImg->size(), QSize(1280, 1024));
  const int left = main().ScrollBox1->horizontalScrollBar()->value();
  const int shown = main().ScrollBox1->viewport()->width();
  EXPECT_GT(channel - left, shown / 4) << left;
  EXPECT_LT(channel - left, shown * 3 / 4) << left;
}

TEST_F(ShownResult, SeriesRecordThatCannotBeWrittenIsCountedAndSaid) {
  const std::filesystem::path record = f.home / "series.txt";
  f.user.fileNames = {Q(record)};
  main().StartbtnClick();
  main().STOPbtnClick();  // measurements by hand are still recorded
  ASSERT_EQ(f.program->Context().CALAktive, 3);
  // A folder where the record file was: nothing can be appended.
  std::filesystem::remove(record);
  std::filesystem::create_directory(record);
  for (int n = 1; n <= 2; ++n) {
    main().Capturebtn->click();
    ASSERT_TRUE(PumpUntil([&] { return main().seriesNotWritten == n; })) << n;
    EXPECT_TRUE(main().CE_CounterLabel->text().contains(QStringLiteral("%1 not written").arg(n)))
        << main().CE_CounterLabel->text().toStdString();
    EXPECT_TRUE(main().T1Semaphore);
  }
  EXPECT_EQ(main().CECounter, 0);
  // Said once for the same reason, naming the file.
  ASSERT_EQ(f.user.messages.size(), 1u);
  EXPECT_TRUE(f.user.messages[0].startsWith("Invalid File!\n")) << f.user.messages[0].toStdString();
  EXPECT_TRUE(f.user.messages[0].contains("series.txt"));
  EXPECT_EQ(f.user.captions[0], "File Access Problem!");
}

// The tool image dialogs name the file type; in Qt's save dialog a name
// typed without extension under the JPEG type is saved as a JPEG.
TEST_F(ShownResult, FileDialogsNameTheImageTypeAndTheJpegTypeGivesItsExtension) {
  main().Loadbtn->click();
  main().Savebtn->click();
  ASSERT_EQ(f.user.filters.size(), 2u);
  EXPECT_TRUE(f.user.filters[0].startsWith("VELDRA QX Image File (")) << f.user.filters[0].toStdString();
  EXPECT_TRUE(f.user.filters[1].startsWith("VELDRA QX Image File (*.CRY);;JPEG Image File (*.jpg)"))
      << f.user.filters[1].toStdString();

  f.user.realSaveDialog = true;
  bool driven = false;
  QTimer driver;
  QObject::connect(&driver, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* dialog = qobject_cast<QFileDialog*>(w);
      if (!dialog || !dialog->isVisible() || driven) continue;
      driven = true;
      // The user steps the file type down to JPEG and types a bare name.
      auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
      ASSERT_NE(types, nullptr);
      QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
      QCoreApplication::sendEvent(types, &down);
      ASSERT_EQ(types->currentText(), "JPEG Image File (*.jpg)");
      auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
      ASSERT_NE(name, nullptr);
      name->setText("picture");
      QMetaObject::invokeMethod(dialog, "accept");  // the Save button
    }
  });
  driver.start(20);
  main().Savebtn->click();
  driver.stop();
  ASSERT_TRUE(driven);
  const std::string jpeg = Read(f.home / "Images/picture.jpg");
  ASSERT_GT(jpeg.size(), 1000u);
  EXPECT_EQ(static_cast<unsigned char>(jpeg[0]), 0xFF);
  EXPECT_EQ(static_cast<unsigned char>(jpeg[1]), 0xD8);
  EXPECT_FALSE(std::filesystem::exists(f.home / "Images/picture.CRY"));
}

TEST(AboutBox, ShowsTheProgramVersion) {
  ProgramFixture f;
  f.Start();
  f.program->Main().FormActivate();
  f.program->Main().Info1->trigger();
  TAboutFrm& about = f.program->About();
  about.FormActivate();
  const std::string version = GetVersionInfos(VQX_PROGRAM);
  ASSERT_NE(version, "?");
  EXPECT_EQ(about.VersionLabel->text().toStdString(), "VELDRA QX v" + version);
  EXPECT_TRUE(f.program->Main().windowTitle().contains(QString::fromStdString(version)));
}

// In Japanese (and in every language) the material items read differently
// and whole, and the result captions are the language's.
TEST(MainWindowLanguage, MaterialItemsWholeAndResultCaptionsTranslated) {
  for (const char* language : {"Japanese", "German", "English"}) {
    ProgramFixture f([&](const std::filesystem::path& home) {
      std::string ini = Read(home / "VELDRAQX.INI");
      const std::size_t at = ini.find("Language=English");
      ini.replace(at, 16, std::string("Language=") + language);
      std::ofstream(home / "VELDRAQX.INI", std::ios::binary) << ini;
    });
    f.Start();
    TFrmMain& main = f.program->Main();
    main.FormActivate();
    main.show();
    ASSERT_TRUE(PumpUntil([&] { return main.MatGrp->width() > 0 && main.isVisible(); }));
    QCoreApplication::processEvents();
    SCOPED_TRACE(language);
    QStringList texts;
    for (QAbstractButton* b : main.matButtons->buttons()) {
      texts << b->text();
      EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
      EXPECT_TRUE(main.MatGrp->rect().contains(b->geometry())) << b->text().toStdString();
    }
    texts.removeDuplicates();
    EXPECT_EQ(texts.size(), 3);
    if (std::string(language) == "Japanese") {
      EXPECT_EQ(main.DepthGrp->title(), QString::fromUtf8("深さ"));
      EXPECT_EQ(main.WidthGrp->title(), QString::fromUtf8("幅"));
      EXPECT_EQ(main.OpenGroup->title(), QString::fromUtf8("開き角"));
    } else if (std::string(language) == "German") {
      EXPECT_EQ(main.DepthGrp->title(), "Tiefe");
    } else {
      EXPECT_EQ(main.DepthGrp->title(), "Depth");
    }
  }
}

}  // namespace
