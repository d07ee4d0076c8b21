/*
 * Checks PrepareUserHome, which makes the folder "VELDRA QX" in a user's folder on the first start
 * by copying a template folder, and afterwards leaves it as the user changed it. Each test runs on
 * fresh temporary folders: one stands for the user's home and one for the program folder, which
 * holds the template at "home". Failures must report the folder concerned and leave the file
 * system as it was.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "shell/user_home.h"
#include "tests/temp_folder.h"

namespace {

// File names of a folder, sorted so that comparisons do not depend on the order of
// directory_iterator.
std::vector<std::string> Names(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

class UserHomeTest : public ::testing::Test {
protected:
  // The template holds a language setting and an empty Images folder, so a copy can be told apart
  // from an empty home.
  void SetUp() override {
    std::filesystem::create_directories(templ / "Images");
    WriteBytes(templ / "VELDRAQX.INI", "[VELDRAQX]\nLanguage=German\n");
    std::filesystem::create_directory(user.Path() / "user");
  }
  std::filesystem::path userFolder() const { return user / "user"; }
  TempFolder user;
  TempFolder program;
  // Initialised from program, which must therefore be declared before it.
  std::filesystem::path templ = program / "home";
};

TEST_F(UserHomeTest, MadeFromTheTemplateOnTheFirstStartThenKeptAsTheUserLeftIt) {
  const UserHome first = PrepareUserHome(userFolder(), templ);
  ASSERT_TRUE(first.status.ok) << first.status.message;
  EXPECT_TRUE(first.made);
  EXPECT_EQ(first.folder, userFolder() / "VELDRA QX");
  EXPECT_EQ(ReadBytes(first.folder / "VELDRAQX.INI"), "[VELDRAQX]\nLanguage=German\n");
  EXPECT_TRUE(std::filesystem::is_directory(first.folder / "Images"));
  // Nothing else lands in the user's folder, no half-made folder stays.
  EXPECT_EQ(Names(userFolder()), std::vector<std::string>{"VELDRA QX"});

  // The user changes the settings and deletes Images; a second start must neither overwrite the
  // one nor restore the other.
  WriteBytes(first.folder / "VELDRAQX.INI", "[VELDRAQX]\nLanguage=Japanese\n");
  std::filesystem::remove_all(first.folder / "Images");
  const UserHome second = PrepareUserHome(userFolder(), templ);
  ASSERT_TRUE(second.status.ok) << second.status.message;
  EXPECT_FALSE(second.made);
  EXPECT_EQ(ReadBytes(second.folder / "VELDRAQX.INI"), "[VELDRAQX]\nLanguage=Japanese\n");
  EXPECT_FALSE(std::filesystem::exists(second.folder / "Images"));
}

TEST_F(UserHomeTest, WithoutATemplateTheHomeFolderStartsEmpty) {
  // A template path that does not exist is not an error.
  const UserHome made = PrepareUserHome(userFolder(), program / "no-template");
  ASSERT_TRUE(made.status.ok) << made.status.message;
  EXPECT_TRUE(made.made);
  EXPECT_TRUE(Names(made.folder).empty());
}

TEST_F(UserHomeTest, FailuresNameTheFolderAndLeaveNothingBehind) {
  // An empty user folder stands for an unset HOME.
  const UserHome noHome = PrepareUserHome("", templ);
  EXPECT_FALSE(noHome.status.ok);
  EXPECT_NE(noHome.status.message.find("HOME is not set"), std::string::npos) << noHome.status.message;

  WriteBytes(userFolder() / "VELDRA QX", "a file of that name");
  const UserHome file = PrepareUserHome(userFolder(), templ);
  EXPECT_FALSE(file.status.ok);
  EXPECT_NE(file.status.message.find("\"" + (userFolder() / "VELDRA QX").string() + "\" is not a folder"),
            std::string::npos)
      << file.status.message;
  EXPECT_EQ(ReadBytes(userFolder() / "VELDRA QX"), "a file of that name");

  // The parent of this user folder does not exist, so the home cannot be made and no folder on the
  // way is created.
  const std::filesystem::path missing = user / "no-such-user";
  const UserHome cannot = PrepareUserHome(missing, templ);
  EXPECT_FALSE(cannot.status.ok);
  EXPECT_NE(cannot.status.message.find("\"" + (missing / "VELDRA QX").string() + "\" could not be made"),
            std::string::npos)
      << cannot.status.message;
  EXPECT_FALSE(std::filesystem::exists(missing));
}

}  // namespace
