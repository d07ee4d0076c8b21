/*
 * Checks the job entry conversions: JobFromFields turns the text fields of a job into a Job or
 * into a refusal that names one field, FieldsOfJob turns a Job back into text fields, and PutJob
 * and RemoveJob edit a job list by ID. The refusal test starts every case from one valid set of
 * fields and changes a single field, so each failure can only come from that change. The round
 * trip compares JobsText of the two jobs rather than the jobs themselves.
 */
#include "shell/job_entry.h"

#include <gtest/gtest.h>

namespace {

// Fields that are accepted as they stand: depth as a nominal with a ± tolerance (0.35 ± 0.02),
// width as a nominal with explicit lower and upper limits (1.35 .. 1.5), and angle, material and
// note left empty.
JobFields Valid() {
  JobFields f;
  f.id = "MX-12";
  f.depth = {"0.35", "0.02", "", ""};
  f.width = {"1.4", "", "1.35", "1.5"};
  return f;
}

// Each refused entry names its field and says what is wrong.
TEST(JobEntry, RefusedEntriesNameTheirField) {
  // message is matched as a substring of the refusal, so the rest of the wording can change
  // without breaking a case.
  struct Case {
    const char* what;
    void (*change)(JobFields&);
    JobField field;
    const char* message;  // a part of the message
  };
  const Case cases[] = {
      {"empty ID", [](JobFields& f) { f.id = ""; }, JobField::Id, "1 to 40 characters"},
      {"ID with =", [](JobFields& f) { f.id = "A=B"; }, JobField::Id, "character"},
      {"depth no number", [](JobFields& f) { f.depth.nominal = "0.3x"; }, JobField::Depth, "\"0.3x\" is no number"},
      {"depth missing", [](JobFields& f) { f.depth.nominal = " "; }, JobField::Depth, "nominal depth is missing"},
      {"depth too deep", [](JobFields& f) { f.depth.nominal = "4.5"; }, JobField::Depth, "outside 0.05 .. 4 mm"},
      {"depth tolerance zero", [](JobFields& f) { f.depth.tolerance = "0"; }, JobField::DepthLimits, "above 0"},
      {"depth tolerance and limits", [](JobFields& f) { f.depth.lower = "0.3"; }, JobField::DepthLimits,
       "exclude each other"},
      {"depth limit no number", [](JobFields& f) { f.depth.tolerance = "a"; }, JobField::DepthLimits,
       "tolerance of the depth"},
      {"width missing", [](JobFields& f) { f.width.nominal = ""; }, JobField::Width, "nominal width is missing"},
      {"width too narrow", [](JobFields& f) { f.width = {"0.1", "", "", ""}; }, JobField::Width, "outside 0.2 .. 8 mm"},
      {"width limits crossed", [](JobFields& f) { f.width.lower = "1.6"; }, JobField::WidthLimits, "not below"},
      {"width nominal outside", [](JobFields& f) { f.width.upper = "1.38"; }, JobField::WidthLimits,
       "nominal width lies outside"},
      {"angle limits without nominal", [](JobFields& f) { f.angle.tolerance = "2"; }, JobField::Angle, "need its nominal"},
      {"angle too wide", [](JobFields& f) { f.angle.nominal = "95"; }, JobField::Angle, "outside 0 .. 90"},
      {"angle upper limit no number", [](JobFields& f) { f.angle = {"60", "", "", "6O"}; }, JobField::AngleLimits,
       "upper limit of the opening angle"},
      {"unknown material", [](JobFields& f) { f.material = "brass"; }, JobField::Material, "brass"},
      {"note of two lines", [](JobFields& f) { f.note = "one\ntwo"; }, JobField::Note, "one line"},
  };
  // Each case gets fresh fields from Valid(), so a change made by one lambda never carries into
  // the next case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    JobFields fields = Valid();
    c.change(fields);
    const JobEntry entry = JobFromFields(fields);
    EXPECT_FALSE(entry.status.ok);
    EXPECT_EQ(entry.field, c.field);
    EXPECT_NE(entry.status.message.find(c.message), std::string::npos) << entry.status.message;
  }
}

