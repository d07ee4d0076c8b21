/*
 * Runs the built program as a child process through a shell and checks its exit code and its
 * output for help, version, a start without a display and refused arguments. Program builds one
 * command line, reads everything the child writes, then waits for it to end. Each test compares
 * the run with an expected code (0, 1 or 2) and a text it must contain.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace {

// exitCode stays -1 when the pipe cannot be opened or the child does not exit normally.
struct ProgramRun {
  int exitCode = -1;
  std::string output;  // stdout and stderr
};

ProgramRun Program(const std::string& environment, const std::string& arguments) {
  ProgramRun run;
  // The program path is single-quoted so a space in it survives; the arguments are split by the
  // shell, so "a.CRY b.CRY" arrives as two arguments. 2>&1 puts stderr into the same pipe.
  const std::string command = environment + " '" + std::string(VQX_PROGRAM) + "' " + arguments + " 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  // Reads 4096-byte chunks until fread returns 0, at end of output or on error.
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.output.append(buffer, n);
  const int status = ::pclose(pipe);
  // A child ended by a signal has no exit status, so it counts as -1.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(ProgramCommand, HelpNoDisplayAndAMissingHomeFolder) {
  // env -u removes every display variable, so the program finds no window system.
  const ProgramRun help = Program("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM", "--help");
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.output.find("usage: veldra-qx"), std::string::npos) << help.output;

  const ProgramRun headless = Program("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM", "--simulate");
  EXPECT_EQ(headless.exitCode, 1);
  EXPECT_NE(headless.output.find("no display"), std::string::npos) << headless.output;

  // The offscreen platform lets the program start without a display, so the refusal comes from the
  // home folder.
  const ProgramRun noHome = Program("QT_QPA_PLATFORM=offscreen", "--home /nonexistent/home");
  EXPECT_EQ(noHome.exitCode, 2);
  EXPECT_NE(noHome.output.find("\"/nonexistent/home\" does not exist"), std::string::npos) << noHome.output;
}

TEST(ProgramCommand, VersionFileArgumentAndUserHomeRefusals) {
  const ProgramRun version = Program("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM", "--version");
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.output, "veldra-qx " VQX_VERSION "\n");

  struct Case {
    const char* environment;
    const char* arguments;
    const char* message;
  };
  // "HOME=" sets HOME to an empty value.
  const Case cases[] = {
      {"QT_QPA_PLATFORM=offscreen", "notes.txt", "/notes.txt\" is no tool image (.CRY)"},
      {"QT_QPA_PLATFORM=offscreen", "a.CRY b.CRY", "usage: veldra-qx"},
      {"QT_QPA_PLATFORM=offscreen", "--home /tmp --user-home", "usage: veldra-qx"},
      {"QT_QPA_PLATFORM=offscreen HOME=/nonexistent/user", "--user-home",
       "\"/nonexistent/user/VELDRA QX\" could not be made"},
      {"QT_QPA_PLATFORM=offscreen HOME=", "--user-home", "HOME is not set"},
  };
  for (const Case& c : cases) {
    const ProgramRun run = Program(c.environment, c.arguments);
    EXPECT_EQ(run.exitCode, 2) << c.arguments << ": " << run.output;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << c.arguments << ": " << run.output;
  }
}

}  // namespace
