#include "app/history_window.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>

#include <gtest/gtest.h>

#include <sstream>

#include "app/main_window.h"
#include "history/history.h"
#include "imaging/tool_image.h"
#include "measure/job_catalogue.h"
#include "platform/atomic_file.h"
#include "tests/app/program_fixture.h"

namespace {

// Twelve measurements of job K7 (depth 0.500 + i µm, every fourth NOT OK)
// and three of another job, over three days; the last K7 record keeps its
// tool image, one other names an image that is gone.
void PrepareHistory(const std::filesystem::path& home) {
  Job k7;
  k7.id = "K7";
  k7.depth = 0.5;
  k7.width = 1.4;
  k7.depthTolerance = {0.48, 0.52};
  k7.widthTolerance = {1.37, 1.43};
  k7.note = "matrix 7";
  ASSERT_TRUE(SaveJobs(home, "test", {k7}).ok);
  std::unique_ptr<HistoryDb> db;
  ASSERT_TRUE(HistoryDb::Open(home, db).ok);
  for (int i = 0; i < 15; ++i) {
    HistoryRecord r;
    char time[40];
    std::snprintf(time, sizeof time, "2026-12-%02dT10:%02d:00+01:00", 9 + i / 5, i);
    r.time = time;
    r.serial = "00042";
    r.jobId = i < 12 ? "K7" : "OTHER";
    r.material = "Steel";
    r.depthMm = 0.5 + i * 0.001;
    r.widthMm = 1.4;
    r.depthText = FormatFixed(*r.depthMm, 3);
    r.units = "mm";
    if (i < 12) {
      r.verdict = r.depthVerdict = i % 4 == 3 ? "NOT OK" : "OK";
      r.widthVerdict = "OK";
      r.depthU = 0.019;
      r.widthU = 0.011;
    }
    if (i == 11) r.image = "History/kept.CRY";
    if (i == 10) r.image = "History/gone.CRY";
    ASSERT_TRUE(db->Record(r).ok);
  }
  std::filesystem::create_directories(home / "History");
  Bitmap image(320, 200);
  ASSERT_TRUE(SaveBmpAsPNG(image, home / "History/kept.CRY").ok);
}

int RowOf(const TFrmHistory& window, const QString& time) {
  QAbstractItemModel* model = window.HistoryTable->model();
  for (int row = 0; row < model->rowCount(); ++row) {
    if (model->index(row, 0).data().toString() == time) return row;
  }
  return -1;
}

TEST(HistoryWindow, TableFiltersStatisticsChartsExportAndOpen) {
  ProgramFixture f(PrepareHistory);
  f.Start();
  TFrmMain& main = f.program->Main();
  main.FormActivate();
  main.findChild<QAction*>("History1")->trigger();
  TFrmHistory& window = f.program->History();
  ASSERT_TRUE(window.isVisible());
  QAbstractItemModel* table = window.HistoryTable->model();
  EXPECT_EQ(table->rowCount(), 15);
  EXPECT_EQ(window.HistoryMessage->text(), "15 records");
  EXPECT_EQ(table->index(0, 5).data().toString(), "0.500");  // depth, oldest first

  // Filters: each alone and together.
  const struct {
    const char* job;
    const char* since;
    int verdict;  // index of the box: 0 all, 1 OK, 2 NOT OK, 3 NOT DECIDABLE
    int rows;
  } filters[] = {{"k7", "", 0, 12}, {"K7", "", 2, 3}, {"", "2026-12-11", 0, 5}, {"K7", "2026-12-10", 1, 5},
                 {"none", "", 0, 0}, {"", "", 0, 15}};
  for (const auto& c : filters) {
    SCOPED_TRACE(std::string(c.job) + " " + c.since + " " + std::to_string(c.verdict));
    window.JobFilterEdit->setText(c.job);
    window.SinceEdit->setDate(*c.since ? QDate::fromString(c.since, Qt::ISODate) : window.SinceEdit->minimumDate());
    window.VerdictFilterBox->setCurrentIndex(c.verdict);
    window.Refresh();
    EXPECT_EQ(table->rowCount(), c.rows);
    EXPECT_EQ(window.ExportDfqbtn->isEnabled(), *c.job != 0);
  }

  // The statistics of job K7 against its limits: depths 0.500 .. 0.511.
  window.JobFilterEdit->setText("K7");
  window.Refresh();
  double sum = 0, squares = 0;
  for (int i = 0; i < 12; ++i) sum += 0.5 + i * 0.001;
  const double mean = sum / 12;
  for (int i = 0; i < 12; ++i) squares += (0.5 + i * 0.001 - mean) * (0.5 + i * 0.001 - mean);
  const double s = std::sqrt(squares / 11);
  auto cell = [&](int row, int column) { return window.StatisticsTable->item(row, column)->text().toStdString(); };
  EXPECT_EQ(cell(0, 0), "12");
  EXPECT_EQ(cell(0, 1), FormatFixed(mean, 4));
  EXPECT_EQ(cell(0, 2), FormatFixed(s, 4));
  EXPECT_EQ(cell(0, 4), "0.5110");
  EXPECT_EQ(cell(0, 5), FormatFixed(0.04 / (6 * s), 2));                           // Cp
  EXPECT_EQ(cell(0, 6), FormatFixed(std::min(0.52 - mean, mean - 0.48) / (3 * s), 2));  // Cpk
  EXPECT_EQ(cell(2, 0), "0");  // no radius measured

  // The depth chart: the values, the nominal, both limits and both limits narrowed by U.
  const QList<QAbstractSeries*> series = window.DepthChart->chart()->series();
  ASSERT_EQ(series.size(), 6);
  EXPECT_EQ(static_cast<QLineSeries*>(series[0])->count(), 12);
  std::vector<double> levels;
  for (int i = 1; i < 6; ++i) levels.push_back(static_cast<QLineSeries*>(series[i])->at(0).y());
  const std::vector<double> expected{0.5, 0.48, 0.48 + 0.019, 0.52, 0.52 - 0.019};
  ASSERT_EQ(levels.size(), expected.size());
  for (std::size_t i = 0; i < levels.size(); ++i) EXPECT_NEAR(levels[i], expected[i], 1e-12) << i;

  // Export of the selection: CSV with a header row, DFQ of the job.
  const std::filesystem::path csv = f.home / "k7.csv", dfq = f.home / "k7.dfq";
  f.user.fileNames = {QString::fromStdString(csv.string()), QString::fromStdString(dfq.string())};
  window.ExportCsvbtn->click();
  window.ExportDfqbtn->click();
  const std::string csvText = ReadBytes(csv);
  EXPECT_EQ(std::count(csvText.begin(), csvText.end(), '\n'), 13);
  EXPECT_EQ(csvText.find("OTHER"), std::string::npos);
  const std::string dfqText = ReadBytes(dfq);
  EXPECT_NE(dfqText.find("K1001 K7"), std::string::npos) << dfqText.substr(0, 200);
  EXPECT_NE(dfqText.find("K1002 matrix 7"), std::string::npos);
  EXPECT_TRUE(window.HistoryMessage->text().startsWith("12 records exported to")) << window.HistoryMessage->text().toStdString();

  // Opening a record's tool image loads it into the main window; a gone one is named.
  window.HistoryTable->selectRow(RowOf(window, "2026-12-11T10:11:00+01:00"));
  window.OpenRecordbtn->click();
  EXPECT_EQ(main.Images().iBild.Width(), 320);
  EXPECT_EQ(main.Images().iBild.Height(), 200);
  window.HistoryTable->selectRow(RowOf(window, "2026-12-11T10:10:00+01:00"));
  window.OpenRecordbtn->click();
  ASSERT_FALSE(f.user.messages.empty());
  EXPECT_TRUE(f.user.messages.back().contains("gone.CRY")) << f.user.messages.back().toStdString();
}

// A home folder without a history, and one whose history is damaged: the
// window says so and offers nothing to export.
TEST(HistoryWindow, MissingAndDamagedHistoryAreNamed) {
  for (const bool damaged : {false, true}) {
    ProgramFixture f([damaged](const std::filesystem::path& home) {
      if (damaged) WriteBytes(home / "VELDRAQXHISTORY.sqlite", "damaged");
    });
    f.Start();
    TFrmHistory& window = f.program->History();
    window.show();
    EXPECT_EQ(window.HistoryTable->model()->rowCount(), 0);
    EXPECT_TRUE(window.HistoryMessage->text().contains(damaged ? "it is damaged" : "is missing"))
        << window.HistoryMessage->text().toStdString();
    f.user.fileNames = {QString::fromStdString((f.home / "x.csv").string())};
    window.ExportCsvbtn->click();
    EXPECT_FALSE(std::filesystem::exists(f.home / "x.csv"));
    if (damaged) EXPECT_EQ(ReadBytes(f.home / "VELDRAQXHISTORY.sqlite"), "damaged");
  }
}

// With a shop's server that cannot be reached the window reads the gauge's
// own file and says "history offline", the reason in the tool tip.
TEST(HistoryWindow, SharedHistoryAwayShowsTheGaugesFile) {
  ProgramFixture f([](const std::filesystem::path& home) {
    PrepareHistory(home);
    std::string ini = ReadBytes(home / "VELDRAQX.INI");
    ini.insert(ini.find("[VELDRAQX]\n") + 11, "HISTORYDB=postgresql://vqx@127.0.0.1:1/shop\n");
    WriteBytes(home / "VELDRAQX.INI", ini);
  });
  f.Start();
  TFrmHistory& window = f.program->History();
  window.show();
  EXPECT_EQ(window.HistoryTable->model()->rowCount(), 15);
  EXPECT_TRUE(window.HistoryMessage->text().startsWith("history offline: ")) << window.HistoryMessage->text().toStdString();
  EXPECT_TRUE(window.HistoryMessage->toolTip().contains("Connection refused"))
      << window.HistoryMessage->toolTip().toStdString();
}

}  // namespace