// Accepted entries: ± about the nominal, one-sided and two-sided limits, a decimal comma.
TEST(JobEntry, AcceptedEntriesGiveTheirLimits) {
  // The angle uses a decimal comma: "60,5" reads as 60.5, and its tolerance of 1.5 gives the lower
  // limit 59.
  JobFields fields = Valid();
  fields.angle = {"60,5", "1.5", "", ""};
  fields.material = "bevel";
  fields.note = "Line 3";
  JobEntry entry = JobFromFields(fields);
  ASSERT_TRUE(entry.status.ok) << entry.status.message;
  const Job& job = entry.job;
  EXPECT_EQ(job.id, "MX-12");
  EXPECT_DOUBLE_EQ(job.depth, 0.35);
  // 0.35 ± 0.02 gives the limits 0.33 and 0.37.
  EXPECT_DOUBLE_EQ(*job.depthTolerance.lower, 0.33);
  EXPECT_DOUBLE_EQ(*job.depthTolerance.upper, 0.37);
  EXPECT_DOUBLE_EQ(*job.widthTolerance.lower, 1.35);
  EXPECT_DOUBLE_EQ(*job.widthTolerance.upper, 1.5);
  EXPECT_DOUBLE_EQ(*job.angle, 60.5);
  EXPECT_DOUBLE_EQ(*job.angleTolerance.lower, 59);
  EXPECT_EQ(job.material, "bevel");
  EXPECT_EQ(job.note, "Line 3");

  // Only an upper limit is given, so the lower limit stays unset; the empty angle field leaves
  // job.angle unset.
  fields = Valid();
  fields.depth = {"0.35", "", "", "0.4"};
  entry = JobFromFields(fields);
  ASSERT_TRUE(entry.status.ok) << entry.status.message;
  EXPECT_FALSE(entry.job.depthTolerance.lower);
  EXPECT_DOUBLE_EQ(*entry.job.depthTolerance.upper, 0.4);
  EXPECT_FALSE(entry.job.angle);
}

// A job shown in the fields and read back is the same job.
TEST(JobEntry, FieldsOfAJobReadBackToIt) {
  Job job;
  job.id = "R7";
  job.depth = 0.8;
  job.depthTolerance = {0.75, 0.85};
  job.width = 2.25;
  job.widthTolerance = {2.2, std::nullopt};
  job.angle = 45;
  job.angleTolerance = {44, 47};
  job.material = "pertinax";
  job.note = "n";
  // The depth limits 0.75 .. 0.85 lie evenly about 0.8 and come back as the tolerance 0.05; the
  // angle limits 44 .. 47 do not lie evenly about 45 and come back as two limits; the missing
  // width upper limit shows as an empty field.
  const JobFields fields = FieldsOfJob(job);
  EXPECT_EQ(fields.depth.nominal, "0.8");
  EXPECT_EQ(fields.depth.tolerance, "0.05");
  EXPECT_EQ(fields.width.lower, "2.2");
  EXPECT_EQ(fields.width.upper, "");
  EXPECT_EQ(fields.angle.lower, "44");
  EXPECT_EQ(fields.angle.upper, "47");
  const JobEntry entry = JobFromFields(fields);
  ASSERT_TRUE(entry.status.ok) << entry.status.message;
  EXPECT_EQ(JobsText({entry.job}), JobsText({job}));
}

// IDs compare without regard to case: "a" replaces "A" in place and keeps its position, a new ID
// is appended at the end, and removing "b" takes "B" once, so the second call finds nothing.
TEST(JobEntry, PutReplacesByIdAndRemoveTakesIt) {
  Job a;
  a.id = "A";
  a.depth = 1;
  Job b = a;
  b.id = "B";
  std::vector<Job> jobs{a, b};
  Job replaced = a;
  replaced.id = "a";
  replaced.depth = 2;
  PutJob(jobs, replaced);
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(jobs[0].id, "a");
  EXPECT_DOUBLE_EQ(jobs[0].depth, 2);
  Job c = a;
  c.id = "C";
  PutJob(jobs, c);
  ASSERT_EQ(jobs.size(), 3u);
  EXPECT_EQ(jobs[2].id, "C");
  EXPECT_TRUE(RemoveJob(jobs, "b"));
  EXPECT_FALSE(RemoveJob(jobs, "b"));
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(jobs[1].id, "C");
}

}  // namespace
