#pragma once

// Statistics of a selection of the history, per characteristic: n, mean,
// standard deviation, minimum and maximum, and with both limits of a
// tolerance the process capabilities Cp and Cpk (docs/history.md); and the
// points a chart of many values draws.

#include <optional>
#include <vector>

#include "history/history.h"
#include "measure/verdict.h"

struct SelectionStatistics {
  long long n = 0;
  double mean = 0;
  double stddev = 0;  // with n - 1; 0 for fewer than two values
  double min = 0;
  double max = 0;
  // With a lower and an upper limit and a standard deviation above 0:
  // Cp = (upper - lower) / 6s, Cpk = min(upper - mean, mean - lower) / 3s.
  std::optional<double> cp, cpk;
};

SelectionStatistics Summarise(const std::vector<HistoryValue>& values, const Tolerance& tolerance);

// At most about `maxPoints` of `values` for a chart, in their order: all of
// them when they are few, else the first, the smallest and the largest and
// the last of each of maxPoints / 4 equal runs, so that no outlier is lost.
std::vector<HistoryValue> ChartPoints(const std::vector<HistoryValue>& values, std::size_t maxPoints);
