/*
 * Turns the parsed command line into a history place and records measurements there. HistoryHome
 * takes --home or the working folder, and HistoryPlaceOf looks up VELDRAQX.INI there ignoring case
 * and lets ChooseHistoryServer pick the server. RecordReport builds a HistoryRecord from the
 * report and state, records it at that place, and turns a failed sync into the offline text.
 */
#include "cli/history_records.h"

#include "history/measurement_record.h"
#include "platform/file_names.h"

std::filesystem::path HistoryHome(const ParsedArguments& parsed) {
  const auto home = parsed.Option("--home");
  return home ? std::filesystem::path(*home) : std::filesystem::path(".");
}

FileStatus HistoryPlaceOf(const ParsedArguments& parsed, HistoryPlace& place) {
  const std::filesystem::path home = HistoryHome(parsed);
  std::string server;
  const FileStatus chosen =
      ChooseHistoryServer(parsed.Option("--history-db"), FindPathIgnoringCase(home, "VELDRAQX.INI"), server);
  // `place` is overwritten only on success, so callers keep their default on failure.
  if (chosen.ok) place = HistoryPlace(home, server);
  return chosen;
}

std::string HistoryServerOfHome(const std::filesystem::path& home) {
  std::string server;
  // Any failure of the choice yields an empty server rather than a message.
  return ChooseHistoryServer(std::nullopt, FindPathIgnoringCase(home, "VELDRAQX.INI"), server).ok ? server : std::string();
}

std::string OfflineText(const SyncOutcome& sync, const std::filesystem::path& home) {
  return "history offline: " + sync.status.message + "; " + std::to_string(sync.waiting) +
         (sync.waiting == 1 ? " record waits" : " records wait") + " in " +
         QuotedPath(home / std::string(kHistoryFileName)) + " to be sent (vqx history --sync)";
}

FileStatus RecordReport(const ParsedArguments& parsed, const MeasurementReport& report, const MeasureState& state,
                        Material material, const Bitmap& toolImage, long long& id, std::string& offline) {
  HistoryPlace place(HistoryHome(parsed));
  if (FileStatus chosen = HistoryPlaceOf(parsed, place); !chosen.ok) return chosen;
  const auto cal = parsed.Option("--cal");
  const std::filesystem::path calibrationFile = cal ? std::filesystem::path(*cal) : std::filesystem::path();
  HistoryRecord record = MeasurementRecord(state, material, report.numbers, report.outcome.texts, report.units,
                                           report.outcome.shapeFound, report.judgement, calibrationFile);
  SyncOutcome sync;
  const FileStatus recorded = RecordMeasurement(place, record, &toolImage, calibrationFile, &sync);
  // On failure `id` is left untouched.
  if (recorded.ok) id = record.id;
  // Always assigned once recording was tried: empty when the sync was ok.
  offline = sync.status.ok ? std::string() : OfflineText(sync, place.home);
  return recorded;
}
