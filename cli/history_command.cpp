// vqx history: the recorded measurements of a home folder, filtered, as text,
// JSON, CSV or a Q-DAS DFQ file, and the gauge study of each verification.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/arguments.h"
#include "cli/command_output.h"
#include "cli/commands.h"
#include "cli/json_writer.h"
#include "history/gauge_study.h"
#include "history/history.h"
#include "history/history_export.h"
#include "history/shared_history.h"
#include "cli/history_records.h"
#include "measure/job_catalogue.h"
#include "measure/numbers.h"
#include "platform/atomic_file.h"

namespace {

// Printed for --help. --studies and --sync restrict which other options may appear, and
// HistoryCommand enforces those combinations.
constexpr const char* kUsage =
    "usage: vqx history [--home DIR] [--job ID] [--since ISO] [--until ISO] [--serial N] [--verdict V]\n"
    "                   [--purpose P] [--history-db URL] [--json | --csv | --dfq FILE]\n"
    "       vqx history --studies [--home DIR] [--serial N] [--since ISO] [--until ISO] [--json]\n"
    "       vqx history --sync [--home DIR] [--history-db URL]\n"
    "  The measurements recorded in VELDRAQXHISTORY.sqlite of the home folder (default: the\n"
    "  working folder), or in the shop's shared history when --history-db or the key\n"
    "  HISTORYDB of VELDRAQX.INI names one (postgresql://user@host/db; the password from\n"
    "  ~/.pgpass or PGPASSWORD), oldest first: one line each, or\n"
    "  --json        an array of records (numbers in mm and degrees, verdict null without a job)\n"
    "  --csv         RFC 4180 with a header row (UTF-8, ISO 8601 times, numbers with a point)\n"
    "  --dfq FILE    the records of --job as a Q-DAS DFQ file (AQDEF K-field form)\n"
    "  --since, --until  ISO 8601 times or dates, inclusive (2026-12-01, 2026-12-11T18:00:00+01:00)\n"
    "  --purpose P   only the records of P: measurement, series, calibration or verification\n"
    "  --studies     the type-1 gauge study of each verification, oldest first: per depth and\n"
    "                width n, reference, mean, s, bias, Cg and Cgk, and whether the gauge is\n"
    "                capable (Cg and Cgk at least 1.33)\n"
    "  --sync        sends the records that wait in the home folder's file (made while the\n"
    "                shared history could not be reached) in their order, and says how many\n"
    "  While the shared history cannot be reached, the home folder's file is read and\n"
    "  \"history offline\" is said on the error output.\n"
    "  Exit codes: 0 done, 2 usage error, 3 the history could not be read or the file written\n"
    "  (--sync: the shared history could not be reached; the records keep waiting).\n";

// The accepted --purpose values; any other value is a usage error.
constexpr const char* kPurposes[] = {"measurement", "series", "calibration", "verification"};

// Each Optional overload writes the key and then either the value or null, so absent numbers,
// texts and flags keep their key in the JSON.
void Optional(JsonWriter& json, const char* key, const std::optional<double>& value) {
  json.Key(key);
  if (value) json.Number(*value);
  else json.Null();
}

void Optional(JsonWriter& json, const char* key, const std::optional<std::string>& value) {
  json.Key(key);
  if (value) json.String(*value);
  else json.Null();
}

// Writes every field of a record in a fixed order with every key present; absent optional numbers
// and verdicts become null.
void WriteRecord(JsonWriter& json, const HistoryRecord& r) {
  json.BeginObject();
  json.Key("id");
  json.Integer(r.id);
  // Pairs each key with a pointer to its string member so one loop writes them all as strings.
  for (const auto& [key, value] : {std::pair{"time", &r.time}, std::pair{"purpose", &r.purpose},
                                   std::pair{"serial", &r.serial}, std::pair{"jobId", &r.jobId},
                                   std::pair{"material", &r.material}}) {
    json.Key(key);
    json.String(*value);
  }
  json.Key("calibration");
  json.BeginObject();
  json.Key("file");
  json.String(r.calibrationFile);
  json.Key("time");
  json.String(r.calibrationTime);
  json.Key("pixelPerInch");
  json.Number(r.pixelPerInch);
  json.Key("zFactor");
  json.Number(r.zFactor);
  json.Key("table");
  json.String(r.table);
  json.EndObject();
  json.Key("level");
  json.Number(r.level);
  json.Key("fibre");
  json.Number(r.fibre);
  Optional(json, "depthMm", r.depthMm);
  Optional(json, "widthMm", r.widthMm);
  Optional(json, "radiusMm", r.radiusMm);
  Optional(json, "openDeg", r.openDeg);
  Optional(json, "alphaVDeg", r.alphaVDeg);
  for (const auto& [key, value] : {std::pair{"depthText", &r.depthText}, std::pair{"widthText", &r.widthText},
                                   std::pair{"radiusText", &r.radiusText}, std::pair{"openText", &r.openText},
                                   std::pair{"units", &r.units}}) {
    json.Key(key);
    json.String(*value);
  }
  json.Key("shape");
  json.Integer(r.shape);
  json.Key("levelOK");
  json.Integer(r.levelOK);
  Optional(json, "verdict", r.verdict);
  Optional(json, "depthVerdict", r.depthVerdict);
  Optional(json, "widthVerdict", r.widthVerdict);
  json.Key("uncertainty");
  // The uncertainty object appears only when depthU or widthU is present, and the missing one is
  // null inside it. With neither present, the whole key is null.
  if (r.depthU || r.widthU) {
    json.BeginObject();
    Optional(json, "depthMm", r.depthU);
    Optional(json, "widthMm", r.widthU);
    json.EndObject();
  } else {
    json.Null();
  }
  json.Key("image");
  json.String(r.image);
  json.Key("session");
  json.String(r.session);
  Optional(json, "referenceDepthMm", r.referenceDepthMm);
  Optional(json, "referenceWidthMm", r.referenceWidthMm);
  Optional(json, "toleranceDepthMm", r.toleranceDepthMm);
  Optional(json, "toleranceWidthMm", r.toleranceWidthMm);
  json.EndObject();
}

void Optional(JsonWriter& json, const char* key, const std::optional<bool>& value) {
  json.Key(key);
  if (value) json.Bool(*value);
  else json.Null();
}

// n is always written; each statistic is null when absent.
void WriteCharacteristic(JsonWriter& json, const char* key, const CharacteristicStudy& c) {
  json.Key(key);
  json.BeginObject();
  json.Key("n");
  json.Integer(c.n);
  Optional(json, "referenceMm", c.reference);
  Optional(json, "toleranceMm", c.tolerance);
  Optional(json, "meanMm", c.mean);
  Optional(json, "sMm", c.s);
  Optional(json, "biasMm", c.bias);
  Optional(json, "cg", c.cg);
  Optional(json, "cgk", c.cgk);
  Optional(json, "capable", c.capable);
  json.EndObject();
}

// One object per verification study, with depth and width as nested characteristics and the
// overall capable flag.
void WriteStudy(JsonWriter& json, const GaugeStudy& study) {
  json.BeginObject();
  for (const auto& [key, value] : {std::pair{"session", &study.session}, std::pair{"time", &study.time},
                                   std::pair{"serial", &study.serial},
                                   std::pair{"calibrationFile", &study.calibrationFile}}) {
    json.Key(key);
    json.String(*value);
  }
  WriteCharacteristic(json, "depth", study.depth);
  WriteCharacteristic(json, "width", study.width);
  Optional(json, "capable", study.capable);
  json.EndObject();
}

// Three states: "yes", "no", or "-" when capability is absent.
std::string Verdict(const std::optional<bool>& capable) { return capable ? (*capable ? "yes" : "no") : "-"; }

std::string StudyLine(const GaugeStudy& study) {
  // A missing statistic prints "-". Present ones get the decimals given: 3 for reference and
  // tolerance, 4 for mean, s and bias, and 2 for Cg and Cgk.
  auto number = [](const std::optional<double>& v, int decimals) {
    return v ? FormatFixed(*v, decimals) : std::string("-");
  };
  auto characteristic = [&](const char* name, const CharacteristicStudy& c) {
    return std::string(name) + " n " + std::to_string(c.n) + " ref " + number(c.reference, 3) + " T " +
           number(c.tolerance, 3) + " mean " + number(c.mean, 4) + " s " + number(c.s, 4) + " bias " +
           number(c.bias, 4) + " Cg " + number(c.cg, 2) + " Cgk " + number(c.cgk, 2);
  };
  return study.time + " SN " + study.serial + ": " + characteristic("depth", study.depth) + "; " +
         characteristic("width", study.width) + "; capable " + Verdict(study.capable);
}

// One line per record, such as "#12 <time> measurement SN 4711: depth 0.512 mm, width - mm". " job
// <id>" goes before the colon when there is a job, and the verdict is appended when there is one.
std::string Line(const HistoryRecord& r) {
  auto mm = [](const std::optional<double>& v) { return v ? FormatFixed(*v, 3) : std::string("-"); };
  std::string line = "#" + std::to_string(r.id) + " " + r.time + " " + r.purpose + " SN " + r.serial;
  if (!r.jobId.empty()) line += " job " + r.jobId;
  line += ": depth " + mm(r.depthMm) + " mm, width " + mm(r.widthMm) + " mm";
  if (r.verdict) line += ", " + *r.verdict;
  return line;
}

// A date alone is the whole day.

int Studies(const HistoryStore& db, const HistoryFilter& filter, bool json, std::FILE* out, std::FILE* err) {
  // Studies are read through the same filter as the records; a read failure exits 3 before
  // anything is printed.
  std::vector<GaugeStudy> studies;
  if (const FileStatus read = ReadGaugeStudies(db, filter, studies); !read.ok) {
    PrintError(err, "history", read.message);
    return 3;
  }
  if (json) {
    JsonWriter writer;
    writer.BeginArray();
    for (const GaugeStudy& study : studies) WriteStudy(writer, study);
    writer.EndArray();
    std::fprintf(out, "%s\n", writer.Text().c_str());
  } else {
    for (const GaugeStudy& study : studies) std::fprintf(out, "%s\n", StudyLine(study).c_str());
  }
  return FlushResults(out, err, "history") ? 0 : 3;
}

int Sync(const HistoryPlace& place, std::FILE* out, std::FILE* err) {
  // Exit code 2 because neither --history-db nor HISTORYDB in the home folder's VELDRAQX.INI gave
  // a server to send to.
  if (place.server.empty()) {
    PrintError(err, "history", "--sync needs a shared history: --history-db URL or the key HISTORYDB of VELDRAQX.INI");
    return 2;
  }
  const SyncOutcome sync = SyncHistory(place);
  if (!sync.status.ok) {
    // On failure the count already sent goes in front of the offline text, such as "3 sent, then
    // history offline: ...", and the exit code is 3.
    PrintError(err, "history", sync.sent > 0 ? std::to_string(sync.sent) + " sent, then " + OfflineText(sync, place.home)
                                             : OfflineText(sync, place.home));
    return 3;
  }
  // A count of 1 prints "1 record sent to <server>" and any other count uses "records". Records
  // the server already held are added in parentheses only when there were some.
  std::fprintf(out, "%lld %s sent to %s", sync.sent, sync.sent == 1 ? "record" : "records", place.server.c_str());
  if (sync.repeated > 0) std::fprintf(out, " (%lld more the server held already)", sync.repeated);
  std::fputs("\n", out);
  return FlushResults(out, err, "history") ? 0 : 3;
}

}  // namespace

