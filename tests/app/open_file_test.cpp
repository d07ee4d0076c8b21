// A tool image given on the command line (a double click in the file manager)
// is loaded and shown once the program has started, as Load does.

#include <QLabel>
#include <QToolButton>

#include <gtest/gtest.h>

#include "app/main_window.h"
#include "imaging/tool_image.h"
#include "tests/app/program_fixture.h"

namespace {

QString Q(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

// A tool image of a simulated measurement, saved by a program of its own.
std::filesystem::path MeasuredToolImage(const std::filesystem::path& file) {
  ProgramFixture maker;
  maker.Start();
  TFrmMain& main = maker.program->Main();
  main.FormActivate();
  main.Refreshbtn->click();
  EXPECT_TRUE(PumpUntil([&] { return maker.program->Camera().VideoStatus == 2; }));
  main.Capturebtn->click();
  EXPECT_TRUE(PumpUntil([&] { return main.DepthResult->text() != "0.000"; }));
  main.SaveImageFile(Q(file));
  return file;
}

ProgramOptions OptionsFor(const ProgramFixture& f, const std::filesystem::path& file) {
  ProgramOptions options;
  options.home = f.home.Path();
  options.programFile = VQX_PROGRAM;
  options.simulate = true;
  options.simulatedRealTime = false;
  options.cameraFolder = (f.home.Path() / "no-cameras").string();
  options.openFile = file;
  return options;
}

TEST(OpenFileAtStart, TheToolImageIsShownAfterTheStartUpSequence) {
  TempFolder elsewhere;
  const std::filesystem::path file = MeasuredToolImage(elsewhere / "from the file manager.CRY");
  Bitmap stored;
  ASSERT_TRUE(LoadBmpAsPng(stored, file).ok);

  ProgramFixture f;
  f.program = std::make_unique<VeldraProgram>(OptionsFor(f, file), f.user);
  f.program->Show();
  TFrmMain& main = f.program->Main();
  ASSERT_TRUE(PumpUntil([&] { return main.statusPanels[5]->text() == Q(file); }));
  EXPECT_FALSE(main.firstActivatePending());
  EXPECT_TRUE(main.Images().iBild == stored);
  EXPECT_EQ(main.DepthResult->text(), "0.000");  // loading does not analyse, as Load
  EXPECT_TRUE(f.user.messages.empty());
  main.Analyzebtn->click();
  EXPECT_NE(main.DepthResult->text(), "0.000");
}

TEST(OpenFileAtStart, AToolImageThatCannotBeReadIsNamedAndTheProgramRuns) {
  ProgramFixture f;
  const std::filesystem::path file = f.home / "broken.CRY";
  WriteBytes(file, "no picture at all");
  f.program = std::make_unique<VeldraProgram>(OptionsFor(f, file), f.user);
  f.program->Show();
  ASSERT_TRUE(PumpUntil([&] { return !f.user.messages.empty(); }));
  EXPECT_NE(f.user.messages.front().toStdString().find(file.string()), std::string::npos)
      << f.user.messages.front().toStdString();
  EXPECT_FALSE(f.program->Main().firstActivatePending());
  EXPECT_TRUE(f.program->Main().isVisible());
}

}  // namespace
