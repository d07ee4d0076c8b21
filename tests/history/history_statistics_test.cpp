/*
 * Tests the summary statistics and chart thinning of a selection of history values, and the
 * background recorder that writes history records. Summarise is checked against a table of cases
 * for mean, spread, extremes and the two capabilities, and ChartPoints against a long series with
 * two outliers. HistoryRecorder is driven with good and failing destinations, and its callback
 * gathers each record's id and status under a mutex. The database is then read back to see what
 * was written.
 */
#include "history/history_statistics.h"

#include <gtest/gtest.h>

#include <cmath>

#include "history/history_recorder.h"
#include "platform/atomic_file.h"
#include "tests/temp_folder.h"

namespace {

// Ids count up from 1 and the times are "t1", "t2", …, so each value can be told apart by id and
// time. The braced initialiser evaluates ++id before to_string(id), so the first value gets id 1
// and time "t1".
std::vector<HistoryValue> Values(std::initializer_list<double> list) {
  std::vector<HistoryValue> values;
  long long id = 0;
  for (double v : list) values.push_back({++id, "t" + std::to_string(id), v});
  return values;
}

TEST(HistoryStatistics, SummaryAndCapabilities) {
  // The expected spread uses the n − 1 divisor. For 0.50, 0.51 and 0.52 the deviations are −0.01,
  // 0 and 0.01, their squares sum to 0.0002, and 0.0002 / 2 gives σ = 0.01. Cp is the tolerance
  // width over 6σ, and Cpk is the smaller distance from the mean to a limit over 3σ.
  const struct {
    std::vector<HistoryValue> values;
    Tolerance tolerance;
    double mean, stddev, min, max;
    std::optional<double> cp, cpk;
  } cases[] = {
      // Cp = 0.08 / 0.06, Cpk = min(0.04, 0.04) / 0.03.
      {Values({0.50, 0.51, 0.52}), {0.47, 0.55}, 0.51, 0.01, 0.50, 0.52, 0.08 / 0.06, 0.04 / 0.03},
      // Off centre: Cpk from the nearer limit, 0.01 / 0.03.
      {Values({0.50, 0.51, 0.52}), {0.43, 0.52 + 0.00}, 0.51, 0.01, 0.50, 0.52, 0.09 / 0.06, 0.01 / 0.03},
      // Outside the tolerance: a negative Cpk.
      {Values({0.50, 0.51, 0.52}), {0.40, 0.50}, 0.51, 0.01, 0.50, 0.52, 0.10 / 0.06, -0.01 / 0.03},
      // One limit only: no capability.
      {Values({0.50, 0.51, 0.52}), {std::nullopt, 0.55}, 0.51, 0.01, 0.50, 0.52, std::nullopt, std::nullopt},
      // One value, or all alike: no spread, no capability.
      {Values({0.7}), {0.6, 0.8}, 0.7, 0, 0.7, 0.7, std::nullopt, std::nullopt},
      {Values({0.7, 0.7, 0.7}), {0.6, 0.8}, 0.7, 0, 0.7, 0.7, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    const SelectionStatistics s = Summarise(c.values, c.tolerance);
    EXPECT_EQ(s.n, static_cast<long long>(c.values.size()));
    EXPECT_NEAR(s.mean, c.mean, 1e-12);
    EXPECT_NEAR(s.stddev, c.stddev, 1e-12);
    EXPECT_EQ(s.min, c.min);
    EXPECT_EQ(s.max, c.max);
    // ASSERT rather than EXPECT, so a missing optional stops the case before it is dereferenced.
    ASSERT_EQ(s.cp.has_value(), c.cp.has_value());
    if (c.cp) EXPECT_NEAR(*s.cp, *c.cp, 1e-9);
    ASSERT_EQ(s.cpk.has_value(), c.cpk.has_value());
    if (c.cpk) EXPECT_NEAR(*s.cpk, *c.cpk, 1e-9);
  }
  // An empty selection is accepted; only its count is checked.
  EXPECT_EQ(Summarise({}, {0.1, 0.2}).n, 0);
}

// Micrometres of spread on a large value over many measurements: a sum of
// squares taken naively would lose them.
TEST(HistoryStatistics, SpreadOfManyCloseValues) {
  std::vector<HistoryValue> values;
  // The values alternate ±1e-6 around 4000 and carry empty times. The mean is 4000, and σ stays
  // about 1e-6 since n / (n − 1) is close to 1 for 100000 values.
  for (int i = 0; i < 100000; ++i) values.push_back({i, "", 4000.0 + (i % 2 ? 1e-6 : -1e-6)});
  // An empty tolerance means no limits, so only the summary matters here.
  const SelectionStatistics s = Summarise(values, {});
  EXPECT_NEAR(s.mean, 4000.0, 1e-9);
  EXPECT_NEAR(s.stddev, 1e-6, 1e-9);
}

TEST(HistoryStatistics, ChartPointsKeepOrderEndsAndOutliers) {
  const std::vector<HistoryValue> few = Values({0.5, 0.6, 0.4});
  // Fewer points than the limit of 2000 come back unthinned.
  ASSERT_EQ(ChartPoints(few, 2000).size(), 3u);

  std::vector<HistoryValue> many;
  for (int i = 0; i < 100000; ++i) many.push_back({i, "", 0.5 + 0.001 * std::sin(i * 0.01)});
  // The sine only moves the values by ±0.001, so 0.9 and 0.1 stand far out of the rest.
  many[54321].value = 0.9;   // a single bad channel
  many[77777].value = 0.1;
  const std::vector<HistoryValue> points = ChartPoints(many, 2000);
  // 100000 points must be thinned to at most 2000 but no fewer than 1000. The first and last ids
  // must be kept, the order must be kept, and both outliers must survive.
  EXPECT_LE(points.size(), 2000u);
  EXPECT_GE(points.size(), 1000u);
  EXPECT_EQ(points.front().id, 0);
  EXPECT_EQ(points.back().id, 99999);
  bool high = false, low = false;
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (i) EXPECT_LT(points[i - 1].id, points[i].id);
    high = high || points[i].id == 54321;
    low = low || points[i].id == 77777;
  }
  EXPECT_TRUE(high);
  EXPECT_TRUE(low);
}

// A record stamped with the current time and a fixed serial, with the depth taken from the
// argument.
HistoryRecord Record(double depth) {
  HistoryRecord r;
  r.time = NowIso8601();
  r.serial = "00042";
  r.depthMm = depth;
  return r;
}

// Everything handed to the recorder is written, in order, even when it is
// destroyed at once; a failure is reported and the next record goes on.
TEST(HistoryRecorder, RecordsInOrderAndFinishesBeforeItStops) {
  TempFolder home;
  TempFolder other;
  // A plain file stands where a home folder is expected, so recording into that path must fail.
  const std::filesystem::path blocked = other / "not a folder";
  WriteBytes(blocked, "a file where the home folder should be");
  std::vector<std::pair<long long, bool>> done;
  // The callback may run on another thread than the test, so the list it fills is guarded.
  std::mutex mutex;
  {
    HistoryRecorder recorder([&](const HistoryRecord& r, const FileStatus& status) {
      std::lock_guard lock(mutex);
      done.push_back({r.id, status.ok});
      if (!status.ok) EXPECT_NE(status.message.find("not a folder"), std::string::npos) << status.message;
    });
    Bitmap image(64, 48);
    // Five records go to the home folder, and only the third (i == 2) carries an image.
    for (int i = 0; i < 5; ++i) recorder.Record(home.Path(), Record(0.5 + i / 100.0), i == 2 ? std::optional(image) : std::nullopt, {});
    recorder.Record(blocked, Record(0.9), std::nullopt, {});
    recorder.Record(home.Path(), Record(0.6), std::nullopt, {});
  }
  // Leaving the block destroys the recorder, and all seven callbacks have run by then. Index 5 is
  // the record sent to the blocked path.
  ASSERT_EQ(done.size(), 7u);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(done[i].second, i != 5) << i;
  std::unique_ptr<HistoryDb> db;
  ASSERT_TRUE(HistoryDb::Open(home.Path(), db, false).ok);
  std::vector<HistoryRecord> all;
  ASSERT_TRUE(db->Query({}, all).ok);
  // Six rows: the failed record is missing and the one after it was still written.
  ASSERT_EQ(all.size(), 6u);
  for (std::size_t i = 0; i + 1 < all.size(); ++i) EXPECT_LT(all[i].id, all[i + 1].id);
  EXPECT_EQ(all[0].depthMm, 0.5);
  // The fifth record's depth is 0.5 + 4 / 100.
  EXPECT_EQ(all[4].depthMm, 0.54);
  EXPECT_EQ(all[5].depthMm, 0.6);
  EXPECT_FALSE(all[2].image.empty());
  // The stored image name is relative to the home folder, and the file exists there.
  EXPECT_TRUE(std::filesystem::exists(home / all[2].image));
  EXPECT_TRUE(all[1].image.empty());
}

}  // namespace
