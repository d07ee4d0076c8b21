#pragma once

// The jobs window: the job catalogue of the home folder shown as a table,
// one job entered or changed in the fields below it, removed, and the whole
// catalogue saved in one write. Nothing is written before Save; a catalogue
// that cannot be read is named and left as it is.

#include <QDialog>

#include <vector>

#include "measure/job_catalogue.h"
#include "shell/job_entry.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
struct AppContext;

class TFrmJobs final : public QDialog {
  Q_OBJECT
public:
  explicit TFrmJobs(AppContext& context, QWidget* parent = nullptr);

  // Reads the catalogue afresh and shows it; the fields are emptied.
  void Open();
  void SetLanguage();

  // The job of the fields into the table (replacing the job of its ID);
  // a refused entry is named in EntryStatus and its field gets the focus.
  void PutbtnClick();
  void RemovebtnClick();
  void SavebtnClick();

  // The jobs as the table shows them, not yet saved.
  const std::vector<Job>& Jobs() const { return jobs_; }

  QTableWidget* JobTable;
  QGroupBox* EntryGrp;
  QLabel* IdLabel;
  QLineEdit* IdEdit;
  QLabel* NominalLabel;
  QLabel* TolLabel;
  QLabel* MinLabel;
  QLabel* MaxLabel;
  QLabel* DepthLabel;
  QLineEdit* DepthEdit;
  QLineEdit* DepthTolEdit;
  QLineEdit* DepthMinEdit;
  QLineEdit* DepthMaxEdit;
  QLabel* WidthLabel;
  QLineEdit* WidthEdit;
  QLineEdit* WidthTolEdit;
  QLineEdit* WidthMinEdit;
  QLineEdit* WidthMaxEdit;
  QLabel* AngleLabel;
  QLineEdit* AngleEdit;
  QLineEdit* AngleTolEdit;
  QLineEdit* AngleMinEdit;
  QLineEdit* AngleMaxEdit;
  QLabel* MaterialLabel;
  QComboBox* MaterialBox;
  QLabel* NoteLabel;
  QLineEdit* NoteEdit;
  // Why the last entry was refused, or why the catalogue cannot be edited.
  QLabel* EntryStatus;
  QPushButton* Putbtn;
  QPushButton* Removebtn;
  QPushButton* Savebtn;
  QPushButton* Cancelbtn;

signals:
  // The catalogue was written: the windows that offer its IDs read it again.
  void Saved();

protected:
  void showEvent(QShowEvent* event) override;

private:
  QString Text(int k) const;
  JobFields Fields() const;
  void ShowFields(const JobFields& fields);
  void ShowJobs();
  void RowSelected();
  QWidget* FieldWidget(JobField field) const;
  QString FieldName(JobField field) const;

  AppContext& context_;
  std::vector<Job> jobs_;
  bool readable_ = true;
};
