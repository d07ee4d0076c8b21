/*
 * Edits the job catalogue through a table of jobs and one row of entry fields per characteristic.
 * Open loads the catalogue into jobs_. Add/replace and Remove change only that list and the table;
 * Save writes it with SaveCatalogue, emits Saved and closes, while Cancel drops the changes.
 * readable_ gates every change: after a failed read, or when only the offline copy could be
 * loaded, the entry group and buttons are disabled and the handlers return early. Entries travel
 * as text in JobFields and are parsed by JobFromFields, whose error names the JobField to focus.
 */
#include "app/jobs_dialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <array>
#include <iterator>

#include "app/language_text.h"
#include "measure/numbers.h"
#include "ui/app_context.h"
#include "ui/user_dialogs.h"

namespace {

// The texts of section JOBSDIALOG, English where the language file has none.
const char* const kEnglish[] = {"Jobs",        "JOB ID",       "Depth",        "Width",
                                "Opening angle", "Material",   "Note",         "Nominal",
                                "\u00b1 tolerance", "Lower limit", "Upper limit", "Add / replace",
                                "Remove",      "Save",         "Cancel",       "The entry was refused:",
                                "The job catalogue cannot be read and is left as it is:",
                                "The job catalogue was not saved:", "none", "Limits"};
// SetLanguage checks this count with a static_assert, so Text(20) always has an English fallback.
constexpr int kTextCount = static_cast<int>(std::size(kEnglish));

// The stored material names in the order of MaterialBox.
const char* const kMaterials[] = {"", "steel", "bevel", "pertinax"};

// Every numeric edit gets a fixed width so the grid columns line up.
QLineEdit* Edit(QWidget* parent, const char* name, int width) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  edit->setFixedWidth(width);
  return edit;
}

QLabel* Label(QWidget* parent, const char* name) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  return label;
}

QPushButton* Button(QWidget* parent, const char* name) {
  auto* button = new QPushButton(parent);
  button->setObjectName(name);
  return button;
}

// Gives an empty string when neither limit is set, and "-" for a missing side. For example, only a
// lower limit gives "<lower> .. -".
std::string Limits(const Tolerance& t, int decimals) {
  if (!t.Any()) return "";
  auto text = [&](const std::optional<double>& v) { return v ? FormatFixed(*v, decimals) : std::string("-"); };
  return text(t.lower) + " .. " + text(t.upper);
}

}  // namespace

