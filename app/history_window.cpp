/*
 * A dialog lists the history records chosen by its filter controls, with statistics and one chart
 * per characteristic. Refresh is the hub. It reopens the store, builds a HistoryFilter from the
 * controls, resets the paged table model with the count, loads every value of the selection for
 * the statistics, and reads the last record's U for the charts. The model shares the store through
 * a shared_ptr and fetches 256-row pages only when the view asks for a row. Charts are drawn
 * lazily: a refresh clears the drawn flags and draws only the visible tab, and the other tabs are
 * drawn when chosen. All texts come from section HISTORYFRM by a 1-based index into kEnglish.
 */
#include "app/history_window.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include <deque>
#include <map>

#include "app/language_text.h"
#include "history/history_export.h"
#include "history/history_statistics.h"
#include "measure/numbers.h"
#include "platform/atomic_file.h"
#include "ui/app_context.h"
#include "ui/user_dialogs.h"

namespace {

// The texts of section HISTORYFRM of the language file, English where it has none.
const char* const kEnglish[] = {
    "&History...", "Measurement history", "JOB ID:", "Serial:", "From:", "To:", "Verdict:", "Purpose:", "(all)",
    "Export CSV", "Export DFQ", "Open image", "Time", "Material", "depth", "width", "radius", "opening angle",
    "nominal", "limit", "limit with U", "%1 records", "A DFQ file holds one job: enter its JOB ID first.",
    "No tool image was kept for this record.", "The tool image of this record is no longer there:",
    "%1 records exported to", "measurement", "series", "calibration", "verification"};

// Stored purpose values, in the same order as texts 27 to 30 of kEnglish, which SetLanguage pairs
// with them by position.
const char* const kPurposes[] = {"measurement", "series", "calibration", "verification"};
// Stored verdict values, in the order of the three words after the JOBVERDICT section heading,
// which SetLanguage pairs with them by position.
const char* const kVerdicts[] = {"OK", "NOT OK", "NOT DECIDABLE"};

// Column order of the table model. It must match the header list in SetLanguage and the cases of
// data(); kColumnCount ends up as 12.
enum Column { kTime, kPurpose, kSerial, kJob, kMaterial, kDepth, kWidth, kRadius, kOpening, kVerdict, kDepthU, kWidthU,
              kColumnCount };

// Absent values give an empty cell rather than zero. Callers use 3 decimals for lengths, 1 for the
// opening angle and 2 for Cp/Cpk.
QString Number(const std::optional<double>& v, int decimals = 3) {
  return v ? QString::fromStdString(FormatFixed(*v, decimals)) : QString();
}

}  // namespace

// The rows of the selection, read from the database a page at a time as the
// table shows them; a few pages are kept.
class HistoryTableModel : public QAbstractTableModel {
public:
  using QAbstractTableModel::QAbstractTableModel;

  // Clears the page cache because cached pages belong to the old filter and store. The count is
  // forced to 0 when there is no store, so rowCount is 0 and At returns null. Doing this inside
  // begin/endResetModel makes the view drop its rows and selection.
  void Reset(std::shared_ptr<HistoryStore> db, HistoryFilter filter, long long count) {
    beginResetModel();
    db_ = std::move(db);
    filter_ = std::move(filter);
    count_ = db_ ? count : 0;
    pages_.clear();
    order_.clear();
    endResetModel();
  }
  void SetHeaders(QStringList headers) {
    headers_ = std::move(headers);
    // Tells the view that every horizontal header changed, so a language switch repaints the
    // header texts.
    if (count_ >= 0) headerDataChanged(Qt::Horizontal, 0, kColumnCount - 1);
  }
  // The words shown for the purposes recorded ("measurement", ...), in the window's language.
  void SetWords(std::map<std::string, QString> purposes, std::map<std::string, QString> verdicts) {
    // No change signal is sent here; cells pick up the new words the next time the view asks for
    // data.
    purposeWords_ = std::move(purposes);
    verdictWords_ = std::move(verdicts);
  }
  long long Count() const { return count_; }

