// The page "Verify" of the calibration window: the linearity grid and chart
// and the buttons of the linearisation table.

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLegend>
#include <QLineSeries>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QValueAxis>
#include <QVBoxLayout>

#include "calibration/calibration_window.h"
#include "ui/app_context.h"
#include "ui/user_dialogs.h"

namespace {

// An axis with a fixed range and a grid line every `step`; labels stand at
// every `labelEvery`-th grid line so they stay readable.
QValueAxis* FixedAxis(double from, double to, double step, int labelEvery, const char* format) {
  auto* axis = new QValueAxis;
  axis->setRange(from, to);
  axis->setTickType(QValueAxis::TicksDynamic);
  axis->setTickAnchor(from);
  // Labels sit on the major ticks, so the labelled interval is step times labelEvery: the left
  // axis (step 0.05, labelEvery 2) gets a label every 0.1, starting at -0.3.
  axis->setTickInterval(step * labelEvery);
  // Minor ticks fill in the remaining grid lines between labels: labelEvery 2 gives one unlabelled
  // line at each 0.05, and labelEvery 1 gives none.
  axis->setMinorTickCount(labelEvery - 1);
  axis->setLabelFormat(format);
  QFont font = axis->labelsFont();
  font.setPointSize(8);
  axis->setLabelsFont(font);
  return axis;
}

// autoDefault is off so a focused button does not become the dialog's default button and get
// pressed by Enter; the object name lets the button be looked up by name.
QPushButton* PageButton(const char* name, const QString& caption, const QString& hint, QWidget* parent) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(name);
  button->setToolTip(hint);
  button->setAutoDefault(false);
  button->setMinimumHeight(32);
  return button;
}

}  // namespace

// Creates the page's widgets and stores them in the members that ShowChart and the click handlers
// use, so ShowChart needs this to have run first: it dereferences ReferenceAxis, DepthAxis,
// Series2 and Series4Bars.
QWidget* TCalibFrm::BuildLinearityPage() {
  auto* page = new QWidget(this);
  page->setObjectName("Verify");

  VeryGrid = new QTableWidget(6, 2, page);
  VeryGrid->setObjectName("VeryGrid");
  VeryGrid->horizontalHeader()->hide();
  VeryGrid->verticalHeader()->hide();
  VeryGrid->setColumnWidth(0, 80);
  VeryGrid->setColumnWidth(1, 80);
  // Width is two 80-pixel columns plus 4, and height is six rows plus 4; with headers hidden and
  // both scroll bars off, the whole 6 x 2 grid shows at once.
  VeryGrid->setFixedSize(164, 6 * VeryGrid->rowHeight(0) + 4);
  VeryGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  VeryGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

  ClearGraphbtn = PageButton("ClearGraphbtn", "Clear", "Empty the chart and the grid", page);
  SaveVerybtn = PageButton("SaveVerybtn", "Save", "Write the measured depths into the linearity file", page);
  VRefreshbtn = PageButton("VRefreshbtn", "Refresh", "Restart the live picture", page);
  auto* table = new QGroupBox("Linearisation table", page);
  ClearLUTBtn = PageButton("ClearLUTBtn", "LUT", "Delete the table from the calibration files", table);
  ClearLUTBtn->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
  SaveLUTbtn = PageButton("SaveLUTbtn", "LUT", "Build the table from the grid and save it", table);
  SaveLUTbtn->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
  LoadLUTbtn = PageButton("LoadLUTbtn", "LUT", "Load the table from the calibration file in use", table);
  LoadLUTbtn->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
  auto* tableButtons = new QHBoxLayout(table);
  tableButtons->addWidget(ClearLUTBtn);
  tableButtons->addWidget(SaveLUTbtn);
  tableButtons->addWidget(LoadLUTbtn);

  auto* chart = new QChart;
  chart->setObjectName("Chart1");
  chart->legend()->setAlignment(Qt::AlignBottom);
  QValueAxis* bottom = FixedAxis(0, 0.8, 0.1, 1, "%.1f");
  QValueAxis* left = FixedAxis(-0.3, 0.8, 0.05, 2, "%.2f");
  // The bottom and left axes are kept so ShowChart can stretch their maximum to the chart's end;
  // the top axis stays at 0..4.
  ReferenceAxis = bottom;
  DepthAxis = left;
  QValueAxis* top = FixedAxis(0, 4, 1, 1, "%d");
  // Hidden because it only serves as the bars' horizontal axis; with its range 0..4, bar indices 0
  // to 4 fall inside the plot.
  top->setVisible(false);
  chart->addAxis(bottom, Qt::AlignBottom);
  chart->addAxis(left, Qt::AlignLeft);
  chart->addAxis(top, Qt::AlignTop);

  // The red line of the channel points, plotted against the reference (bottom) and depth (left)
  // axes.
  Series2 = new QLineSeries;
  Series2->setName("CHANNEL");
  Series2->setColor(Qt::red);
  Series2->setPointsVisible(true);
  chart->addSeries(Series2);
  Series2->attachAxis(bottom);
  Series2->attachAxis(left);

  // Bars stand at their index on the top axis: index 0 stays empty, so the
  // bar of capture n stands at n.
  auto* series4 = new QBarSeries;
  series4->setName("CHANNEL DIFF");
  series4->setBarWidth(0.5);
  Series4Bars = new QBarSet("CHANNEL DIFF");
  Series4Bars->setColor(Qt::red);
  series4->append(Series4Bars);
  chart->addSeries(series4);
  series4->attachAxis(top);
  series4->attachAxis(left);

  // The view takes over the chart, so the chart is deleted with the view and the page.
  Chart1 = new QChartView(chart, page);
  Chart1->setObjectName("Chart1");
  Chart1->setRenderHint(QPainter::Antialiasing);

  auto* buttons = new QVBoxLayout;
  buttons->addWidget(ClearGraphbtn);
  buttons->addWidget(SaveVerybtn);
  buttons->addWidget(VRefreshbtn);
  buttons->addStretch(1);
  auto* topRow = new QHBoxLayout;
  topRow->addWidget(VeryGrid, 0, Qt::AlignTop);
  topRow->addLayout(buttons);
  topRow->addWidget(table, 1, Qt::AlignTop);
  auto* layout = new QVBoxLayout(page);
  layout->addLayout(topRow);
  layout->addWidget(Chart1, 1);

  // Each lambda is connected with this as context, so the connection ends when the window is
  // destroyed.
  connect(ClearGraphbtn, &QPushButton::clicked, this, [this] { ClearGraphbtnClick(); });
  connect(SaveVerybtn, &QPushButton::clicked, this, [this] { SaveVerybtnClick(); });
  connect(VRefreshbtn, &QPushButton::clicked, this, [this] { VRefreshbtnClick(); });
  connect(ClearLUTBtn, &QPushButton::clicked, this, [this] { ClearLUTBtnClick(); });
  connect(SaveLUTbtn, &QPushButton::clicked, this, [this] { SaveLUTbtnClick(); });
  connect(LoadLUTbtn, &QPushButton::clicked, this, [this] { LoadLUTbtnClick(); });
  return page;
}

