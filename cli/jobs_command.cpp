// vqx jobs: the job catalogue of a home folder (VELDRAQXJOBS.INI), as a
// quality engineer keeps it from scripts.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/arguments.h"
#include "cli/command_output.h"
#include "cli/commands.h"
#include "cli/json_writer.h"
#include "cli/history_records.h"
#include "history/shared_history.h"
#include "measure/job_catalogue.h"
#include "measure/material.h"
#include "measure/numbers.h"

namespace {

// The help text printed by --help; its exit codes 0 to 3 are the values JobsCommand returns.
constexpr const char* kUsage =
    "usage: vqx jobs add ID --depth MM --width MM [--depth-tol MM | --depth-min MM --depth-max MM]\n"
    "                [--width-tol MM | --width-min MM --width-max MM] [--angle DEG [--angle-tol DEG]]\n"
    "                [--material steel|bevel|pertinax] [--note TEXT] [--home DIR] [--history-db URL]\n"
    "       vqx jobs list [--json] [--home DIR] [--history-db URL]\n"
    "       vqx jobs remove ID [--home DIR] [--history-db URL]\n"
    "  The jobs of the home folder (default: the working folder), kept in VELDRAQXJOBS.INI:\n"
    "  for each JOB ID the nominal depth and width of its channel with their limits, the\n"
    "  opening angle, the material and a note. add replaces a job of the same ID. A\n"
    "  tolerance --depth-tol T is the limits nominal - T .. nominal + T; either limit of\n"
    "  --depth-min/--depth-max alone is a one-sided tolerance.\n"
    "  With a shared history (--history-db URL or the key HISTORYDB of VELDRAQX.INI) the\n"
    "  catalogue is the shop's, on its server, and VELDRAQXJOBS.INI its copy for look-ups\n"
    "  while the server cannot be reached; add and remove need the server.\n"
    "  Exit codes: 0 done, 1 no such job (remove), 2 usage error, 3 the catalogue could not\n"
    "  be read or written.\n";

// Gives --home DIR when it is given, else the relative path ".", so the catalogue file and the
// quoted path in messages follow the working folder.
std::filesystem::path Home(const ParsedArguments& parsed) {
  const auto home = parsed.Option("--home");
  return home ? std::filesystem::path(*home) : std::filesystem::path(".");
}

// A length or angle option, when given.
bool Optional(const ParsedArguments& parsed, const std::string& name, std::optional<double>& value, std::string& error) {
  // An absent option leaves value untouched and succeeds; a present one must parse through
  // NumberOption, whose error text is passed up unchanged.
  if (!parsed.Option(name)) return true;
  double number = 0;
  if (!NumberOption(parsed, name, number, error)) return false;
  value = number;
  return true;
}

// The limits of one quantity from --X-tol or --X-min/--X-max.
bool Limits(const ParsedArguments& parsed, const std::string& quantity, double nominal, Tolerance& tolerance,
            std::string& error) {
  // All three options are parsed first, so a malformed number in any of them fails before their
  // combination is checked.
  std::optional<double> tol, low, high;
  if (!Optional(parsed, "--" + quantity + "-tol", tol, error) || !Optional(parsed, "--" + quantity + "-min", low, error) ||
      !Optional(parsed, "--" + quantity + "-max", high, error)) {
    return false;
  }
  // A symmetric tolerance and explicit limits cannot be mixed: --depth-tol 0.02 together with
  // --depth-max 0.6 is refused.
  if (tol && (low || high)) {
    error = "--" + quantity + "-tol and --" + quantity + "-min/-max exclude each other";
    return false;
  }
  if (tol) {
    // The test is negated so that a NaN fails it too, along with 0 and negative values.
    if (!(*tol > 0)) {
      error = "--" + quantity + "-tol must be a number above 0";
      return false;
    }
    // Example: nominal 0.5 with --depth-tol 0.02 gives the limits 0.48 .. 0.52.
    tolerance = {nominal - *tol, nominal + *tol};
  } else {
    // With only --depth-max 0.55 the lower limit stays empty, which makes a one-sided tolerance;
    // with neither option the quantity has no limits.
    tolerance = {low, high};
  }
  return true;
}

// Writes the key followed by the number, or JSON null when the value is absent, so every job
// object carries the same keys.
void Limit(JsonWriter& json, const char* key, const std::optional<double>& value) {
  json.Key(key);
  if (value) {
    json.Number(*value);
  } else {
    json.Null();
  }
}

// Key names carry their unit (Mm, Deg); the opening angle and its limits are null for a job
// without an angle.
void WriteJob(JsonWriter& json, const Job& job) {
  json.BeginObject();
  json.Key("id");
  json.String(job.id);
  json.Key("depthMm");
  json.Number(job.depth);
  Limit(json, "depthMinMm", job.depthTolerance.lower);
  Limit(json, "depthMaxMm", job.depthTolerance.upper);
  json.Key("widthMm");
  json.Number(job.width);
  Limit(json, "widthMinMm", job.widthTolerance.lower);
  Limit(json, "widthMaxMm", job.widthTolerance.upper);
  Limit(json, "openDeg", job.angle);
  Limit(json, "openMinDeg", job.angleTolerance.lower);
  Limit(json, "openMaxDeg", job.angleTolerance.upper);
  json.Key("material");
  json.String(job.material);
  json.Key("note");
  json.String(job.note);
  json.EndObject();
}

// Gives " [low .. high]" with "-" for a missing side, or nothing when Any() reports no limit.
// Example: lower 0.48 with no upper limit and 3 decimals gives " [0.480 .. -]".
std::string LimitsText(const Tolerance& tolerance, int decimals) {
  auto text = [&](const std::optional<double>& v) { return v ? FormatFixed(*v, decimals) : std::string("-"); };
  return tolerance.Any() ? " [" + text(tolerance.lower) + " .. " + text(tolerance.upper) + "]" : "";
}

// One line per job, for example "A1: depth 0.500 [0.480 .. 0.520] mm, width 1.000 mm"; the angle,
// the material and the quoted note are appended only when present.
std::string JobLine(const Job& job) {
  std::string line = job.id + ": depth " + FormatFixed(job.depth, 3) + LimitsText(job.depthTolerance, 3) +
                     " mm, width " + FormatFixed(job.width, 3) + LimitsText(job.widthTolerance, 3) + " mm";
  if (job.angle) line += ", opening " + FormatFixed(*job.angle, 1) + LimitsText(job.angleTolerance, 1) + " deg";
  if (!job.material.empty()) line += ", " + job.material;
  if (!job.note.empty()) line += ", \"" + job.note + "\"";
  return line;
}

}  // namespace