  int rowCount(const QModelIndex& parent) const override {
    // Qt rows are int, so the count is clamped. For example, 3,000,000,000 records show as
    // 2,147,483,647 rows.
    return parent.isValid() ? 0 : static_cast<int>(std::min<long long>(count_, INT32_MAX));
  }
  int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : kColumnCount; }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (role != Qt::DisplayRole) return {};
    // Row numbers in the vertical header are 1-based.
    if (orientation == Qt::Vertical) return section + 1;
    return section < headers_.size() ? headers_[section] : QVariant();
  }

  // Every role goes through At first, so even an alignment query for an uncached row loads its
  // page.
  QVariant data(const QModelIndex& index, int role) const override {
    const HistoryRecord* r = At(index.row());
    if (!r) return {};
    if (role == Qt::TextAlignmentRole) {
      // Right-aligns the numeric columns: depth through opening angle, and the two U columns.
      return (index.column() >= kDepth && index.column() <= kOpening) || index.column() >= kDepthU
                 ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                 : QVariant();
    }
    if (role == Qt::ForegroundRole && index.column() == kVerdict && r->verdict) {
      // The colour is chosen from the stored English verdict, not the translated word. "OK" is
      // green, "NOT OK" is red, and any other value is orange.
      return *r->verdict == "OK" ? QColor(0, 130, 0) : *r->verdict == "NOT OK" ? QColor(200, 0, 0) : QColor(200, 120, 0);
    }
    if (role != Qt::DisplayRole) return {};
    switch (index.column()) {
      case kTime: return QString::fromStdString(r->time);
      case kPurpose: {
        // Falls back to the raw stored text for a purpose that has no translated word, so unknown
        // values still show.
        const auto word = purposeWords_.find(r->purpose);
        return word != purposeWords_.end() ? word->second : QString::fromStdString(r->purpose);
      }
      case kSerial: return QString::fromStdString(r->serial);
      case kJob: return QString::fromStdString(r->jobId);
      case kMaterial: return QString::fromStdString(r->material);
      case kDepth: return Number(r->depthMm);
      case kWidth: return Number(r->widthMm);
      case kRadius: return Number(r->radiusMm);
      case kOpening: return Number(r->openDeg, 1);
      case kVerdict: {
        if (!r->verdict) return QString();
        const auto word = verdictWords_.find(*r->verdict);
        return word != verdictWords_.end() ? word->second : QString::fromStdString(*r->verdict);
      }
      case kDepthU: return Number(r->depthU);
      case kWidthU: return Number(r->widthU);
    }
    return {};
  }

  // Finds the page by integer division. For example, row 600 is page 2 (600 / 256), at offset 600
  // - 512 = 88. A missing page is queried with offset page*256 and limit 256. The cache and its
  // load order are mutable because data() is const.
  const HistoryRecord* At(int row) const {
    if (!db_ || row < 0 || row >= count_) return nullptr;
    const long long page = row / kPage;
    auto found = pages_.find(page);
    if (found == pages_.end()) {
      std::vector<HistoryRecord> records;
      // A failed query caches nothing and returns null, so the next request for that row tries
      // again.
      if (!db_->Query(filter_, records, page * kPage, kPage).ok) return nullptr;
      // Eviction is by load order, not by use: a cache hit does not move a page in order_. At most
      // 16 pages (4096 records) are kept.
      if (order_.size() >= kPagesKept) {
        pages_.erase(order_.front());
        order_.pop_front();
      }
      found = pages_.emplace(page, std::move(records)).first;
      order_.push_back(page);
    }
    const std::size_t k = static_cast<std::size_t>(row - page * kPage);
    // A page shorter than expected, for example when records vanished after Count, yields null for
    // the rows past its end.
    return k < found->second.size() ? &found->second[k] : nullptr;
  }

private:
  static constexpr long long kPage = 256;
  static constexpr std::size_t kPagesKept = 16;
  std::shared_ptr<HistoryStore> db_;
  HistoryFilter filter_;
  long long count_ = 0;
  QStringList headers_;
  std::map<std::string, QString> purposeWords_, verdictWords_;
  mutable std::map<long long, std::vector<HistoryRecord>> pages_;
  mutable std::deque<long long> order_;
};

