/*
 * Fills and reads the ReportInputs record: the default icons, texts taken from the language store
 * by offsets from a section's index, a job's limits formatted for the report, verdict texts, and
 * the user's report text cut to the room the page leaves for it. Each function stands alone.
 * ApplyLanguageTexts overwrites only the texts whose section the store finds, so the record's
 * English defaults stay for any missing section.
 */
#include "report/report_inputs.h"

#include <algorithm>

#include "measure/numbers.h"
#include "measure/result_texts.h"
#include "platform/language.h"

ReportIcons StandardReportIcons() {
  return {DrawReportIcon(ReportIcon::Depth),      DrawReportIcon(ReportIcon::Width),
          DrawReportIcon(ReportIcon::Radius),     DrawReportIcon(ReportIcon::FlankAngle),
          DrawReportIcon(ReportIcon::OpeningAngle), DrawReportIcon(ReportIcon::Level)};
}

void ApplyLanguageTexts(const LanguageStore& store, ReportInputs& inputs) {
  if (const int panel = store.IndexOf("MAINPANEL"); panel >= 0) {
    inputs.jobIdLabel = store.GetLanguageString(panel + 1);
    // The offsets are read in the order 2, 4, 3, so the second item (Steel Bevel) takes offset 4
    // and the third (Pertinax) takes offset 3.
    inputs.materialItems = {store.GetLanguageString(panel + 2), store.GetLanguageString(panel + 4),
                            store.GetLanguageString(panel + 3)};
  }
  if (const int hints = store.IndexOf("MAINHINTS"); hints >= 0) {
    for (std::size_t i = 0; i < 3; ++i) inputs.snapshotHeadings[i] = store.GetLanguageString(hints + 7 + static_cast<int>(i));
  }
  if (const int verdicts = store.IndexOf("JOBVERDICT"); verdicts >= 0) {
    for (std::size_t i = 0; i < 3; ++i) inputs.verdictTexts[i] = store.GetLanguageString(verdicts + 1 + static_cast<int>(i));
  }
  if (const int jobs = store.IndexOf("JOBSDIALOG"); jobs >= 0) {
    for (std::size_t i = 0; i < 3; ++i) inputs.limitNames[i] = store.GetLanguageString(jobs + 3 + static_cast<int>(i));
  }
}

ReportJob ReportJobOf(const MeasureState& state, const Job& job, std::optional<Verdict> verdict) {
  ReportJob out;
  out.id = job.id;
  out.verdict = verdict;
  out.depthLimits = LimitsText(state, job.depthTolerance);
  out.widthLimits = LimitsText(state, job.widthTolerance);
  // Only a job that limits the angle gets an opening-limits text; an empty openLimits tells the
  // layout to print no angle line. A missing bound prints "-": a lower limit of 30 with no upper
  // limit gives "30.0 .. -".
  if (job.angleTolerance.Any()) {
    auto text = [](const std::optional<double>& v) { return v ? FormatFixed(*v, 1) : std::string("-"); };
    out.openLimits = text(job.angleTolerance.lower) + " .. " + text(job.angleTolerance.upper);
  }
  return out;
}

const std::string& VerdictTextOf(const ReportInputs& inputs, Verdict verdict) {
  switch (verdict) {
    case Verdict::Ok: return inputs.verdictTexts[0];
    case Verdict::NotOk: return inputs.verdictTexts[1];
    case Verdict::NotDecidable: return inputs.verdictTexts[2];
  }
  // This is reached only for a value outside the three enumerators, which falls back to the NOT
  // DECIDABLE text.
  return inputs.verdictTexts[2];
}

namespace {

// The first `count` characters of UTF-8 `text`.
std::string FirstCharacters(std::string_view text, int count) {
  std::size_t end = 0;
  for (int n = 0; n < count && end < text.size(); ++n) {
    // The first step passes the lead byte, and the loop then passes the continuation bytes
    // (10xxxxxx). A multibyte character is therefore counted once and never split.
    ++end;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
  }
  return std::string(text.substr(0, end));
}

}  // namespace

std::vector<std::string> ReportTextLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t i = 0;
  while (i < text.size() && static_cast<int>(lines.size()) < kReportTextLines) {
    const std::size_t end = std::min(text.find_first_of("\r\n", i), text.size());
    lines.push_back(FirstCharacters(text.substr(i, end - i), kReportTextLineLength));
    // Steps over the line end: two bytes for CR LF, one byte for a lone CR or LF. For example,
    // "ab\r\ncd" yields "ab", then continues at index 4 and yields "cd". At the end of the text, i
    // passes the size and the loop stops.
    i = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  return lines;
}

std::vector<std::string> ReportTextLines(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const std::string& line : lines) {
    // Stops after kReportTextLines lines; any later lines are dropped.
    if (static_cast<int>(out.size()) == kReportTextLines) break;
    out.push_back(FirstCharacters(line, kReportTextLineLength));
  }
  return out;
}
