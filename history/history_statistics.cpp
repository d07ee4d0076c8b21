/*
 * Summarises a selection of history values: count, range, mean, sample standard deviation and,
 * with both tolerance limits, process capability. ChartPoints thins long series for charting while
 * keeping each run's extremes.
 */
#include "history/history_statistics.h"

#include <algorithm>
#include <cmath>

SelectionStatistics Summarise(const std::vector<HistoryValue>& values, const Tolerance& tolerance) {
  SelectionStatistics s;
  if (values.empty()) return s;
  // Welford's running mean and sum of squares: values near 1 mm with
  // deviations of micrometres lose nothing to cancellation.
  double mean = 0, squares = 0;
  s.min = s.max = values.front().value;
  for (const HistoryValue& v : values) {
    ++s.n;
    const double delta = v.value - mean;
    mean += delta / static_cast<double>(s.n);
    squares += delta * (v.value - mean);
    s.min = std::min(s.min, v.value);
    s.max = std::max(s.max, v.value);
  }
  s.mean = mean;
  // Divides by n - 1 (sample deviation). Example: 1.000 and 1.002 give mean 1.001, squares
  // 0.000002 and deviation 0.001414; with limits 0.99 and 1.01, cp is 2.36 and cpk 2.12.
  s.stddev = s.n > 1 ? std::sqrt(squares / static_cast<double>(s.n - 1)) : 0;
  if (tolerance.lower && tolerance.upper && s.stddev > 0) {
    s.cp = (*tolerance.upper - *tolerance.lower) / (6 * s.stddev);
    s.cpk = std::min(*tolerance.upper - s.mean, s.mean - *tolerance.lower) / (3 * s.stddev);
  }
  return s;
}

std::vector<HistoryValue> ChartPoints(const std::vector<HistoryValue>& values, std::size_t maxPoints) {
  // Each equal share of the series keeps its first, lowest, highest and last point, giving at most
  // maxPoints points (at least 4). Example: 1000 values and maxPoints 400 give 100 runs of 10.
  if (values.size() <= std::max<std::size_t>(maxPoints, 4)) return values;
  const std::size_t runs = std::max<std::size_t>(maxPoints / 4, 1);
  std::vector<HistoryValue> points;
  points.reserve(runs * 4);
  for (std::size_t r = 0; r < runs; ++r) {
    const std::size_t begin = values.size() * r / runs;
    const std::size_t end = values.size() * (r + 1) / runs;
    if (begin == end) continue;
    std::size_t low = begin, high = begin;
    for (std::size_t i = begin; i < end; ++i) {
      if (values[i].value < values[low].value) low = i;
      if (values[i].value > values[high].value) high = i;
    }
    // In their order of time, each index once.
    std::size_t picked[] = {begin, low, high, end - 1};
    // Sorting puts the picks in time order and brings equal indices together, so the check below
    // writes each only once.
    std::sort(std::begin(picked), std::end(picked));
    for (std::size_t k = 0; k < 4; ++k) {
      if (k == 0 || picked[k] != picked[k - 1]) points.push_back(values[picked[k]]);
    }
  }
  return points;
}
