/*
 * Turns the text fields of the job entry dialog into a Job and back, and keeps a job list keyed by
 * ID regardless of ASCII case. JobFromFields parses each quantity's nominal and limits and checks
 * the material. It then lets CheckJob judge a probe job built up one field at a time to learn
 * which field is refused. The JobEntry it returns names that field and its status. FieldsOfJob
 * goes the other way, writing a symmetric range as a single tolerance.
 */
#include "shell/job_entry.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <tuple>

#include "measure/numbers.h"
#include "platform/ascii_case.h"

namespace {

// Why a number field was refused, or nothing; `value` stays empty for an empty field.
std::optional<std::string> ReadNumber(std::string text, const char* what, std::optional<double>& value) {
  value.reset();
  // A decimal comma is accepted: "0,35" reads as 0.35, and a refusal quotes the text with its
  // comma already replaced.
  std::replace(text.begin(), text.end(), ',', '.');
  // An empty or whitespace-only field is no error and leaves the value empty.
  if (text.find_first_not_of(" \t") == std::string::npos) return std::nullopt;
  double number = 0;
  if (!ParseDecimal(text, number)) return std::string(what) + " \"" + text + "\" is no number";
  value = number;
  return std::nullopt;
}

struct Quantity {
  const char* name;
  JobField nominalField;
  JobField limitsField;
};

// The nominal and the limits of one quantity; a refusal is written to `entry`.
bool ReadQuantity(const LimitFields& fields, const Quantity& q, bool required, std::optional<double>& nominal,
                  Tolerance& tolerance, JobEntry& entry) {
  auto refuse = [&](JobField field, const std::string& message) {
    entry.field = field;
    entry.status = FileStatus::Failure(message);
    return false;
  };
  const std::string name = q.name;
  if (auto wrong = ReadNumber(fields.nominal, ("the " + name).c_str(), nominal)) return refuse(q.nominalField, *wrong);
  std::optional<double> tol, lower, upper;
  // The limit fields are read in the order tolerance, lower, upper. The first unreadable one
  // refuses, naming the limits field.
  for (auto [text, what, value] : {std::tuple{&fields.tolerance, "tolerance", &tol},
                                   std::tuple{&fields.lower, "lower limit", &lower},
                                   std::tuple{&fields.upper, "upper limit", &upper}}) {
    if (auto wrong = ReadNumber(*text, ("the " + std::string(what) + " of the " + name).c_str(), *value)) {
      return refuse(q.limitsField, *wrong);
    }
  }
  // Without a nominal, a required quantity is refused. An optional one is accepted only when no
  // limit is given, and its tolerance is then left untouched.
  if (!nominal) {
    if (required) return refuse(q.nominalField, "the nominal " + name + " is missing");
    if (tol || lower || upper) return refuse(q.nominalField, "limits of the " + name + " need its nominal");
    return true;
  }
  if (tol && (lower || upper)) {
    return refuse(q.limitsField, "a tolerance \u00b1 and lower/upper limits of the " + name + " exclude each other");
  }
  if (tol) {
    if (!(*tol > 0)) return refuse(q.limitsField, "the tolerance of the " + name + " must be above 0");
    // A tolerance gives symmetric bounds: nominal 0.35 with tolerance 0.02 gives 0.33 .. 0.37.
    // Otherwise the bounds are taken as typed, and either may be empty.
    tolerance = {*nominal - *tol, *nominal + *tol};
  } else {
    tolerance = {lower, upper};
  }
  return true;
}

// A job CheckJob accepts, to which the entry's parts are added one at a
// time: the first part that makes CheckJob refuse is the field to name.
Job Accepted(const std::string& id) {
  Job job;
  job.id = id;
  job.depth = 1;
  job.width = 1;
  return job;
}

std::string Plain(double value) {
  std::string text = FormatFixed(value, 4);
  // Trailing zeros go, then a bare point: "0.3500" becomes "0.35" and "2.0000" becomes "2".
  if (text.find('.') == std::string::npos) return text;
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  return text;
}

LimitFields FieldsOf(double nominal, const Tolerance& tolerance) {
  LimitFields fields;
  fields.nominal = Plain(nominal);
  if (tolerance.lower && tolerance.upper) {
    const double below = nominal - *tolerance.lower;
    const double above = *tolerance.upper - nominal;
    // A range counts as symmetric when both distances agree within 5e-5 and are positive. For
    // example, nominal 0.35 with 0.33 .. 0.37 writes tolerance "0.02"; any other range keeps its
    // lower and upper fields.
    if (std::abs(below - above) < 5e-5 && below > 0) {
      fields.tolerance = Plain(above);
      return fields;
    }
  }
  if (tolerance.lower) fields.lower = Plain(*tolerance.lower);
  if (tolerance.upper) fields.upper = Plain(*tolerance.upper);
  return fields;
}

}  // namespace

