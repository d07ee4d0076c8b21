/*
 * Tests the gauge capability study on two levels. StudyOf turns the captures of one
 * characteristic, with an optional reference and tolerance range, into a count, mean, standard
 * deviation, bias, Cg, Cgk and a capable flag. Each of these is left empty where it cannot be
 * computed. ReadGaugeStudies reads records from a HistoryDb, keeps only the verification captures
 * that pass the filter, and builds one study per session with a depth and a width study inside it.
 */
#include "history/gauge_study.h"

#include <gtest/gtest.h>

#include "tests/temp_folder.h"

namespace {

// Cg, Cgk worked out by hand: s is exactly d for {a - d, a, a + d}.
TEST(GaugeStudy, IndicesOfOneCharacteristic) {
  // Each empty optional in a case states that StudyOf must leave that result empty, not just that
  // the test does not check it.
  struct Case {
    const char* what;
    std::vector<double> values;
    std::optional<double> reference, range;
    double mean;
    std::optional<double> s, bias, cg, cgk;
    std::optional<bool> capable;
  } cases[] = {
      // 0.2 * 0.02 / (6 * 0.0005) = 1.333.., (0.002 - 0) / 0.0015 = 1.333..
      {"centred, just capable", {0.5195, 0.5200, 0.5205}, 0.520, 0.02, 0.520, 0.0005, 0.0, 4.0 / 3, 4.0 / 3, true},
      // bias 0.003 above 0.1 T = 0.002: (0.002 - 0.003) / 0.0015
      {"bias beyond 0.1 T", {0.5225, 0.5230, 0.5235}, 0.520, 0.02, 0.523, 0.0005, 0.003, 4.0 / 3, -2.0 / 3, false},
      // a bias below the reference counts by its size: (0.004 - 0.001) / 0.0015
      {"bias below", {2.9985, 2.9990, 2.9995}, 3.000, 0.04, 2.999, 0.0005, -0.001, 8.0 / 3, 2.0, true},
      // 0.008 / 0.012 and 0.004 / 0.006
      {"wide spread", {2.998, 3.000, 3.002}, 3.000, 0.04, 3.000, 0.002, 0.0, 2.0 / 3, 2.0 / 3, false},
      {"no spread", {0.52, 0.52, 0.52}, 0.520, 0.02, 0.52, 0.0, 0.0, {}, {}, {}},
      {"one capture", {0.523}, 0.520, 0.02, 0.523, {}, 0.003, {}, {}, {}},
      {"no reference", {1, 2, 3}, {}, {}, 2, 1.0, {}, {}, {}, {}},
  };
  // Two results match only when both are empty, or when both are set and differ by less than 1e-9,
  // so a value that appears where none is expected fails.
  auto near = [](const std::optional<double>& got, const std::optional<double>& want) {
    return got.has_value() == want.has_value() && (!got || std::abs(*got - *want) < 1e-9);
  };
  for (const Case& k : cases) {
    const CharacteristicStudy study = StudyOf(k.values, k.reference, k.range);
    EXPECT_EQ(study.n, static_cast<int>(k.values.size())) << k.what;
    EXPECT_EQ(study.reference, k.reference) << k.what;
    EXPECT_TRUE(near(study.mean, k.mean)) << k.what;
    EXPECT_TRUE(near(study.s, k.s)) << k.what << " s " << study.s.value_or(-1);
    EXPECT_TRUE(near(study.bias, k.bias)) << k.what << " bias " << study.bias.value_or(-1);
    EXPECT_TRUE(near(study.cg, k.cg)) << k.what << " Cg " << study.cg.value_or(-1);
    EXPECT_TRUE(near(study.cgk, k.cgk)) << k.what << " Cgk " << study.cgk.value_or(-1);
    EXPECT_EQ(study.capable, k.capable) << k.what;
  }
  // With no captures there is no mean, even though a reference and a range are given.
  EXPECT_FALSE(StudyOf({}, 0.52, 0.02).mean);
}

HistoryRecord Capture(const std::string& purpose, const std::string& serial, const std::string& session,
                      const std::string& time, double depth, double width) {
  // Every capture gets the same reference 0.520 / 3.000, so each session's bias is measured
  // against these values.
  HistoryRecord r;
  r.purpose = purpose;
  r.serial = serial;
  r.session = session;
  r.time = time;
  r.depthMm = depth;
  r.widthMm = width;
  r.referenceDepthMm = 0.520;
  r.referenceWidthMm = 3.000;
  r.toleranceDepthMm = 0.01;  // ± half-widths: T is twice them
  r.toleranceWidthMm = 0.02;
  return r;
}

// One study per verification session of the gauge asked for, oldest first;
// measurements, calibrations and other gauges stay out.
TEST(GaugeStudy, OnePerVerificationSessionFromTheHistory) {
  TempFolder home;
  std::unique_ptr<HistoryDb> db;
  ASSERT_TRUE(HistoryDb::Open(home.Path(), db).ok);
  std::vector<HistoryRecord> records = {
      Capture("verification", "00042", "b", "2026-12-11T10:00:00+01:00", 0.5195, 2.9985),
      Capture("verification", "00042", "a", "2026-12-10T09:00:00+01:00", 0.5225, 2.998),
      Capture("verification", "00042", "b", "2026-12-11T10:00:01+01:00", 0.5200, 2.9990),
      Capture("verification", "00042", "a", "2026-12-10T09:00:01+01:00", 0.5230, 3.000),
      Capture("verification", "00042", "b", "2026-12-11T10:00:02+01:00", 0.5205, 2.9995),
      Capture("verification", "00042", "a", "2026-12-10T09:00:02+01:00", 0.5235, 3.002),
      Capture("verification", "00077", "c", "2026-12-10T08:00:00+01:00", 0.52, 3.0),
      Capture("calibration", "00042", "d", "2026-12-09T08:00:00+01:00", 2.1, 3.0),
      Capture("measurement", "00042", "", "2026-12-09T08:00:00+01:00", 0.6, 1.2),
  };
  // This record is the second capture of session b, so session b's width study has n 2 while its
  // depth study has 3.
  records[2].widthMm.reset();  // no width found: it counts for the depth only
  for (HistoryRecord& r : records) ASSERT_TRUE(db->Record(r).ok);

  std::vector<GaugeStudy> studies;
  HistoryFilter gauge;
  gauge.serial = "00042";
  // Filtering by serial alone leaves out gauge 00077; the calibration and measurement records are
  // dropped by their purpose, so only sessions a and b remain.
  ASSERT_TRUE(ReadGaugeStudies(*db, gauge, studies).ok);
  ASSERT_EQ(studies.size(), 2u);
  // Session a was recorded after session b but sorts first, because its captures are older.
  EXPECT_EQ(studies[0].session, "a");
  EXPECT_EQ(studies[0].time, "2026-12-10T09:00:00+01:00");
  EXPECT_EQ(studies[0].depth.n, 3);
  // The tolerance is the full range T: twice the ± 0.01 and 0.02 half-widths set in Capture.
  EXPECT_EQ(studies[0].depth.tolerance, 0.02);
  EXPECT_EQ(studies[0].width.tolerance, 0.04);
  // Session a's depths are the "bias beyond 0.1 T" case above, so Cgk is (0.002 - 0.003) / 0.0015
  // = -2/3 and the gauge is not capable.
  EXPECT_NEAR(*studies[0].depth.cgk, -2.0 / 3, 1e-9);
  EXPECT_EQ(studies[0].capable, false);
  EXPECT_EQ(studies[1].session, "b");
  EXPECT_EQ(studies[1].depth.n, 3);
  EXPECT_EQ(studies[1].width.n, 2);
  EXPECT_EQ(studies[1].depth.capable, true);
  EXPECT_EQ(studies[1].width.reference, 3.000);
  // Without the reset width, the mean is (2.9985 + 2.9995) / 2 = 2.999.
  EXPECT_NEAR(*studies[1].width.mean, 2.999, 1e-9);

  // An empty filter takes every gauge, so gauge 00077's session c is added; its only capture is
  // the oldest, which puts it first.
  ASSERT_TRUE(ReadGaugeStudies(*db, {}, studies).ok);
  ASSERT_EQ(studies.size(), 3u);
  EXPECT_EQ(studies[0].serial, "00077");
  EXPECT_EQ(studies[0].capable, std::nullopt);  // one capture: no indices
}

}  // namespace
