/*
 * Builds the clock, the time stamps, the folder names and the file names for stored reports.
 * ReportFileName joins a serial or JOB ID part, made fit for a file name, with a time stamp and a
 * copy number. It keeps the whole name within kMaxFileNameBytes by shortening only the serial or
 * JOB ID part.
 */
#include "report/report_names.h"

#include "platform/atomic_file.h"

#include <cstdio>
#include <string_view>

ReportClock SystemReportClock() {
  return [] {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the caller's struct, so calls to the clock share no static buffer.
    localtime_r(&now, &local);
    return local;
  };
}

std::string FileTimeStamp(const std::tm& t) {
  char text[64];
  // tm_year counts from 1900 and tm_mon from 0, hence the offsets that produce YYYYMMDD_HHMMSS.
  std::snprintf(text, sizeof text, "%04d%02d%02d_%02d%02d%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                t.tm_min, t.tm_sec);
  return text;
}

std::string HeaderTimeStamp(const std::tm& t) {
  char text[64];
  std::snprintf(text, sizeof text, "%02d.%02d.%04d-%02d:%02d:%02d", t.tm_mday, t.tm_mon + 1, t.tm_year + 1900, t.tm_hour,
                t.tm_min, t.tm_sec);
  return text;
}

std::string FileNamePart(const std::string& text) {
  constexpr std::string_view kForbidden = "<>:\"/\\|?*";
  std::string part = text;
  for (char& c : part) {
    const auto u = static_cast<unsigned char>(c);
    // Bytes 0x80 and above pass unchanged, so the UTF-8 characters of an ID survive.
    if (u < 0x20 || u == 0x7F || kForbidden.find(c) != std::string_view::npos) c = '_';
  }
  return part;
}

std::string JobIdFileNamePart(const std::string& jobId) {
  // These three would give an empty part or a folder reference.
  if (jobId.empty() || jobId == "." || jobId == "..") return "DEFAULT";
  return FileNamePart(jobId);
}

std::string ReportFolderName(int kind) {
  switch (kind) {
    case kCalibrationCertificate: return "CALReports";
    case kMeasurementReport:
    case kStoredResultsReport: return "Reports";
    case kVerificationReport: return "VerifyReports";
    default: return {};
  }
}

std::string ReportFileName(int kind, const std::string& serial, const std::string& jobId, const std::string& stamp,
                           int copy) {
  const bool measurement = kind == kMeasurementReport || kind == kStoredResultsReport;
  const std::string prefix = measurement ? "VQX_" : "";
  const std::string middle = measurement ? "_" + stamp : "_VQX_" + stamp;
  const std::string suffix = (copy > 1 ? "_" + std::to_string(copy) : std::string()) + ".pdf";
  const std::string part = measurement ? JobIdFileNamePart(jobId) : FileNamePart(serial);
  const std::size_t fixed = prefix.size() + middle.size() + suffix.size();
  // The prefix, the stamp and the suffix always stay whole. For a measurement report with a
  // 15-character stamp and copy 1, fixed is 4 + 16 + 4 = 24, which leaves 231 bytes for the JOB
  // ID.
  const std::size_t room = kMaxFileNameBytes > fixed ? kMaxFileNameBytes - fixed : 0;
  return prefix + Utf8Prefix(part, room) + middle + suffix;
}