// Redraws everything from the station's chart data: the axis maxima follow ChartEnd, the line gets
// all channel points, and the bars are rebuilt from scratch on each call.
void TCalibFrm::ShowChart() {
  // Every reference of the grid lies on the chart.
  const double end = station_->ChartEnd();
  ReferenceAxis->setMax(end);
  DepthAxis->setMax(end);
  const LinearityChart& chart = station_->Chart();
  QList<QPointF> points;
  for (const TRealPoint& p : chart.channel) points.append(QPointF(p.x, p.y));
  Series2->replace(points);
  // All bars are removed first so repeated calls do not pile up; with no difference values the
  // chart is left without bars rather than with a lone zero bar.
  Series4Bars->remove(0, Series4Bars->count());
  if (chart.channelDiff.empty()) return;
  // The leading 0 occupies index 0 so the first difference lands at 1; three differences give bars
  // at 0, 1, 2 and 3, the first of them zero.
  Series4Bars->append(0);
  for (const TRealPoint& p : chart.channelDiff) Series4Bars->append(p.y);
}

// Each handler below runs the station's command of the same name inside Act.
void TCalibFrm::ClearGraphbtnClick() {
  Act([this] { station_->ClearGraphbtnClick(); });
}

void TCalibFrm::VRefreshbtnClick() {
  Act([this] { station_->VRefreshbtnClick(); });
}

void TCalibFrm::SaveVerybtnClick() {
  FileStatus status;
  // The status is captured by reference, so it can be checked once Act has returned.
  Act([&] { status = station_->SaveVerybtnClick(); });
  // An operator must know when the linearity file was not written.
  if (!status.ok) context_.dialogs->Message(this, QString::fromStdString(status.message));
}

void TCalibFrm::ClearLUTBtnClick() {
  Act([this] { station_->ClearLUTBtnClick(); });
}

void TCalibFrm::SaveLUTbtnClick() {
  Act([this] { station_->SaveLUTbtnClick(); });
}

void TCalibFrm::LoadLUTbtnClick() {
  Act([this] { station_->LoadLUTbtnClick(); });
}