TFrmJobs::TFrmJobs(AppContext& context, QWidget* parent) : QDialog(parent), context_(context) {
  setObjectName("FrmJobs");
  resize(860, 520);

  // Nine columns: JOB ID, then depth, width and angle each followed by its limits, then material
  // and note. They match the header labels in SetLanguage and the cells in ShowJobs.
  JobTable = new QTableWidget(0, 9, this);
  JobTable->setObjectName("JobTable");
  JobTable->setSelectionBehavior(QAbstractItemView::SelectRows);
  JobTable->setSelectionMode(QAbstractItemView::SingleSelection);
  JobTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
  JobTable->verticalHeader()->hide();
  JobTable->horizontalHeader()->setStretchLastSection(true);
  // Selecting a row copies that job into the entry fields.
  connect(JobTable, &QTableWidget::itemSelectionChanged, this, &TFrmJobs::RowSelected);

  EntryGrp = new QGroupBox(this);
  EntryGrp->setObjectName("EntryGrp");
  auto* grid = new QGridLayout(EntryGrp);
  IdLabel = Label(EntryGrp, "IdLabel");
  IdEdit = Edit(EntryGrp, "IdEdit", 220);
  grid->addWidget(IdLabel, 0, 0);
  grid->addWidget(IdEdit, 0, 1, 1, 2);
  NominalLabel = Label(EntryGrp, "NominalLabel");
  TolLabel = Label(EntryGrp, "TolLabel");
  MinLabel = Label(EntryGrp, "MinLabel");
  MaxLabel = Label(EntryGrp, "MaxLabel");
  grid->addWidget(NominalLabel, 1, 1);
  grid->addWidget(TolLabel, 1, 2);
  grid->addWidget(MinLabel, 1, 3);
  grid->addWidget(MaxLabel, 1, 4);
  // The lambda takes references to the member pointers so it can create the widgets and store them
  // in the members.
  auto row = [&](int r, QLabel*& label, const char* labelName, QLineEdit*& nominal, const char* nominalName,
                 QLineEdit*& tol, const char* tolName, QLineEdit*& min, const char* minName, QLineEdit*& max,
                 const char* maxName) {
    label = Label(EntryGrp, labelName);
    nominal = Edit(EntryGrp, nominalName, 90);
    tol = Edit(EntryGrp, tolName, 90);
    min = Edit(EntryGrp, minName, 90);
    max = Edit(EntryGrp, maxName, 90);
    grid->addWidget(label, r, 0);
    grid->addWidget(nominal, r, 1);
    grid->addWidget(tol, r, 2);
    grid->addWidget(min, r, 3);
    grid->addWidget(max, r, 4);
  };
  row(2, DepthLabel, "DepthLabel", DepthEdit, "DepthEdit", DepthTolEdit, "DepthTolEdit", DepthMinEdit, "DepthMinEdit",
      DepthMaxEdit, "DepthMaxEdit");
  row(3, WidthLabel, "WidthLabel", WidthEdit, "WidthEdit", WidthTolEdit, "WidthTolEdit", WidthMinEdit, "WidthMinEdit",
      WidthMaxEdit, "WidthMaxEdit");
  row(4, AngleLabel, "AngleLabel", AngleEdit, "AngleEdit", AngleTolEdit, "AngleTolEdit", AngleMinEdit, "AngleMinEdit",
      AngleMaxEdit, "AngleMaxEdit");
  MaterialLabel = Label(EntryGrp, "MaterialLabel");
  MaterialBox = new QComboBox(EntryGrp);
  MaterialBox->setObjectName("MaterialBox");
  // Item data is the stored material name. Index 0, with data "", means no material; the texts are
  // written by SetLanguage.
  for (int i = 0; i < 4; ++i) MaterialBox->addItem(QString(), QString::fromUtf8(kMaterials[i]));
  grid->addWidget(MaterialLabel, 5, 0);
  grid->addWidget(MaterialBox, 5, 1, 1, 2);
  NoteLabel = Label(EntryGrp, "NoteLabel");
  NoteEdit = new QLineEdit(EntryGrp);
  NoteEdit->setObjectName("NoteEdit");
  grid->addWidget(NoteLabel, 6, 0);
  grid->addWidget(NoteEdit, 6, 1, 1, 4);
  grid->setColumnStretch(5, 1);

  EntryStatus = Label(this, "EntryStatus");
  EntryStatus->setWordWrap(true);
  // Red text, used both for refused entries and for the read, save and offline notes.
  QPalette warning = EntryStatus->palette();
  warning.setColor(QPalette::WindowText, QColor(200, 0, 0));
  EntryStatus->setPalette(warning);

  Putbtn = Button(this, "Putbtn");
  Removebtn = Button(this, "Removebtn");
  Savebtn = Button(this, "Savebtn");
  Cancelbtn = Button(this, "Cancelbtn");
  connect(Putbtn, &QPushButton::clicked, this, &TFrmJobs::PutbtnClick);
  connect(Removebtn, &QPushButton::clicked, this, &TFrmJobs::RemovebtnClick);
  connect(Savebtn, &QPushButton::clicked, this, &TFrmJobs::SavebtnClick);
  // Cancel writes nothing; the next Open reloads jobs_ from the catalogue.
  connect(Cancelbtn, &QPushButton::clicked, this, &QDialog::reject);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Putbtn);
  buttons->addWidget(Removebtn);
  buttons->addStretch(1);
  buttons->addWidget(Savebtn);
  buttons->addWidget(Cancelbtn);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(JobTable, 1);
  layout->addWidget(EntryGrp);
  layout->addWidget(EntryStatus);
  layout->addLayout(buttons);
  // Called last because it sets texts on every widget created above.
  SetLanguage();
}

// k is 1-based into kEnglish, from 1 to 20.
QString TFrmJobs::Text(int k) const {
  return SectionText(context_.language, "JOBSDIALOG", k, kEnglish[k - 1]);
}

void TFrmJobs::SetLanguage() {
  static_assert(kTextCount == 20);
  setWindowTitle(Text(1));
  EntryGrp->setTitle(Text(1));
  IdLabel->setText(Text(2));
  DepthLabel->setText(Text(3) + " (mm)");
  WidthLabel->setText(Text(4) + " (mm)");
  AngleLabel->setText(Text(5) + QString::fromUtf8(" (\u00b0)"));
  MaterialLabel->setText(Text(6));
  NoteLabel->setText(Text(7));
  NominalLabel->setText(Text(8));
  TolLabel->setText(Text(9));
  MinLabel->setText(Text(10));
  MaxLabel->setText(Text(11));
  Putbtn->setText(Text(12));
  Removebtn->setText(Text(13));
  Savebtn->setText(Text(14));
  Cancelbtn->setText(Text(15));
  const LanguageStore& l = context_.language;
  const int panel = l.IndexOf("MAINPANEL");
  MaterialBox->setItemText(0, Text(19));
  // Offsets after the MAINPANEL heading for steel, bevel and pertinax, in the order of kMaterials'
  // items 1 to 3. The English names are used when the section is missing.
  const int offsets[] = {2, 4, 3};  // Steel, Steel Bevel, Pertinax
  static const char* const kItems[] = {"Steel", "Steel Bevel", "Pertinax"};
  for (int i = 0; i < 3; ++i) {
    MaterialBox->setItemText(i + 1, panel >= 0 ? QString::fromStdString(l.GetLanguageString(panel + offsets[i]))
                                               : QString::fromUtf8(kItems[i]));
  }
  // Text(20) is repeated as the header of all three limits columns.
  JobTable->setHorizontalHeaderLabels({Text(2), Text(3), Text(20), Text(4), Text(20), Text(5), Text(20), Text(6), Text(7)});
}