int HistoryCommand(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
  ParsedArguments parsed;
  std::string error;
  // Every later check assigns to the same `error`, so when several apply only the last one's
  // message is shown; all of them exit 2.
  if (!ParseArguments(args, {"--home", "--job", "--since", "--until", "--serial", "--verdict", "--purpose", "--dfq", "--history-db"},
                      {"--json", "--csv", "--studies", "--sync", "--help"}, parsed, error)) {
    PrintError(err, "history", error + " (try vqx history --help)");
    return 2;
  }
  if (parsed.Has("--help")) {
    std::fputs(kUsage, out);
    return FlushResults(out, err, "history") ? 0 : 3;
  }
  // The three output formats count as 0 or 1 each, and two or more together are refused.
  const int formats = parsed.Has("--json") + parsed.Has("--csv") + (parsed.Option("--dfq") ? 1 : 0);
  if (formats > 1) error = "--json, --csv and --dfq exclude each other";
  if (parsed.Option("--dfq") && !parsed.Option("--job")) error = "--dfq needs --job: a DFQ file holds one part";
  if (const auto purpose = parsed.Option("--purpose");
      purpose && std::find(std::begin(kPurposes), std::end(kPurposes), *purpose) == std::end(kPurposes)) {
    error = "--purpose must be measurement, series, calibration or verification";
  }
  // --studies keeps --since, --until, --serial and --json, the options its filter and output use.
  if (parsed.Has("--studies")) {
    for (const char* other : {"--job", "--verdict", "--purpose", "--dfq"}) {
      if (parsed.Option(other)) error = std::string("--studies takes no ") + other;
    }
    if (parsed.Has("--csv")) error = "--studies takes no --csv";
  }
  // --sync takes no filter and no output format, as it only sends waiting records.
  if (parsed.Has("--sync")) {
    for (const char* other : {"--job", "--since", "--until", "--serial", "--verdict", "--purpose", "--dfq"}) {
      if (parsed.Option(other)) error = std::string("--sync takes no ") + other;
    }
    for (const char* other : {"--json", "--csv", "--studies"}) {
      if (parsed.Has(other)) error = std::string("--sync takes no ") + other;
    }
  }
  if (!parsed.positional.empty()) error = "unexpected argument '" + parsed.positional.front() + "'";
  HistoryPlace place(".");
  // The server choice's failure becomes the error only if no earlier check failed, since it is
  // tested against an empty `error`.
  if (const FileStatus chosen = HistoryPlaceOf(parsed, place); error.empty() && !chosen.ok) error = chosen.message;
  if (!error.empty()) {
    PrintError(err, "history", error + " (try vqx history --help)");
    return 2;
  }
  // --sync leaves before the history is opened, so it never queries records.
  if (parsed.Has("--sync")) return Sync(place, out, err);
  std::unique_ptr<HistoryStore> db;
  std::string offline;
  // A failure to open is prefixed with the offline reason when OpenHistory gave one.
  if (const FileStatus opened = OpenHistory(place, db, false, &offline); !opened.ok) {
    PrintError(err, "history", offline.empty() ? opened.message : "history offline: " + offline + "; " + opened.message);
    return 3;
  }
  // Opened, but from the home folder's file; the notice goes to `err`, so `out` holds only the
  // records.
  if (!offline.empty()) {
    PrintError(err, "history", "history offline: " + offline + "; the records of " +
                                   QuotedPath(place.home / std::string(kHistoryFileName)) + " follow");
  }
  HistoryFilter filter;
  filter.jobId = parsed.Option("--job");
  // DayStart and DayEnd turn the given times into the bounds of the filter, and both ends are
  // inclusive.
  if (const auto since = parsed.Option("--since")) filter.since = DayStart(*since);
  if (const auto until = parsed.Option("--until")) filter.until = DayEnd(*until);
  filter.serial = parsed.Option("--serial");
  filter.verdict = parsed.Option("--verdict");
  filter.purpose = parsed.Option("--purpose");
  // Only since, until and serial can be set in the filter here, since --studies rejected the other
  // filter options.
  if (parsed.Has("--studies")) return Studies(*db, filter, parsed.Has("--json"), out, err);
  std::vector<HistoryRecord> records;
  if (const FileStatus read = db->Query(filter, records); !read.ok) {
    PrintError(err, "history", read.message);
    return 3;
  }
  if (const auto dfq = parsed.Option("--dfq")) {
    std::vector<Job> jobs;
    // A catalogue that cannot be loaded is only a warning: the DFQ file is still written for --job
    // from whatever jobs FindJob can search.
    const FileStatus loaded = LoadCatalogue(place, jobs, &offline);
    if (!loaded.ok) PrintError(err, "history", loaded.message + "; the DFQ file has no nominal or limits");
    // Nothing goes to `out`, and success returns 0 without the final flush.
    const FileStatus written = WriteFileAtomically(*dfq, HistoryDfq(*parsed.Option("--job"), FindJob(jobs, *parsed.Option("--job")), records));
    if (!written.ok) {
      PrintError(err, "history", written.message);
      return 3;
    }
    return 0;
  }
  // CSV comes ready-made from HistoryCsv, JSON is an array of WriteRecord objects, and plain text
  // is one Line per record in the order the query returned.
  if (parsed.Has("--csv")) {
    std::fputs(HistoryCsv(records).c_str(), out);
  } else if (parsed.Has("--json")) {
    JsonWriter json;
    json.BeginArray();
    for (const HistoryRecord& r : records) WriteRecord(json, r);
    json.EndArray();
    std::fprintf(out, "%s\n", json.Text().c_str());
  } else {
    for (const HistoryRecord& r : records) std::fprintf(out, "%s\n", Line(r).c_str());
  }
  return FlushResults(out, err, "history") ? 0 : 3;
}