TFrmHistory::TFrmHistory(AppContext& context, QWidget* parent) : QDialog(parent), context_(context) {
  setObjectName("FrmHistory");
  resize(1100, 760);
  auto* outer = new QVBoxLayout(this);

  auto* filters = new QHBoxLayout;
  // Creates a named label in the filter row. SetLanguage finds these labels by object name, so the
  // names must match its table.
  auto label = [&](const char* name) {
    auto* l = new QLabel(this);
    l->setObjectName(name);
    filters->addWidget(l);
    return l;
  };
  label("JobFilterLabel");
  JobFilterEdit = new QLineEdit(this);
  JobFilterEdit->setObjectName("JobFilterEdit");
  JobFilterEdit->setMaxLength(40);
  filters->addWidget(JobFilterEdit);
  label("SerialFilterLabel");
  SerialFilterEdit = new QLineEdit(this);
  SerialFilterEdit->setObjectName("SerialFilterEdit");
  SerialFilterEdit->setMaximumWidth(90);
  filters->addWidget(SerialFilterEdit);
  // The minimum date acts as "no limit". It is displayed as "-" through the special value text,
  // and Filter compares against it.
  auto date = [&](const char* name) {
    auto* d = new QDateEdit(this);
    d->setObjectName(name);
    d->setCalendarPopup(true);
    d->setDisplayFormat("yyyy-MM-dd");
    d->setMinimumDate(QDate(2000, 1, 1));
    d->setSpecialValueText("-");  // the minimum: no limit
    // Each date edit starts at the minimum, so a new window applies no date limit.
    d->setDate(d->minimumDate());
    filters->addWidget(d);
    return d;
  };
  label("SinceLabel");
  SinceEdit = date("SinceEdit");
  label("UntilLabel");
  UntilEdit = date("UntilEdit");
  label("VerdictFilterLabel");
  VerdictFilterBox = new QComboBox(this);
  VerdictFilterBox->setObjectName("VerdictFilterBox");
  filters->addWidget(VerdictFilterBox);
  label("PurposeFilterLabel");
  PurposeFilterBox = new QComboBox(this);
  PurposeFilterBox->setObjectName("PurposeFilterBox");
  filters->addWidget(PurposeFilterBox);
  filters->addStretch();
  outer->addLayout(filters);

  HistoryTable = new QTableView(this);
  HistoryTable->setObjectName("HistoryTable");
  // The model is parented to the table, so it is deleted with it.
  model_ = new HistoryTableModel(HistoryTable);
  HistoryTable->setModel(model_);
  HistoryTable->setSelectionBehavior(QAbstractItemView::SelectRows);
  HistoryTable->setSelectionMode(QAbstractItemView::SingleSelection);
  HistoryTable->verticalHeader()->setDefaultSectionSize(20);
  HistoryTable->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  HistoryTable->horizontalHeader()->setStretchLastSection(true);
  // Widths from the widest texts, not from the rows (which are read only when shown).
  const QFontMetrics metrics(HistoryTable->font());
  // Widths come from sample texts because rows are loaded only on demand. The time sample has the
  // width of a full ISO timestamp with offset.
  HistoryTable->setColumnWidth(kTime, metrics.horizontalAdvance("2026-12-11T16:57:03+01:00") + 16);
  HistoryTable->setColumnWidth(kPurpose, std::max(metrics.horizontalAdvance("measurement"),
                                                  metrics.horizontalAdvance("verification")) + 24);
  HistoryTable->setColumnWidth(kVerdict, metrics.horizontalAdvance("NOT DECIDABLE") + 16);
  for (int c : {kSerial, kDepth, kWidth, kRadius, kOpening, kDepthU, kWidthU}) {
    HistoryTable->setColumnWidth(c, metrics.horizontalAdvance("0000.000 mm") + 16);
  }
  outer->addWidget(HistoryTable, 3);

  auto* lower = new QHBoxLayout;
  // Four rows (depth, width, radius, opening angle) by seven statistics, in the header order
  // below.
  StatisticsTable = new QTableWidget(4, 7, this);
  StatisticsTable->setObjectName("StatisticsTable");
  StatisticsTable->setHorizontalHeaderLabels({"n", QString::fromUtf8("x\u0304"), "s", "min", "max", "Cp", "Cpk"});
  StatisticsTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
  StatisticsTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  StatisticsTable->setMinimumWidth(420);
  lower->addWidget(StatisticsTable, 2);
  ChartTabs = new QTabWidget(this);
  ChartTabs->setObjectName("ChartTabs");
  // Fills the four chart members through pointers. Index i is also the tab index, the values_.of
  // index and the views index in DrawChart, so the order must stay the same in all of them.
  QChartView** charts[] = {&DepthChart, &WidthChart, &RadiusChart, &OpeningChart};
  const char* chartNames[] = {"DepthChart", "WidthChart", "RadiusChart", "OpeningChart"};
  for (int i = 0; i < 4; ++i) {
    *charts[i] = new QChartView(new QChart, ChartTabs);
    (*charts[i])->setObjectName(chartNames[i]);
    (*charts[i])->setRenderHint(QPainter::Antialiasing);
    // Tab texts stay empty here; SetLanguage writes them.
    ChartTabs->addTab(*charts[i], QString());
  }
  lower->addWidget(ChartTabs, 3);
  outer->addLayout(lower, 3);

  auto* buttons = new QHBoxLayout;
  HistoryMessage = new QLabel(this);
  HistoryMessage->setObjectName("HistoryMessage");
  HistoryMessage->setWordWrap(true);
  buttons->addWidget(HistoryMessage, 1);
  auto button = [&](const char* name) {
    auto* b = new QPushButton(this);
    b->setObjectName(name);
    b->setAutoDefault(false);
    buttons->addWidget(b);
    return b;
  };
  OpenRecordbtn = button("OpenRecordbtn");
  ExportCsvbtn = button("ExportCsvbtn");
  ExportDfqbtn = button("ExportDfqbtn");
  outer->addLayout(buttons);

  // Called before any signal is connected, so filling the combo boxes here cannot start a Refresh.
  SetLanguage();
  // An edit refreshes when its text has changed, not each time it loses the focus.
  auto refreshOnChange = [this] {
    // editingFinished also fires on a focus change without any edit. Comparing with applied_
    // avoids reopening the store when the text is what the table already shows.
    if (Filter().jobId != applied_.jobId || Filter().serial != applied_.serial) Refresh();
  };
  connect(JobFilterEdit, &QLineEdit::editingFinished, this, refreshOnChange);
  connect(SerialFilterEdit, &QLineEdit::editingFinished, this, refreshOnChange);
  // Dates and combo boxes refresh on each change.
  connect(SinceEdit, &QDateEdit::dateChanged, this, &TFrmHistory::Refresh);
  connect(UntilEdit, &QDateEdit::dateChanged, this, &TFrmHistory::Refresh);
  connect(VerdictFilterBox, &QComboBox::currentIndexChanged, this, &TFrmHistory::Refresh);
  connect(PurposeFilterBox, &QComboBox::currentIndexChanged, this, &TFrmHistory::Refresh);
  // Switching tabs draws that tab's chart if it has not been drawn since the last refresh.
  connect(ChartTabs, &QTabWidget::currentChanged, this, &TFrmHistory::DrawChart);
  connect(OpenRecordbtn, &QPushButton::clicked, this, &TFrmHistory::OpenRecordbtnClick);
  connect(HistoryTable, &QTableView::doubleClicked, this, &TFrmHistory::OpenRecordbtnClick);
  connect(ExportCsvbtn, &QPushButton::clicked, this, &TFrmHistory::ExportCsvbtnClick);
  connect(ExportDfqbtn, &QPushButton::clicked, this, &TFrmHistory::ExportDfqbtnClick);
}

