#pragma once

// Where a report goes and what it is called.

#include <ctime>
#include <filesystem>
#include <functional>
#include <cstddef>
#include <string>

// The report kinds (the Index of CreatePDF).
enum ReportKind : int {
  kCalibrationCertificate = 0,
  kMeasurementReport = 1,
  kStoredResultsReport = 2,
  kVerificationReport = 3,
};

// The local date and time a report is stamped with; injectable for tests.
using ReportClock = std::function<std::tm()>;
ReportClock SystemReportClock();

// "20160308_090507" for the file name.
std::string FileTimeStamp(const std::tm& time);
// "08.03.2016-09:05:07" for the report header (sdr).
std::string HeaderTimeStamp(const std::tm& time);

// `text` as a part of a file name: every character a file name cannot hold
// here or on Windows (path separators, control characters, < > : " | ? *)
// becomes "_", so a name can neither leave its folder nor fail to be copied.
std::string FileNamePart(const std::string& text);

// The JOB ID as a part of a file name: FileNamePart, and "DEFAULT" for an
// empty ID, "." or "..". The report itself prints the ID as typed.
std::string JobIdFileNamePart(const std::string& jobId);

// The longest file name a folder holds, in bytes.
constexpr std::size_t kMaxFileNameBytes = 255;
// The longest JOB ID that names a report file whole ("VQX_" + ID + "_" +
// time stamp + ".pdf" in kMaxFileNameBytes): the length JobIDEdit takes.
constexpr int kMaxJobIdLength = static_cast<int>(kMaxFileNameBytes) - 4 - 16 - 4;

// "CALReports", "Reports" or "VerifyReports"; empty for other kinds.
std::string ReportFolderName(int kind);

// The file name of a report: serial + "_VQX_" + stamp + ".pdf" for kinds 0
// and 3, "VQX_" + JOB ID part + "_" + stamp + ".pdf" for kinds 1 and 2.
// `copy` 2, 3, ... numbers a report whose name the same second took already:
// "_2" before ".pdf". A name never exceeds kMaxFileNameBytes: a longer JOB ID
// (or serial) part is cut at a character boundary.
std::string ReportFileName(int kind, const std::string& serial, const std::string& jobId, const std::string& stamp,
                           int copy = 1);