void TFrmJobs::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  SetLanguage();
}

// Reloads the catalogue on every open and discards any earlier unsaved edits.
void TFrmJobs::Open() {
  SetLanguage();
  jobs_.clear();
  // The shop's catalogue when a server is named; while it cannot be reached
  // the home folder's copy is shown, and not changed (docs/history.md).
  std::string offline;
  const FileStatus loaded = LoadCatalogue(context_.History(), jobs_, &offline);
  // readable_ is true only for a successful load that did not fall back to the offline copy. The
  // offline copy is shown but cannot be changed.
  readable_ = loaded.ok && offline.empty();
  EntryStatus->clear();
  if (loaded.ok && !offline.empty()) {
    EntryStatus->setText(
        SectionText(context_.language, "HISTORYSERVER", 3, "history offline: %1").arg(QString::fromStdString(offline)));
  } else if (!readable_) {
    // Shown, and the dialog cannot write over what it could not read.
    jobs_.clear();
    const QString text = Text(17) + " " + QString::fromStdString(loaded.message);
    EntryStatus->setText(text);
    context_.dialogs->Message(this, text, Text(1));
  }
  // Disabling the group box also disables every edit inside it.
  for (QWidget* w : std::initializer_list<QWidget*>{EntryGrp, Putbtn, Removebtn, Savebtn}) w->setEnabled(readable_);
  ShowFields(JobFields{});
  ShowJobs();
}

// Only the ID is trimmed; the numeric texts pass unchanged, so JobFromFields judges exactly what
// was typed. The material comes from the item data, not the shown text.
JobFields TFrmJobs::Fields() const {
  auto text = [](const QLineEdit* e) { return e->text().toStdString(); };
  JobFields f;
  f.id = IdEdit->text().trimmed().toStdString();
  f.depth = {text(DepthEdit), text(DepthTolEdit), text(DepthMinEdit), text(DepthMaxEdit)};
  f.width = {text(WidthEdit), text(WidthTolEdit), text(WidthMinEdit), text(WidthMaxEdit)};
  f.angle = {text(AngleEdit), text(AngleTolEdit), text(AngleMinEdit), text(AngleMaxEdit)};
  f.material = MaterialBox->currentData().toString().toStdString();
  f.note = NoteEdit->text().toStdString();
  return f;
}

void TFrmJobs::ShowFields(const JobFields& f) {
  auto set = [](QLineEdit* e, const std::string& text) { e->setText(QString::fromStdString(text)); };
  set(IdEdit, f.id);
  // Pairs each characteristic of JobFields with its four edits, in the order nominal, tolerance,
  // lower, upper.
  for (const auto& [fields, edits] :
       {std::pair{&f.depth, std::array{DepthEdit, DepthTolEdit, DepthMinEdit, DepthMaxEdit}},
        std::pair{&f.width, std::array{WidthEdit, WidthTolEdit, WidthMinEdit, WidthMaxEdit}},
        std::pair{&f.angle, std::array{AngleEdit, AngleTolEdit, AngleMinEdit, AngleMaxEdit}}}) {
    set(edits[0], fields->nominal);
    set(edits[1], fields->tolerance);
    set(edits[2], fields->lower);
    set(edits[3], fields->upper);
  }
  const int material = MaterialBox->findData(QString::fromStdString(f.material));
  // A material not in the box falls back to index 0, no material.
  MaterialBox->setCurrentIndex(material < 0 ? 0 : material);
  set(NoteEdit, f.note);
}