// Removes every connection from any child to this window before the members go away.
TFrmHistory::~TFrmHistory() {
  // The edits say "editing finished" when they lose the focus while the
  // window is being taken apart; nobody is listening any more.
  for (QObject* child : findChildren<QObject*>()) QObject::disconnect(child, nullptr, this, nullptr);
}

// k is 1-based: Text(1) is kEnglish[0]. A k outside 1 to 30 would read past the array.
QString TFrmHistory::Text(int k) const {
  return SectionText(context_.language, "HISTORYFRM", k, kEnglish[k - 1]);
}

// Rebuilds both combo boxes under signal blockers and restores their indexes. The item order never
// changes, so the chosen filter survives a language switch without a Refresh.
void TFrmHistory::SetLanguage() {
  setWindowTitle(Text(2));
  const std::pair<const char*, int> labels[] = {{"JobFilterLabel", 3}, {"SerialFilterLabel", 4}, {"SinceLabel", 5},
                                                {"UntilLabel", 6},     {"VerdictFilterLabel", 7}, {"PurposeFilterLabel", 8}};
  for (const auto& [name, k] : labels) findChild<QLabel*>(name)->setText(Text(k));
  const QSignalBlocker blockVerdict(VerdictFilterBox), blockPurpose(PurposeFilterBox);
  // max(..., 0) covers the first call, when the boxes are still empty and currentIndex is -1.
  const int verdict = std::max(VerdictFilterBox->currentIndex(), 0), purpose = std::max(PurposeFilterBox->currentIndex(), 0);
  VerdictFilterBox->clear();
  VerdictFilterBox->addItem(Text(9));
  // The verdict words follow the JOBVERDICT heading at offsets 1 to 3. Without that section, the
  // stored English values are shown.
  const int verdictWords = context_.language.IndexOf("JOBVERDICT");
  std::map<std::string, QString> verdicts;
  for (int i = 0; i < 3; ++i) {
    const QString word = verdictWords >= 0
                             ? QString::fromStdString(context_.language.GetLanguageString(verdictWords + 1 + i))
                             : QString(kVerdicts[i]);
    // The item data holds the stored value, and Filter reads currentData, so the translation never
    // reaches the query.
    VerdictFilterBox->addItem(word, QString(kVerdicts[i]));
    verdicts[kVerdicts[i]] = word;
  }
  VerdictFilterBox->setCurrentIndex(verdict);
  PurposeFilterBox->clear();
  PurposeFilterBox->addItem(Text(9));
  std::map<std::string, QString> purposeWords;
  for (int i = 0; i < 4; ++i) {
    PurposeFilterBox->addItem(Text(27 + i), QString(kPurposes[i]));
    purposeWords[kPurposes[i]] = Text(27 + i);
  }
  model_->SetWords(std::move(purposeWords), std::move(verdicts));
  PurposeFilterBox->setCurrentIndex(purpose);
  ExportCsvbtn->setText(Text(10));
  ExportDfqbtn->setText(Text(11));
  OpenRecordbtn->setText(Text(12));
  // Header order follows the Column enum. Purpose, serial, JOB ID and verdict reuse the filter
  // labels with the colon removed; the U columns prefix "U " to the depth and width words.
  model_->SetHeaders({Text(13), Text(8).remove(':'), Text(4).remove(':'), Text(3).remove(':'), Text(14),
                      Text(15) + " mm", Text(16) + " mm", Text(17) + " mm", Text(18) + QString::fromUtf8(" \u00b0"),
                      Text(7).remove(':'), "U " + Text(15), "U " + Text(16)});
  // Texts 15 to 18 name depth, width, radius and opening angle, both for the chart tabs and for
  // the statistics rows.
  for (int i = 0; i < 4; ++i) {
    ChartTabs->setTabText(i, Text(15 + i));
    StatisticsTable->setVerticalHeaderItem(i, new QTableWidgetItem(Text(15 + i)));
  }
}

