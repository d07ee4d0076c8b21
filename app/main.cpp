// veldra-qx [--home DIR | --user-home] [--simulate] [--camera /dev/videoN] [--history-db URL] [FILE.CRY]

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/program.h"
#include "platform/program_folder.h"
#include "platform/version_info.h"
#include "history/history_server.h"
#include "shell/user_home.h"
#include "ui/user_dialogs.h"

// The file version record of this program (see platform/version_info.h).
extern const FileVersionRecord kProgramVersion;
// The version record is built at compile time (constinit), and gnu::used keeps it in the binary
// even though no code here reads it; the extern declaration above gives it external linkage so it
// can be found by name.
[[gnu::used]] constinit const FileVersionRecord kProgramVersion =
    MakeFileVersionRecord(VQX_VERSION_MAJOR, VQX_VERSION_MINOR, VQX_VERSION_PATCH, VQX_VERSION_BUILD);

namespace {

// Printed to stdout for --help and to stderr on a usage error. The exit codes listed at its end
// are the ones main returns itself.
constexpr const char* kUsage =
    "usage: veldra-qx [--home DIR | --user-home] [--simulate] [--camera /dev/videoN] [--history-db URL] [FILE.CRY]\n"
    "  --home DIR      home folder (settings, images, reports); the working folder by default\n"
    "  --user-home     home folder \"VELDRA QX\" in the user's folder, made on the first start\n"
    "                  (the desktop's menu starts the program so)\n"
    "  --simulate      use the simulated gauge instead of the camera\n"
    "  --history-db URL  the shop's shared history, postgresql://user@host/db (default: HISTORYDB\n"
    "                  of VELDRAQX.INI); the password from ~/.pgpass or PGPASSWORD\n"
    "  --camera DEV    use only this video device (default: the gauge's camera among /dev/video*)\n"
    "  FILE.CRY        a tool image to load and show at start, as Load does\n"
    "  --version       print the version and end\n"
    "  --help          print this text and end\n"
    "Exit codes: 0 done, 1 no display or no language file, 2 usage error or no home folder.\n";

// True when any of the three variables is set and non-empty. QT_QPA_PLATFORM counts, so a run with
// an explicit platform such as offscreen goes on without a desktop.
bool HasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char* argv[]) {
  // A file-size limit (ulimit -f) makes a write fail with EFBIG, which the
  // writers report and clean up after, instead of ending the program.
  std::signal(SIGXFSZ, SIG_IGN);
  // --help and --version are looked for before QApplication exists, so both work without a
  // display; the first one met in argv decides.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("veldra-qx %s\n", VQX_VERSION);
      return 0;
    }
  }
  // Checked before QApplication is built, so a missing display ends with exit code 1 and this
  // message.
  if (!HasDisplay()) {
    std::fputs("veldra-qx: no display here (DISPLAY is not set). Start it on a desktop; vqx measures without a "
               "window.\n",
               stderr);
    return 1;
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName("veldra-qx");
  QApplication::setApplicationDisplayName("VELDRA QX");

  QCommandLineParser parser;
  parser.setApplicationDescription("VELDRA QX: measures creasing channels with the VELDRA QuadraGauge.");
  QCommandLineOption home("home", "Home folder (settings, images, reports); the working folder by default.", "DIR");
  QCommandLineOption userHome("user-home", "Home folder \"VELDRA QX\" in the user's folder, made on the first start.");
  QCommandLineOption simulate("simulate", "Use the simulated gauge instead of the camera.");
  QCommandLineOption camera("camera", "Use only this video device (default: the gauge's camera among /dev/video*).",
                            "/dev/videoN");
  parser.addOption(home);
  parser.addOption(simulate);
  parser.addOption(camera);
  parser.addOption(userHome);
  QCommandLineOption historyDb("history-db",
                               "The shop's shared history, postgresql://user@host/db (default: HISTORYDB of "
                               "VELDRAQX.INI); the password from ~/.pgpass or PGPASSWORD.",
                               "URL");
  parser.addOption(historyDb);
  parser.addPositionalArgument("FILE.CRY", "A tool image to load and show at start.", "[FILE.CRY]");
  parser.process(app);

  ProgramOptions options;
  options.programFile = QCoreApplication::applicationFilePath().toStdString();
  const QStringList files = parser.positionalArguments();
  // At most one image file is taken, and --home and --user-home exclude each other; either breach
  // prints the usage and exits with 2.
  if (files.size() > 1 || (parser.isSet(home) && parser.isSet(userHome))) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (!files.isEmpty()) {
    const std::filesystem::path file = std::filesystem::absolute(files.front().toStdString());
    // The extension is compared in upper case, so "a.cry" and "A.Cry" pass, while a name without
    // an extension gives an empty string and is refused.
    if (QString::fromStdString(file.extension().string()).toUpper() != ".CRY") {
      std::fprintf(stderr, "veldra-qx: \"%s\" is no tool image (.CRY)\n", file.c_str());
      return 2;
    }
    options.openFile = file;
  }
  if (parser.isSet(userHome)) {
    const char* userFolder = std::getenv("HOME");
    // An unset HOME is passed on as an empty string, and PrepareUserHome reports what it makes of
    // that.
    const UserHome made = PrepareUserHome(userFolder ? userFolder : "",
                                          ProgramFolderOf(options.programFile) / kHomeTemplateFolderName);
    if (!made.status.ok) {
      std::fprintf(stderr, "veldra-qx: %s\n", made.status.message.c_str());
      // Started from the menu nobody reads stderr; offscreen nobody sees a box.
      if (QGuiApplication::platformName() != "offscreen") {
        QtUserDialogs().Message(nullptr, QString::fromStdString(made.status.message), {});
      }
      return 2;
    }
    options.home = made.folder;
  } else {
    // A relative --home is made absolute against the working folder, which is also the default
    // home.
    options.home = std::filesystem::absolute(parser.isSet(home) ? std::filesystem::path(parser.value(home).toStdString())
                                                                : std::filesystem::current_path());
  }
  std::error_code error;
  // The error_code overload does not throw: a missing path, a path that is not a folder, or an
  // unreadable one all end with exit code 2. This also covers the folder that --user-home made.
  if (!std::filesystem::is_directory(options.home, error)) {
    std::fprintf(stderr, "veldra-qx: the home folder \"%s\" does not exist\n", options.home.c_str());
    return 2;
  }
  options.simulate = parser.isSet(simulate);
  if (parser.isSet(historyDb)) {
    const std::string address = parser.value(historyDb).toStdString();
    // The server address is checked before any window exists, so a malformed URL is a usage error
    // with exit code 2, not a failure at run time.
    if (const FileStatus usable = CheckHistoryServerAddress(address); !usable.ok) {
      std::fprintf(stderr, "veldra-qx: --history-db: %s\n", usable.message.c_str());
      return 2;
    }
    options.historyServer = address;
  }
  if (parser.isSet(camera)) {
    // The device path is split in two: "/dev/video2" gives the folder "/dev" and the node
    // "video2".
    const std::filesystem::path node = parser.value(camera).toStdString();
    options.cameraFolder = node.parent_path().string();
    options.cameraNode = node.filename().string();
  }

  // The dialogs object is declared before the program, so it is destroyed after it: locals are
  // destroyed in reverse order.
  QtUserDialogs dialogs;
  VeldraProgram program(options, dialogs);
  program.Show();
  // The event loop's return value becomes the exit code.
  return QApplication::exec();
}