void TFrmJobs::ShowJobs() {
  // Blocks itemSelectionChanged while rows are rebuilt, so RowSelected does not overwrite the
  // entry fields.
  const QSignalBlocker quiet(JobTable);
  JobTable->setRowCount(static_cast<int>(jobs_.size()));
  for (int r = 0; r < JobTable->rowCount(); ++r) {
    const Job& job = jobs_[static_cast<std::size_t>(r)];
    // A job shows its material in the translated item text. An empty or unknown material gives
    // index 0 or -1 and a blank cell.
    const int material = MaterialBox->findData(QString::fromStdString(job.material));
    const QString cells[] = {QString::fromStdString(job.id),
                             QString::fromStdString(FormatFixed(job.depth, 3)),
                             QString::fromStdString(Limits(job.depthTolerance, 3)),
                             QString::fromStdString(FormatFixed(job.width, 3)),
                             QString::fromStdString(Limits(job.widthTolerance, 3)),
                             job.angle ? QString::fromStdString(FormatFixed(*job.angle, 1)) : QString(),
                             QString::fromStdString(Limits(job.angleTolerance, 1)),
                             material > 0 ? MaterialBox->itemText(material) : QString(),
                             QString::fromStdString(job.note)};
    for (int c = 0; c < 9; ++c) JobTable->setItem(r, c, new QTableWidgetItem(cells[c]));
  }
  JobTable->resizeColumnsToContents();
}

void TFrmJobs::RowSelected() {
  const int r = JobTable->currentRow();
  // Ignores the call when there is no current row or the row is out of range.
  if (r < 0 || r >= static_cast<int>(jobs_.size())) return;
  ShowFields(FieldsOfJob(jobs_[static_cast<std::size_t>(r)]));
  EntryStatus->clear();
}

// Limits errors focus the tolerance edit of that row. Anything unmatched falls back to the ID
// edit.
QWidget* TFrmJobs::FieldWidget(JobField field) const {
  switch (field) {
    case JobField::Id: return IdEdit;
    case JobField::Depth: return DepthEdit;
    case JobField::DepthLimits: return DepthTolEdit;
    case JobField::Width: return WidthEdit;
    case JobField::WidthLimits: return WidthTolEdit;
    case JobField::Angle: return AngleEdit;
    case JobField::AngleLimits: return AngleTolEdit;
    case JobField::Material: return MaterialBox;
    case JobField::Note: return NoteEdit;
  }
  return IdEdit;
}

// The field name used in refusal messages; limits fields add the "Limits" word.
QString TFrmJobs::FieldName(JobField field) const {
  switch (field) {
    case JobField::Id: return Text(2);
    case JobField::Depth: return Text(3);
    case JobField::DepthLimits: return Text(3) + ", " + Text(20);
    case JobField::Width: return Text(4);
    case JobField::WidthLimits: return Text(4) + ", " + Text(20);
    case JobField::Angle: return Text(5);
    case JobField::AngleLimits: return Text(5) + ", " + Text(20);
    case JobField::Material: return Text(6);
    case JobField::Note: return Text(7);
  }
  return Text(2);
}

// Parses the fields. A refusal is shown as "refused: field: message" and focuses the offending
// control. An accepted job goes to PutJob in the in-memory list only, and nothing is written until
// Save.
void TFrmJobs::PutbtnClick() {
  if (!readable_) return;
  const JobEntry entry = JobFromFields(Fields());
  if (!entry.status.ok) {
    EntryStatus->setText(Text(16) + " " + FieldName(entry.field) + ": " + QString::fromStdString(entry.status.message));
    FieldWidget(entry.field)->setFocus();
    return;
  }
  EntryStatus->clear();
  PutJob(jobs_, entry.job);
  ShowJobs();
}

void TFrmJobs::RemovebtnClick() {
  if (!readable_) return;
  const int r = JobTable->currentRow();
  // Removes the job of the current row, or the typed JOB ID when no row is current. When RemoveJob
  // reports nothing removed, the table and fields stay as they are.
  const std::string id = r >= 0 && r < static_cast<int>(jobs_.size()) ? jobs_[static_cast<std::size_t>(r)].id
                                                                       : IdEdit->text().trimmed().toStdString();
  if (!RemoveJob(jobs_, id)) return;
  ShowJobs();
  ShowFields(JobFields{});
}

void TFrmJobs::SavebtnClick() {
  if (!readable_) return;
  // Writes the whole in-memory list. On failure the dialog stays open with the error shown, so the
  // edits are not lost.
  const FileStatus saved = SaveCatalogue(context_.History(), "the jobs window", jobs_);
  if (!saved.ok) {
    const QString text = Text(18) + " " + QString::fromStdString(saved.message);
    EntryStatus->setText(text);
    context_.dialogs->Message(this, text, Text(1));
    return;
  }
  // Saved is emitted before accept, while the dialog is still open.
  emit Saved();
  accept();
}