// Controls left at their neutral state add no condition. That means empty trimmed text, a date at
// the minimum, or index 0 "(all)" in a combo box. A date is passed as its yyyy-MM-dd text to
// DayStart for the start limit or DayEnd for the end limit.
HistoryFilter TFrmHistory::Filter() const {
  HistoryFilter filter;
  const std::string job = JobFilterEdit->text().trimmed().toStdString();
  if (!job.empty()) filter.jobId = job;
  const std::string serial = SerialFilterEdit->text().trimmed().toStdString();
  if (!serial.empty()) filter.serial = serial;
  if (SinceEdit->date() != SinceEdit->minimumDate()) {
    filter.since = DayStart(SinceEdit->date().toString(Qt::ISODate).toStdString());
  }
  if (UntilEdit->date() != UntilEdit->minimumDate()) {
    filter.until = DayEnd(UntilEdit->date().toString(Qt::ISODate).toStdString());
  }
  if (VerdictFilterBox->currentIndex() > 0) filter.verdict = VerdictFilterBox->currentData().toString().toStdString();
  if (PurposeFilterBox->currentIndex() > 0) filter.purpose = PurposeFilterBox->currentData().toString().toStdString();
  return filter;
}

// Reads the catalogue again on each call and accepts the offline copy. An empty JOB ID, a failed
// load or an unknown ID gives nullopt, and then the statistics and charts carry no tolerances.
std::optional<Job> TFrmHistory::FilterJob() const {
  const std::string id = JobFilterEdit->text().trimmed().toStdString();
  if (id.empty()) return std::nullopt;
  std::vector<Job> jobs;
  std::string offline;  // the copy of the shop's catalogue serves as well here
  if (!LoadCatalogue(context_.History(), jobs, &offline).ok) return std::nullopt;
  if (const Job* job = FindJob(jobs, id)) return *job;
  return std::nullopt;
}

