/*
 * Prepares the job context and calibration path of a command from its options, and formats its
 * judgement. CalibrationOfHome fills in --cal from the home folder's VELDRAQX.INI. PrepareJob
 * resolves --job against that home folder and the measure state. JudgementText prints the
 * resulting verdicts and uncertainties.
 */
#include "cli/job_verdicts.h"

#include <filesystem>

#include "cli/history_records.h"
#include "measure/numbers.h"
#include "platform/file_names.h"

namespace {

std::filesystem::path HomeOf(const ParsedArguments& parsed) {
  const auto home = parsed.Option("--home");
  return home ? std::filesystem::path(*home) : std::filesystem::path(".");
}

}  // namespace

void CalibrationOfHome(ParsedArguments& parsed) {
  // An explicit --cal always wins, and without --home nothing is added.
  if (parsed.Option("--cal") || !parsed.Option("--home")) return;
  parsed.options["--cal"] = FindPathIgnoringCase(HomeOf(parsed), "VELDRAQX.INI").string();
}

bool PrepareJob(const ParsedArguments& parsed, const MeasureState& state, std::optional<JobContext>& context,
                std::string& error, int& exitCode) {
  context.reset();
  const auto id = parsed.Option("--job");
  if (!id) return true;
  // With a shop's server the home folder's catalogue is the copy of its last
  // look-up: brought up to date here, read as it is while the server is away.
  HistoryPlace place(HomeOf(parsed));
  if (const FileStatus chosen = HistoryPlaceOf(parsed, place); !chosen.ok) {
    error = chosen.message;
    exitCode = 2;
    return false;
  }
  if (!place.server.empty()) {
    std::vector<Job> jobs;
    std::string offline;
    // Only refreshes the home folder's catalogue; its status and offline text are ignored, so an
    // unreachable server does not stop the lookup.
    LoadCatalogue(place, jobs, &offline);
  }
  const auto cal = parsed.Option("--cal");
  JobContext found;
  FileStatus status;
  switch (FindJobContext(HomeOf(parsed), *id, state, cal ? std::filesystem::path(*cal) : std::filesystem::path(), found,
                         status)) {
    case JobLookup::Found:
      context = found;
      return true;
    // An unknown job is a usage error (2), and an unreadable catalogue a file error (3).
    case JobLookup::Unknown:
      exitCode = 2;
      break;
    case JobLookup::Unreadable:
      exitCode = 3;
      break;
  }
  error = status.message;
  return false;
}

std::string JudgementText(const Judgement& j) {
  std::string text = ", verdict " + std::string(VerdictText(j.overall)) + " (depth " + std::string(VerdictText(j.depth)) +
                     ", width " + std::string(VerdictText(j.width));
  if (j.open) text += ", opening " + std::string(VerdictText(*j.open));
  // The opening verdict appears only when the judgement has one.
  return text + ", U " + FormatFixed(j.depthU, 3) + " / " + FormatFixed(j.widthU, 3) + " mm)";
}
