/*
 * Computes gauge capability studies from verification history. Records are grouped by session in
 * the order each session first appears, their depth and width captures collected separately, and
 * each list judged by StudyOf against the reference and tolerance of the session's first record.
 * StudyOf fills mean, bias, spread, cg and cgk in that order and returns early as soon as the data
 * cannot support the next value, so unset optionals mean "not computable".
 */
#include "history/gauge_study.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// Unknown when either side is unknown; otherwise both must be true.
std::optional<bool> Both(const std::optional<bool>& a, const std::optional<bool>& b) {
  if (!a || !b) return std::nullopt;
  return *a && *b;
}

// Tolerances are held as half widths; the study uses the full range, so 0.01 becomes 0.02.
std::optional<double> Range(const std::optional<double>& halfWidth) {
  if (!halfWidth) return std::nullopt;
  return 2 * *halfWidth;
}

}  // namespace

CharacteristicStudy StudyOf(const std::vector<double>& values, std::optional<double> reference,
                            std::optional<double> range) {
  CharacteristicStudy study;
  study.n = static_cast<int>(values.size());
  study.reference = reference;
  study.tolerance = range;
  if (values.empty()) return study;
  double sum = 0;
  for (double v : values) sum += v;
  const double mean = sum / study.n;
  study.mean = mean;
  if (reference) study.bias = mean - *reference;
  // One capture gives a mean and bias but no spread.
  if (study.n < 2) return study;
  // Equal captures have no spread, whatever the rounding of their mean.
  const bool equal = std::all_of(values.begin(), values.end(), [&](double v) { return v == values.front(); });
  double squares = 0;
  for (double v : values) squares += (v - mean) * (v - mean);
  const double s = equal ? 0.0 : std::sqrt(squares / (study.n - 1));
  study.s = s;
  // Without spread, tolerance or reference no index can be formed and capable stays unset.
  if (s == 0 || !range || !study.bias) return study;
  // For example range 0.02, s 0.0005 and bias 0.0005 give cg = 0.004 / 0.003 = 1.33 and cgk =
  // (0.002 - 0.0005) / 0.0015 = 1.0.
  study.cg = 0.2 * *range / (6 * s);
  study.cgk = (0.1 * *range - std::fabs(*study.bias)) / (3 * s);
  study.capable = *study.cg >= kCapableIndex && *study.cgk >= kCapableIndex;
  return study;
}

std::vector<GaugeStudy> GaugeStudies(const std::vector<HistoryRecord>& records) {
  struct Captures {
    const HistoryRecord* first = nullptr;
    std::vector<double> depth, width;
  };
  std::vector<std::string> order;
  std::map<std::string, Captures> sessions;
  for (const HistoryRecord& r : records) {
    // Only verification records belonging to a session are studied.
    if (r.purpose != "verification" || r.session.empty()) continue;
    Captures& c = sessions[r.session];
    // The first record fixes the session's time, serial, file, references and tolerances; `order`
    // keeps first appearance instead of the map's key order.
    if (!c.first) {
      c.first = &r;
      order.push_back(r.session);
    }
    // A missing depth or width is skipped on its own, so the two lists may differ in length.
    if (r.depthMm) c.depth.push_back(*r.depthMm);
    if (r.widthMm) c.width.push_back(*r.widthMm);
  }
  std::vector<GaugeStudy> studies;
  for (const std::string& session : order) {
    const Captures& c = sessions[session];
    GaugeStudy study;
    study.session = session;
    study.time = c.first->time;
    study.serial = c.first->serial;
    study.calibrationFile = c.first->calibrationFile;
    study.depth = StudyOf(c.depth, c.first->referenceDepthMm, Range(c.first->toleranceDepthMm));
    study.width = StudyOf(c.width, c.first->referenceWidthMm, Range(c.first->toleranceWidthMm));
    study.capable = Both(study.depth.capable, study.width.capable);
    studies.push_back(std::move(study));
  }
  return studies;
}

FileStatus ReadGaugeStudies(const HistoryStore& db, HistoryFilter filter, std::vector<GaugeStudy>& studies) {
  // The purpose is forced to verification whatever the caller's filter says.
  filter.purpose = "verification";
  std::vector<HistoryRecord> records;
  if (FileStatus read = db.Query(filter, records); !read.ok) return read;
  studies = GaugeStudies(records);
  return FileStatus::Success();
}