// Each show applies the current language and reads the history again.
void TFrmHistory::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  SetLanguage();
  Refresh();
}

void TFrmHistory::Refresh() {
  // Opened anew each time: another program may have created or replaced it.
  // With a shop's server its history, else (and while it cannot be reached) the home folder's file.
  std::unique_ptr<HistoryStore> opened;
  std::string offline;
  const FileStatus status = OpenHistory(context_.History(), opened, false, &offline);
  // db_ drops the previous store here; the model keeps its own reference to it until Reset just
  // below.
  db_ = std::move(opened);
  const HistoryFilter filter = Filter();
  // applied_ is recorded whether or not the count succeeds, so refreshOnChange compares against
  // the last filter that was requested.
  applied_ = filter;
  long long count = 0;
  FileStatus counted = status;
  // When the open failed, db_ is null and the open's own status (with its message) is what gets
  // shown.
  if (db_) counted = db_->Count(filter, count);
  // After a failed count the store is dropped, so the table is empty and both exports return
  // without writing.
  if (!counted.ok) db_.reset();
  model_->Reset(db_, filter, count);
  // The message is "N records" or the error text. When offline is set, it is wrapped in the
  // HISTORYSERVER offline text and the offline reason becomes the tooltip.
  HistoryMessage->setText(counted.ok ? Text(22).arg(count) : QString::fromStdString(counted.message));
  if (!offline.empty()) {
    HistoryMessage->setText(
        SectionText(context_.language, "HISTORYSERVER", 3, "history offline: %1").arg(HistoryMessage->text()));
    HistoryMessage->setToolTip(QString::fromStdString(offline));
  } else {
    HistoryMessage->setToolTip({});
  }
  job_ = FilterJob();
  // Values and U are cleared first, so a failed store leaves empty statistics and no U lines.
  values_ = {};
  lastU_[0] = lastU_[1] = std::nullopt;
  if (db_) {
    db_->Values(filter, values_);
    // The gauge's U of the newest record that has one, for the chart.
    if (count > 0) {
      std::vector<HistoryRecord> last;
      db_->Query(filter, last, count - 1, 1);
      if (!last.empty()) {
        lastU_[0] = last.front().depthU;
        lastU_[1] = last.front().widthU;
      }
    }
  }
  // A DFQ export needs a JOB ID filter, and the tooltip says so while the button is disabled.
  ExportDfqbtn->setEnabled(filter.jobId.has_value());
  ExportDfqbtn->setToolTip(filter.jobId ? QString() : Text(23));
  ShowStatisticsAndCharts();
  // Scrolling to the end loads only the last pages, not the whole history.
  HistoryTable->scrollToBottom();
}

// Radius (index 2) never gets tolerances. The others use the job's tolerances, or an empty
// Tolerance when no job was found. Opening angles use 2 decimals, the others 4. The standard
// deviation needs n > 1, and Cp/Cpk are blank when Summarise gives none.
void TFrmHistory::ShowStatisticsAndCharts() {
  const Tolerance none;
  const Tolerance* tolerances[] = {job_ ? &job_->depthTolerance : &none, job_ ? &job_->widthTolerance : &none, &none,
                                   job_ ? &job_->angleTolerance : &none};
  for (int i = 0; i < 4; ++i) {
    const SelectionStatistics s = Summarise(values_.of[i], *tolerances[i]);
    const int decimals = i == 3 ? 2 : 4;
    const QString cells[] = {QString::number(s.n),
                             s.n ? QString::fromStdString(FormatFixed(s.mean, decimals)) : QString(),
                             s.n > 1 ? QString::fromStdString(FormatFixed(s.stddev, decimals)) : QString(),
                             s.n ? QString::fromStdString(FormatFixed(s.min, decimals)) : QString(),
                             s.n ? QString::fromStdString(FormatFixed(s.max, decimals)) : QString(),
                             Number(s.cp, 2),
                             Number(s.cpk, 2)};
    for (int c = 0; c < 7; ++c) {
      auto* item = new QTableWidgetItem(cells[c]);
      item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      StatisticsTable->setItem(i, c, item);
    }
  }
  // Marks every chart stale and draws only the visible one; the others are redrawn when their tab
  // is chosen.
  for (bool& drawn : chartDrawn_) drawn = false;
  DrawChart(ChartTabs->currentIndex());
}