JobEntry JobFromFields(const JobFields& fields) {
  JobEntry entry;
  Job& job = entry.job;
  job.id = fields.id;
  // A refused ID stops at once, leaving entry.field at its default.
  if (FileStatus id = CheckJobId(job.id); !id.ok) {
    entry.status = id;
    return entry;
  }
  std::optional<double> depth, width;
  if (!ReadQuantity(fields.depth, {"depth", JobField::Depth, JobField::DepthLimits}, true, depth, job.depthTolerance, entry) ||
      !ReadQuantity(fields.width, {"width", JobField::Width, JobField::WidthLimits}, true, width, job.widthTolerance, entry) ||
      !ReadQuantity(fields.angle, {"opening angle", JobField::Angle, JobField::AngleLimits}, false, job.angle,
                    job.angleTolerance, entry)) {
    return entry;
  }
  // Both values are present here, because a required ReadQuantity returns true only with a
  // nominal.
  job.depth = *depth;
  job.width = *width;
  // An empty material is allowed; otherwise the text must be exactly one of the three lowercase
  // names.
  if (!fields.material.empty() && fields.material != "steel" && fields.material != "bevel" &&
      fields.material != "pertinax") {
    entry.field = JobField::Material;
    entry.status = FileStatus::Failure("the material \"" + fields.material + "\" is none of steel, bevel, pertinax");
    return entry;
  }
  job.material = fields.material;
  job.note = fields.note;

  // CheckJob is the judge; the parts added in field order tell which field it refused.
  Job probe = Accepted(job.id);
  // Each part copies one field of the job into the probe, in dialog order, so the first CheckJob
  // refusal names the field just added.
  const std::pair<JobField, std::function<void()>> parts[] = {
      {JobField::Depth, [&] { probe.depth = job.depth; }},
      {JobField::DepthLimits, [&] { probe.depthTolerance = job.depthTolerance; }},
      {JobField::Width, [&] { probe.width = job.width; }},
      {JobField::WidthLimits, [&] { probe.widthTolerance = job.widthTolerance; }},
      {JobField::Angle, [&] { probe.angle = job.angle; }},
      {JobField::AngleLimits, [&] { probe.angleTolerance = job.angleTolerance; }},
      {JobField::Material, [&] { probe.material = job.material; }},
      {JobField::Note, [&] { probe.note = job.note; }},
  };
  for (const auto& [field, add] : parts) {
    add();
    if (FileStatus checked = CheckJob(probe); !checked.ok) {
      entry.field = field;
      entry.status = checked;
      return entry;
    }
  }
  // After every part has passed, the status comes from checking the whole job once more.
  entry.status = CheckJob(job);
  return entry;
}

JobFields FieldsOfJob(const Job& job) {
  JobFields fields;
  fields.id = job.id;
  fields.depth = FieldsOf(job.depth, job.depthTolerance);
  fields.width = FieldsOf(job.width, job.widthTolerance);
  // The angle fields are filled only when the job has an angle; otherwise they stay empty.
  if (job.angle) fields.angle = FieldsOf(*job.angle, job.angleTolerance);
  fields.material = job.material;
  fields.note = job.note;
  return fields;
}

void PutJob(std::vector<Job>& jobs, const Job& job) {
  for (Job& existing : jobs) {
    // IDs that differ only in ASCII case name the same job: it is replaced in place, keeping its
    // position and taking the new spelling. A new ID is appended at the end.
    if (EqualsIgnoringAsciiCase(existing.id, job.id)) {
      existing = job;
      return;
    }
  }
  jobs.push_back(job);
}

bool RemoveJob(std::vector<Job>& jobs, const std::string& id) {
  // Only the first matching ID is removed; the function returns false when no ID matches.
  const auto found = std::find_if(jobs.begin(), jobs.end(), [&](const Job& j) { return EqualsIgnoringAsciiCase(j.id, id); });
  if (found == jobs.end()) return false;
  jobs.erase(found);
  return true;
}
