#pragma once

// What the jobs dialog decides without widgets: the texts of its fields
// turned into a Job and checked, the field a refused entry is about, a job
// shown in the fields again, and the catalogue edited in memory until the
// whole of it is saved.

#include <string>
#include <vector>

#include "measure/job_catalogue.h"
#include "platform/file_status.h"

// The fields of the dialog, in the order they are checked.
enum class JobField {
  Id,
  Depth,
  DepthLimits,
  Width,
  WidthLimits,
  Angle,
  AngleLimits,
  Material,
  Note,
};

// One characteristic as typed: the nominal and either a symmetric tolerance
// (nominal - tol .. nominal + tol) or a lower and an upper limit, each of
// which may stay empty (open). A decimal comma counts as a point.
struct LimitFields {
  std::string nominal;
  std::string tolerance;
  std::string lower;
  std::string upper;
};

struct JobFields {
  std::string id;
  LimitFields depth;  // mm
  LimitFields width;  // mm
  LimitFields angle;  // degrees; all empty for a job without an opening angle
  std::string material;  // "", "steel", "bevel" or "pertinax"
  std::string note;
};

struct JobEntry {
  FileStatus status;               // the message says what is wrong
  JobField field = JobField::Id;   // the field a refusal is about
  Job job;                         // the job when status.ok
};

// The job the fields describe, checked with CheckJob; a refusal names the
// first field in check order that CheckJob or the number reading refuses.
JobEntry JobFromFields(const JobFields& fields);

// The fields that show `job`: limits symmetric about the nominal as a
// tolerance, others as lower and upper limit; numbers without trailing zeros.
JobFields FieldsOfJob(const Job& job);

// Adds `job`, or replaces the job of the same ID (without regard to case) in its place.
void PutJob(std::vector<Job>& jobs, const Job& job);
// Removes the job `id`; false when there is none.
bool RemoveJob(std::vector<Job>& jobs, const std::string& id);