// Builds a new chart from the points ChartPoints gives for a limit of 2000. Records whose time
// does not parse as ISO are skipped. The y range covers the data and every reference line.
void TFrmHistory::DrawChart(int tab) {
  if (tab < 0 || tab >= 4 || chartDrawn_[tab]) return;
  chartDrawn_[tab] = true;
  QChartView* views[] = {DepthChart, WidthChart, RadiusChart, OpeningChart};
  auto* chart = new QChart;
  chart->legend()->setAlignment(Qt::AlignBottom);
  const std::vector<HistoryValue> points = ChartPoints(values_.of[tab], 2000);
  auto* series = new QLineSeries(chart);
  series->setName(Text(15 + tab));
  QList<QPointF> xy;
  xy.reserve(static_cast<qsizetype>(points.size()));
  for (const HistoryValue& v : points) {
    const QDateTime t = QDateTime::fromString(QString::fromStdString(v.time), Qt::ISODate);
    if (t.isValid()) xy.append(QPointF(static_cast<qreal>(t.toMSecsSinceEpoch()), v.value));
  }
  series->replace(xy);
  chart->addSeries(series);
  auto* x = new QDateTimeAxis(chart);
  x->setFormat("yyyy-MM-dd");
  auto* y = new QValueAxis(chart);
  chart->addAxis(x, Qt::AlignBottom);
  chart->addAxis(y, Qt::AlignLeft);
  series->attachAxis(x);
  series->attachAxis(y);
  // With no points the range stays 0 to 1, and line() draws nothing.
  double low = 0, high = 1;
  if (!xy.isEmpty()) {
    low = high = xy.front().y();
    for (const QPointF& p : xy) {
      low = std::min(low, p.y());
      high = std::max(high, p.y());
    }
  }
  // The job's nominal and limits, and the limits narrowed by U (OK only inside them).
  auto line = [&](double value, const QString& name, QColor colour, Qt::PenStyle style) {
    if (xy.isEmpty()) return;
    auto* s = new QLineSeries(chart);
    s->setName(name);
    s->append(xy.front().x(), value);
    s->append(xy.back().x(), value);
    s->setPen(QPen(colour, 1.5, style));
    chart->addSeries(s);
    s->attachAxis(x);
    s->attachAxis(y);
    low = std::min(low, value);
    high = std::max(high, value);
  };
  if (job_ && tab != 2) {
    const Tolerance& t = tab == 0 ? job_->depthTolerance : tab == 1 ? job_->widthTolerance : job_->angleTolerance;
    const std::optional<double> nominal =
        tab == 0 ? std::optional(job_->depth) : tab == 1 ? std::optional(job_->width) : job_->angle;
    if (nominal) line(*nominal, Text(19), QColor(0, 140, 0), Qt::SolidLine);
    // U exists only for depth and width; the opening angle gets no narrowed limits.
    const std::optional<double> u = tab < 2 ? lastU_[tab] : std::nullopt;
    const double uValue = u.value_or(0);
    bool first = true;
    // The lower limit moves up by U and the upper limit moves down. For example, limits 2.00/2.10
    // with U 0.01 give dashed lines at 2.01/2.09. Only the first limit present carries legend
    // names, and unnamed markers are hidden below, so each kind appears once in the legend.
    for (const auto& [limit, inward] : {std::pair{t.lower, 1.0}, std::pair{t.upper, -1.0}}) {
      if (!limit) continue;
      line(*limit, first ? Text(20) : QString(), QColor(200, 0, 0), Qt::SolidLine);
      if (u) line(*limit + inward * uValue, first ? Text(21) : QString(), QColor(230, 150, 0), Qt::DashLine);
      first = false;
    }
  }
  // The margin is 8% of the span, for example 1.90 to 2.10 gives 0.016, so the range is 1.884 to
  // 2.116. A flat range uses 0.01 instead.
  const double margin = high > low ? (high - low) * 0.08 : 0.01;
  y->setRange(low - margin, high + margin);
  if (!xy.isEmpty()) {
    x->setRange(QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(xy.front().x())),
                QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(xy.back().x()) + 1000));
  }
  for (QLegendMarker* marker : chart->legend()->markers()) {
    if (marker->label().isEmpty()) marker->setVisible(false);
  }
  // The view gives up the old chart when a new one is set, so it is deleted here, after the
  // switch.
  QChart* old = views[tab]->chart();
  views[tab]->setChart(chart);
  delete old;
}

