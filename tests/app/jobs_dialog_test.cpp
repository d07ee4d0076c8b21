// The jobs window driven as an operator would: entries refused with their
// field named, a job added and saved into the catalogue and offered by
// JobIDEdit, nothing written on Cancel, and an unreadable catalogue left alone.
#include <QAction>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStringListModel>
#include <QTableWidget>

#include <fstream>

#include <gtest/gtest.h>

#include "app/jobs_dialog.h"
#include "app/main_window.h"
#include "measure/job_catalogue.h"
#include "platform/atomic_file.h"
#include "tests/app/program_fixture.h"

namespace {

std::string Read(const std::filesystem::path& path) {
  std::string bytes;
  ReadWholeFile(path, bytes);
  return bytes;
}

Job Wide() {
  Job job;
  job.id = "WIDE";
  job.depth = 1;
  job.width = 2;
  job.depthTolerance = {0.06, 3.9};
  job.widthTolerance = {0.25, 7.9};
  return job;
}

void Enter(TFrmJobs& jobs, const char* id, const char* depth, const char* depthTol, const char* width,
           const char* widthMin, const char* widthMax) {
  jobs.IdEdit->setText(id);
  jobs.DepthEdit->setText(depth);
  jobs.DepthTolEdit->setText(depthTol);
  jobs.WidthEdit->setText(width);
  jobs.WidthMinEdit->setText(widthMin);
  jobs.WidthMaxEdit->setText(widthMax);
}

// Runs the jobs window from the File menu with `drive` acting in it.
void WithJobsWindow(ProgramFixture& f, const std::function<void(TFrmJobs&)>& drive) {
  f.user.beforeModal = [&](QDialog* dialog) {
    auto* jobs = qobject_cast<TFrmJobs*>(dialog);
    ASSERT_NE(jobs, nullptr);
    drive(*jobs);
  };
  f.program->Main().Jobs1->trigger();
  f.user.beforeModal = nullptr;
}

QStringList OfferedIds(TFrmMain& main) {
  return qobject_cast<QStringListModel*>(main.JobIDEdit->completer()->model())->stringList();
}

TEST(JobsWindow, AddSaveOfferAndRefusedEntriesWriteNothing) {
  ProgramFixture f([](const std::filesystem::path& home) { ASSERT_TRUE(SaveJobs(home, "test", {Wide()}).ok); });
  f.Start();
  TFrmMain& main = f.program->Main();
  main.FormActivate();
  EXPECT_TRUE(main.File1->menu()->actions().contains(main.Jobs1));
  const std::filesystem::path file = JobFile(f.home.Path());
  const std::string before = Read(file);

  // A refused value names its field; a good entry shows in the table; Cancel writes nothing.
  WithJobsWindow(f, [&](TFrmJobs& jobs) {
    ASSERT_EQ(jobs.JobTable->rowCount(), 1);
    EXPECT_EQ(jobs.JobTable->item(0, 0)->text(), "WIDE");
    Enter(jobs, "NEW-1", "5", "0.02", "1.2", "1.15", "1.3");
    jobs.Putbtn->click();
    EXPECT_TRUE(jobs.EntryStatus->text().contains("Depth: ")) << jobs.EntryStatus->text().toStdString();
    EXPECT_TRUE(jobs.EntryStatus->text().contains("outside 0.05 .. 4 mm")) << jobs.EntryStatus->text().toStdString();
    EXPECT_EQ(jobs.JobTable->rowCount(), 1);
    jobs.DepthEdit->setText("0.4");
    jobs.WidthTolEdit->setText("0.05");
    jobs.Putbtn->click();
    EXPECT_TRUE(jobs.EntryStatus->text().contains("Width, Limits: ")) << jobs.EntryStatus->text().toStdString();
    EXPECT_TRUE(jobs.EntryStatus->text().contains("exclude each other"));
    jobs.WidthTolEdit->clear();
    jobs.Putbtn->click();
    EXPECT_EQ(jobs.EntryStatus->text(), "");
    EXPECT_EQ(jobs.JobTable->rowCount(), 2);
    jobs.Cancelbtn->click();
  });
  EXPECT_EQ(Read(file), before);
  EXPECT_FALSE(OfferedIds(main).contains("NEW-1"));

  // Opened again it shows the file; the job added and saved is in the file and offered.
  WithJobsWindow(f, [&](TFrmJobs& jobs) {
    ASSERT_EQ(jobs.JobTable->rowCount(), 1);
    Enter(jobs, "NEW-1", "0,4", "0.02", "1.2", "1.15", "1.3");
    jobs.Putbtn->click();
    ASSERT_EQ(jobs.EntryStatus->text(), "");
    jobs.Savebtn->click();
  });
  std::vector<Job> saved;
  ASSERT_TRUE(LoadJobs(file, saved).ok);
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_EQ(saved[0].id, "WIDE");
  const Job& added = saved[1];
  EXPECT_EQ(added.id, "NEW-1");
  EXPECT_DOUBLE_EQ(added.depth, 0.4);
  EXPECT_DOUBLE_EQ(*added.depthTolerance.lower, 0.38);
  EXPECT_DOUBLE_EQ(*added.depthTolerance.upper, 0.42);
  EXPECT_DOUBLE_EQ(*added.widthTolerance.lower, 1.15);
  EXPECT_DOUBLE_EQ(*added.widthTolerance.upper, 1.3);
  EXPECT_TRUE(OfferedIds(main).contains("NEW-1")) << OfferedIds(main).join(",").toStdString();

  // A job chosen in the table comes back into the fields; removed and saved, it is gone.
  WithJobsWindow(f, [&](TFrmJobs& jobs) {
    jobs.JobTable->selectRow(1);
    EXPECT_EQ(jobs.IdEdit->text(), "NEW-1");
    EXPECT_EQ(jobs.DepthTolEdit->text(), "0.02");
    EXPECT_EQ(jobs.WidthMinEdit->text(), "1.15");
    jobs.Removebtn->click();
    EXPECT_EQ(jobs.JobTable->rowCount(), 1);
    jobs.Savebtn->click();
  });
  ASSERT_TRUE(LoadJobs(file, saved).ok);
  EXPECT_EQ(saved.size(), 1u);
  EXPECT_FALSE(OfferedIds(main).contains("NEW-1"));
}

TEST(JobsWindow, UnreadableCatalogueIsNamedAndNeverOverwritten) {
  const std::string damaged = "[JOB A]\r\nDEPTH=deep\r\nWIDTH=1\r\n";
  ProgramFixture f([&](const std::filesystem::path& home) { std::ofstream(home / "VELDRAQXJOBS.INI") << damaged; });
  f.Start();
  TFrmMain& main = f.program->Main();
  main.FormActivate();
  f.user.messages.clear();
  WithJobsWindow(f, [&](TFrmJobs& jobs) {
    EXPECT_FALSE(jobs.Savebtn->isEnabled());
    EXPECT_FALSE(jobs.Putbtn->isEnabled());
    jobs.SavebtnClick();
  });
  ASSERT_EQ(f.user.messages.size(), 1u);
  const std::string message = f.user.messages[0].toStdString();
  EXPECT_NE(message.find("VELDRAQXJOBS.INI"), std::string::npos) << message;
  EXPECT_NE(message.find("DEPTH"), std::string::npos) << message;
  EXPECT_EQ(Read(f.home / "VELDRAQXJOBS.INI"), damaged);
}

// With a shop's server that cannot be reached the window shows the home
// folder's copy of the shop's catalogue and does not change it: an edit made
// offline would overwrite another gauge's.
TEST(JobsWindow, SharedCatalogueAwayShowsTheCopyAndChangesNothing) {
  const std::string copy = "[JOB K7]\r\nDEPTH=0.8000\r\nWIDTH=3.0000\r\n";
  ProgramFixture f([&](const std::filesystem::path& home) {
    std::ofstream(home / "VELDRAQXJOBS.INI") << copy;
    std::string ini = Read(home / "VELDRAQX.INI");
    ini.insert(ini.find("[VELDRAQX]\n") + 11, "HISTORYDB=postgresql://vqx@127.0.0.1:1/shop\n");
    std::ofstream(home / "VELDRAQX.INI", std::ios::binary) << ini;
  });
  f.Start();
  f.program->Main().FormActivate();
  WithJobsWindow(f, [&](TFrmJobs& jobs) {
    ASSERT_EQ(jobs.JobTable->rowCount(), 1);
    EXPECT_EQ(jobs.JobTable->item(0, 0)->text(), "K7");
    EXPECT_TRUE(jobs.EntryStatus->text().startsWith("history offline: ")) << jobs.EntryStatus->text().toStdString();
    EXPECT_TRUE(jobs.EntryStatus->text().contains("Connection refused")) << jobs.EntryStatus->text().toStdString();
    EXPECT_FALSE(jobs.Savebtn->isEnabled());
    EXPECT_FALSE(jobs.Putbtn->isEnabled());
    jobs.SavebtnClick();
  });
  EXPECT_EQ(Read(f.home / "VELDRAQXJOBS.INI"), copy);
}

// The window and its menu entry speak the program's language.
TEST(JobsWindow, CaptionAndLabelsInTheProgramsLanguage) {
  ProgramFixture f;
  f.Start();
  TFrmMain& main = f.program->Main();
  main.FormActivate();
  const struct {
    const char* language;
    const char* caption;
    const char* entry;
    const char* save;
  } cases[] = {{"English", "Jobs", "Jobs...", "Save"},
               {"German", "Aufträge", "Aufträge...", "Speichern"},
               {"Japanese", "ジョブ", "ジョブ...", "保存"}};
  for (const auto& c : cases) {
    ASSERT_TRUE(f.program->Context().LoadLanguage(c.language));
    main.SetLanguage();
    TFrmJobs& jobs = f.program->Jobs();
    jobs.SetLanguage();
    EXPECT_EQ(jobs.windowTitle(), QString::fromUtf8(c.caption));
    EXPECT_EQ(main.Jobs1->text(), QString::fromUtf8(c.entry));
    EXPECT_EQ(jobs.Savebtn->text(), QString::fromUtf8(c.save));
  }
}

}  // namespace