// Parses the options, chooses the history place, then loads the whole catalogue into a vector. For
// list it prints that vector; for add or remove it edits the vector in memory and writes it back
// with a single SaveCatalogue call.
int JobsCommand(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
  ParsedArguments parsed;
  std::string error;
  const bool parsedOk =
      ParseArguments(args,
                     {"--home", "--depth", "--width", "--depth-tol", "--depth-min", "--depth-max", "--width-tol",
                      "--width-min", "--width-max", "--angle", "--angle-tol", "--material", "--note", "--history-db"},
                     {"--json", "--help"}, parsed, error);
  // --help counts only when the arguments parsed; after a parse error the parser's message falls
  // through and is reported below with exit 2.
  if (parsedOk && parsed.Has("--help")) {
    std::fputs(kUsage, out);
    return 0;
  }
  // No positional argument gives an empty action, which is reported as "add, list or remove?".
  const std::string action = parsed.positional.empty() ? "" : parsed.positional[0];
  if (parsedOk && action != "add" && action != "list" && action != "remove") {
    error = action.empty() ? "add, list or remove?" : "unknown action '" + action + "' (add, list or remove)";
  }
  // list takes only the action word, while add and remove take the action and one ID. So "jobs
  // remove" and "jobs list X" are usage errors.
  const std::size_t expected = action == "list" ? 1 : 2;
  if (error.empty() && parsed.positional.size() != expected) {
    error = action == "list" ? "list takes no ID" : action + " needs one JOB ID";
  }
  if (!error.empty()) {
    PrintError(err, "jobs", error + " (try vqx jobs --help)");
    return 2;
  }
  const std::filesystem::path home = Home(parsed);
  HistoryPlace place(home);
  // An unusable history place is a usage error (exit 2), raised before any catalogue is read.
  if (const FileStatus chosen = HistoryPlaceOf(parsed, place); !chosen.ok) {
    PrintError(err, "jobs", chosen.message);
    return 2;
  }
  std::vector<Job> jobs;
  std::string offline;
  // Only list passes &offline, so only list can go on with the local copy when the server cannot
  // be reached. add and remove pass nullptr, and for them a failed load ends with exit 3.
  if (const FileStatus loaded = LoadCatalogue(place, jobs, action == "list" ? &offline : nullptr); !loaded.ok) {
    // The extra hint is added only when a change was asked of a shared catalogue.
    const bool change = action != "list" && !place.server.empty();
    PrintError(err, "jobs", loaded.message + (change ? "; the shared job catalogue is changed only while its server can be reached" : ""));
    return 3;
  }
  // The offline notice goes to err, so out still carries only the job lines or the JSON.
  if (!offline.empty()) PrintError(err, "jobs", "history offline: " + offline + "; the copy in " + QuotedPath(JobFile(home)) + " follows");
  if (action == "list") {
    if (parsed.Has("--json")) {
      JsonWriter json;
      json.BeginArray();
      for (const Job& job : jobs) WriteJob(json, job);
      json.EndArray();
      std::fprintf(out, "%s\n", json.Text().c_str());
    } else {
      for (const Job& job : jobs) std::fprintf(out, "%s\n", JobLine(job).c_str());
    }
    // If out cannot be flushed, for example into a closed pipe, a printed list still ends with
    // exit 3.
    return FlushResults(out, err, "jobs") ? 0 : 3;
  }
  const std::string id = parsed.positional[1];
  if (action == "remove") {
    // FindJob gives a pointer into jobs; its offset from jobs.data() is the index to erase.
    const Job* found = FindJob(jobs, id);
    if (!found) {
      // The message names either the local file or the server, depending on where the catalogue
      // lives; exit 1 is used only for this case.
      PrintError(err, "jobs", "no job \"" + id + "\" in " + (place.server.empty() ? QuotedPath(JobFile(home)) : "the shared job catalogue " + place.server));
      return 1;
    }
    jobs.erase(jobs.begin() + (found - jobs.data()));
  } else {
    Job job;
    job.id = id;
    // NaN remains only when parsing stops early; error is then set and the job is never stored.
    double depth = NAN, width = NAN;
    // Both sizes are required; when either is missing the message is set first, and the numbers
    // are then never parsed.
    if (!parsed.Option("--depth") || !parsed.Option("--width")) error = "add needs --depth and --width";
    if (error.empty() && NumberOption(parsed, "--depth", depth, error) && NumberOption(parsed, "--width", width, error)) {
      job.depth = depth;
      job.width = width;
      // The && chain stops at the first failing step and leaves its message in error. The value of
      // the chain is unused because error carries the outcome.
      Limits(parsed, "depth", depth, job.depthTolerance, error) && Limits(parsed, "width", width, job.widthTolerance, error) &&
          Optional(parsed, "--angle", job.angle, error);
    }
    // An angle tolerance is symmetric: --angle 60 --angle-tol 2 gives 58 .. 62. Without
    // --angle-tol the angle has no limits.
    if (error.empty() && job.angle) {
      std::optional<double> tol;
      if (Optional(parsed, "--angle-tol", tol, error) && tol) job.angleTolerance = {*job.angle - *tol, *job.angle + *tol};
    } else if (error.empty() && parsed.Option("--angle-tol")) {
      error = "--angle-tol needs --angle";
    }
    if (error.empty() && parsed.Option("--material")) {
      Material material;
      // The catalogue stores the word mapped back from the parsed enum, not the text that was
      // typed.
      if (!ParseMaterial(parsed.Option("--material")->c_str(), material)) {
        error = "unknown material '" + *parsed.Option("--material") + "' (steel, bevel or pertinax)";
      } else {
        job.material = material == Material::Pertinax ? "pertinax" : material == Material::SteelBevel ? "bevel" : "steel";
      }
    }
    // The note is taken even after an error; it matters only when the job is stored.
    if (parsed.Option("--note")) job.note = *parsed.Option("--note");
    if (error.empty()) {
      // CheckJob runs last, on the fully built job, and only when every option parsed.
      if (const FileStatus checked = CheckJob(job); !checked.ok) error = checked.message;
    }
    if (!error.empty()) {
      PrintError(err, "jobs", error);
      return 2;
    }
    // add replaces a job with the same ID in place and keeps its position; a new ID is appended at
    // the end.
    if (const Job* existing = FindJob(jobs, id)) {
      jobs[static_cast<std::size_t>(existing - jobs.data())] = job;
    } else {
      jobs.push_back(job);
    }
  }
  // The whole edited vector is written back, for add and remove alike; a failed save exits 3 with
  // its message.
  if (const FileStatus saved = SaveCatalogue(place, "vqx jobs", jobs); !saved.ok) {
    PrintError(err, "jobs", saved.message);
    return 3;
  }
  return 0;
}
