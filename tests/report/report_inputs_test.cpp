// The texts of a report record that come from the language files.
#include <gtest/gtest.h>

#include "platform/language.h"
#include "report/report_inputs.h"

namespace {

// Loads each listed language from the data folder under the source tree and checks every text
// ApplyLanguageTexts copies into the record. The German case leaves its headings empty, which
// skips their comparison and leaves them to the check after the loop.
TEST(ReportInputs, LanguageTextsOfEveryShippedLanguage) {
  const struct {
    const char* language;
    const char* jobLabel;
    std::array<std::string, 3> materials;
    std::array<std::string, 3> headings;
    std::array<std::string, 3> verdicts;
    std::array<std::string, 3> limits;
  } cases[] = {
      {"English", "JOB ID:", {"Steel", "Steel Bevel", "Pertinax"}, {"Vertical", "Horizontal", "Diagonal"},
       {"OK", "NOT OK", "NOT DECIDABLE"}, {"Depth", "Width", "Opening angle"}},
      {"German", "AUFTRAG:", {"Stahl", "Stahl mit Fase", "Pertinax"}, {}, {"i.O.", "n.i.O.", "NICHT ENTSCHEIDBAR"},
       {"Tiefe", "Breite", "Öffnungswinkel"}},
      {"Japanese", "\u30b8\u30e7\u30d6ID:", {"\u30b9\u30c1\u30fc\u30eb", "\u30b9\u30c1\u30fc\u30eb\uff08\u9762\u53d6\u308a\uff09", "\u30da\u30eb\u30c1\u30ca\u30c3\u30af\u30b9"},
       {"\u7e26\u65b9\u5411", "\u6a2a\u65b9\u5411", "\u659c\u3081\u65b9\u5411"},
       {"\u5408\u683c", "\u4e0d\u5408\u683c", "\u5224\u5b9a\u4e0d\u80fd"}, {"\u6df1\u3055", "\u5e45", "\u958b\u304d\u89d2"}},
  };
  for (const auto& c : cases) {
    LanguageStore store;
    ASSERT_TRUE(store.LoadLanguage(std::filesystem::path(VQX_SOURCE_DIR) / "data", c.language).ok) << c.language;
    ReportInputs inputs;
    ApplyLanguageTexts(store, inputs);
    EXPECT_EQ(inputs.jobIdLabel, c.jobLabel) << c.language;
    EXPECT_EQ(inputs.materialItems, c.materials) << c.language;
    if (!c.headings[0].empty()) EXPECT_EQ(inputs.snapshotHeadings, c.headings) << c.language;
    EXPECT_EQ(inputs.verdictTexts, c.verdicts) << c.language;
    EXPECT_EQ(inputs.limitNames, c.limits) << c.language;
    // VerdictTextOf picks by verdict, so NotOk must give the second entry: the verdict texts are
    // ordered Ok, NotOk, NotDecidable, as in each expected array.
    EXPECT_EQ(VerdictTextOf(inputs, Verdict::NotOk), c.verdicts[1]) << c.language;
  }
  LanguageStore german;
  ASSERT_TRUE(german.LoadLanguage(std::filesystem::path(VQX_SOURCE_DIR) / "data", "German").ok);
  ReportInputs inputs;
  ApplyLanguageTexts(german, inputs);
  // The German headings are only required to be present: none empty and none carrying a "not
  // found" text in place of a missing key.
  for (const std::string& heading : inputs.snapshotHeadings) {
    EXPECT_EQ(heading.find("not found"), std::string::npos) << heading;
    EXPECT_FALSE(heading.empty());
  }
}

// A store holding only a MAINMENU section, with CR LF line ends. ApplyLanguageTexts finds none of
// its keys and must leave the record's built-in texts, the English job label and headings, as they
// were.
TEST(ReportInputs, MissingSectionsKeepTheTexts) {
  LanguageStore store;
  store.LoadText("MAINMENU\r\nFile\r\n");
  ReportInputs inputs;
  ApplyLanguageTexts(store, inputs);
  EXPECT_EQ(inputs.jobIdLabel, "JOB ID:");
  EXPECT_EQ(inputs.snapshotHeadings[2], "Diagonal");
}

}  // namespace