// Uses the selected row, or the current index when nothing is selected. Row -1 makes At return
// null. The record is copied out because its page may later be evicted from the cache.
std::optional<HistoryRecord> TFrmHistory::SelectedRecord() const {
  const QModelIndexList rows = HistoryTable->selectionModel()->selectedRows();
  const int row = rows.isEmpty() ? HistoryTable->currentIndex().row() : rows.front().row();
  if (const HistoryRecord* r = model_->At(row)) return *r;
  return std::nullopt;
}

void TFrmHistory::OpenRecordbtnClick() {
  const std::optional<HistoryRecord> r = SelectedRecord();
  if (!r) return;
  if (r->image.empty()) {
    context_.dialogs->Message(this, Text(24));
    return;
  }
  // The image path is relative to the home folder. The error_code overload means a failed check
  // reports "not a file" instead of throwing.
  const std::filesystem::path file = context_.HomeDir / r->image;
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) {
    context_.dialogs->Message(this, Text(25) + " " + QString::fromStdString(QuotedPath(file)));
    return;
  }
  // Nothing happens when no opener has been set.
  if (openImage_) openImage_(QString::fromStdString(file.string()));
}

// Queries the whole selection directly rather than through the page cache, using Filter() as the
// controls stand now. That can differ from applied_ if an edit has not finished yet. The file is
// written atomically.
void TFrmHistory::ExportCsvbtnClick() {
  if (!db_) return;
  const QString file = context_.dialogs->SaveFileName(this, ExportCsvbtn->text(),
                                                      QString::fromStdString(context_.HomeDir.string()),
                                                      "CSV (*.csv)", "csv");
  if (file.isEmpty()) return;
  std::vector<HistoryRecord> records;
  FileStatus status = db_->Query(Filter(), records);
  if (status.ok) status = WriteFileAtomically(file.toStdString(), HistoryCsv(records));
  HistoryMessage->setText(status.ok ? Text(26).arg(records.size()) + " " + file : QString::fromStdString(status.message));
  if (!status.ok) context_.dialogs->Message(this, QString::fromStdString(status.message));
}

// Both a store and a JOB ID filter are required. A job missing from the catalogue is passed as
// nullptr, so the export goes ahead without its nominal values.
void TFrmHistory::ExportDfqbtnClick() {
  const HistoryFilter filter = Filter();
  if (!db_ || !filter.jobId) {
    context_.dialogs->Message(this, Text(23));
    return;
  }
  const QString file = context_.dialogs->SaveFileName(this, ExportDfqbtn->text(),
                                                      QString::fromStdString(context_.HomeDir.string()),
                                                      "Q-DAS DFQ (*.dfq)", "dfq");
  if (file.isEmpty()) return;
  std::vector<HistoryRecord> records;
  FileStatus status = db_->Query(filter, records);
  const std::optional<Job> job = FilterJob();
  if (status.ok) {
    status = WriteFileAtomically(file.toStdString(), HistoryDfq(*filter.jobId, job ? &*job : nullptr, records));
  }
  HistoryMessage->setText(status.ok ? Text(26).arg(records.size()) + " " + file : QString::fromStdString(status.message));
  if (!status.ok) context_.dialogs->Message(this, QString::fromStdString(status.message));
}
