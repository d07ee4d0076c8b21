#pragma once

// The type-1 gauge study of one verification: the captures of one session,
// taken of one reference channel, per characteristic (depth, width) against
// the reference and the tolerance the gauge is verified for.
//
//   T    = upper - lower limit = 2 x the recorded half-width (tolerance ±t)
//   bias = mean - reference
//   Cg   = (0.2 T) / (6 s)
//   Cgk  = (0.1 T - |bias|) / (3 s)
//
// with s the standard deviation of the captures (n - 1). Neither index exists
// for fewer than two captures or for s = 0. The gauge is capable for the
// characteristic when Cg >= 1.33 and Cgk >= 1.33.

#include <optional>
#include <string>
#include <vector>

#include "history/history.h"
#include "platform/file_status.h"

// Cg and Cgk from this value on make a capable gauge.
inline constexpr double kCapableIndex = 1.33;

struct CharacteristicStudy {
  int n = 0;                         // captures with a measured value
  std::optional<double> reference;   // mm
  std::optional<double> tolerance;   // T, the whole range, mm
  std::optional<double> mean, s, bias;
  std::optional<double> cg, cgk;
  // Cg and Cgk both at least kCapableIndex; none where either is missing.
  std::optional<bool> capable;
};

// The study of `values` (mm) against `reference` with the tolerance range T
// `range` (both mm; without them there is no bias, Cg or Cgk).
CharacteristicStudy StudyOf(const std::vector<double>& values, std::optional<double> reference,
                            std::optional<double> range);

struct GaugeStudy {
  std::string session;
  std::string time;    // of the session's first capture
  std::string serial;
  std::string calibrationFile;
  CharacteristicStudy depth, width;
  // Capable in depth and width; none where either has no verdict.
  std::optional<bool> capable;
};

// The studies of the verification captures among `records`, one per
// session, in the order of each session's first capture. A session's
// reference and tolerance are those of its first capture.
std::vector<GaugeStudy> GaugeStudies(const std::vector<HistoryRecord>& records);

// The studies of the verification captures recorded in `db` that `filter`
// selects (its purpose is set to "verification"), oldest first: of one gauge
// with filter.serial.
FileStatus ReadGaugeStudies(const HistoryStore& db, HistoryFilter filter, std::vector<GaugeStudy>& studies);
