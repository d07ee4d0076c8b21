#pragma once

// The measurement history of the home folder: a table of the records the
// filters select (job, time range, gauge serial, verdict, purpose), the
// statistics of the selection, a chart per characteristic with the job's
// nominal, limits and the limits narrowed by the gauge's U, export as CSV
// and DFQ, and a record's tool image opened in the main window.
//
// The table reads its rows page by page as they are shown, so the window
// opens at once on a history of years.

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

#include "history/history.h"
#include "measure/job_catalogue.h"

class QChartView;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QTableWidget;
struct AppContext;
class HistoryTableModel;

class TFrmHistory : public QDialog {
  Q_OBJECT
public:
  TFrmHistory(AppContext& context, QWidget* parent);
  ~TFrmHistory() override;

  // Where "Open image" sends a record's tool image (the main window's Load).
  void SetOpenImage(std::function<void(const QString&)> open) { openImage_ = std::move(open); }
  // Texts in the program's language.
  void SetLanguage();
  // Reads the history again with the filters as they stand.
  void Refresh();
  // The filters as the controls show them.
  HistoryFilter Filter() const;

  void ExportCsvbtnClick();
  void ExportDfqbtnClick();
  void OpenRecordbtnClick();

  QLineEdit* JobFilterEdit;
  QLineEdit* SerialFilterEdit;
  QDateEdit* SinceEdit;
  QDateEdit* UntilEdit;
  QComboBox* VerdictFilterBox;
  QComboBox* PurposeFilterBox;
  QTableView* HistoryTable;
  QTableWidget* StatisticsTable;
  QTabWidget* ChartTabs;
  QChartView* DepthChart;
  QChartView* WidthChart;
  QChartView* RadiusChart;
  QChartView* OpeningChart;
  QPushButton* ExportCsvbtn;
  QPushButton* ExportDfqbtn;
  QPushButton* OpenRecordbtn;
  QLabel* HistoryMessage;

protected:
  void showEvent(QShowEvent* event) override;

private:
  QString Text(int k) const;
  // The job of the filter from the catalogue, when there is one.
  std::optional<Job> FilterJob() const;
  void ShowStatisticsAndCharts();
  void DrawChart(int tab);
  // The record of the selected row of the table.
  std::optional<HistoryRecord> SelectedRecord() const;

  AppContext& context_;
  std::shared_ptr<HistoryStore> db_;
  HistoryTableModel* model_;
  std::function<void(const QString&)> openImage_;
  // The values of the selection per characteristic, for statistics and charts.
  HistoryValues values_;
  bool chartDrawn_[4] = {};
  HistoryFilter applied_;  // the filter the table shows
  std::optional<Job> job_;
  std::optional<double> lastU_[2];
};
