/*
 * Checks how the program folder and the manual folder are derived from an executable's path, using
 * folder trees built in a temporary folder. It also checks that the running program's own file is
 * found.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/program_folder.h"
#include "tests/temp_folder.h"

namespace {

// A folder tree from paths relative to the root; a name ending in "/" is a folder.
void Make(const std::filesystem::path& root, const std::vector<std::string>& entries) {
  // Parent folders are made first, and each file gets the content "x".
  for (const std::string& entry : entries) {
    if (entry.back() == '/') {
      std::filesystem::create_directories(root / entry);
    } else {
      std::filesystem::create_directories((root / entry).parent_path());
      WriteBytes(root / entry, "x");
    }
  }
}

TEST(ProgramFolder, BesideABuildsExecutableElseUnderShareOfItsPrefix) {
  struct Case {
    const char* what;
    std::vector<std::string> tree;
    const char* executable;
    const char* programFolder;
    const char* manualFolder;
  };
  // If a language folder of any case lies beside the executable, that folder is the program folder
  // and the manual folder is its sibling named manual. Otherwise the program folder is
  // share/veldra-qx under the parent of the executable's folder, if it holds a language folder, or
  // else the executable's own folder. The manual folder is share/doc/veldra-qx under that parent,
  // whether or not it exists.
  const std::vector<Case> cases = {
      {"build tree", {"build/app/veldra-qx", "build/app/LANGUAGE/English.txt", "build/manual/"},
       "build/app/veldra-qx", "build/app", "build/manual"},
      {"build tree, folder in another case", {"build/cli/vqx", "build/cli/Language/English.txt"},
       "build/cli/vqx", "build/cli", "build/manual"},
      {"installed (package or DESTDIR)",
       {"root/usr/bin/vqx", "root/usr/share/veldra-qx/LANGUAGE/English.txt", "root/usr/share/doc/veldra-qx/"},
       "root/usr/bin/vqx", "root/usr/share/veldra-qx", "root/usr/share/doc/veldra-qx"},
      {"installed, a stray folder of another program in bin is not taken",
       {"usr/bin/veldra-qx", "usr/bin/other/LANGUAGE/", "usr/share/veldra-qx/LANGUAGE/"},
       "usr/bin/veldra-qx", "usr/share/veldra-qx", "usr/share/doc/veldra-qx"},
      {"neither: beside the executable, where the missing language file is named", {"opt/x/veldra-qx"},
       "opt/x/veldra-qx", "opt/x", "opt/share/doc/veldra-qx"},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh root, so the trees never mix.
    TempFolder root;
    Make(root.Path(), c.tree);
    EXPECT_EQ(ProgramFolderOf(root / c.executable), root / c.programFolder) << c.what;
    EXPECT_EQ(ManualFolderOf(root / c.executable), root / c.manualFolder) << c.what;
  }
}

TEST(ProgramFolder, TheRunningProgramIsThisTest) {
  EXPECT_EQ(RunningProgramFile().filename(), "platform_tests");
}

}  // namespace
