#pragma once

// --record of vqx scan and vqx analyse: the measurement into the history of
// the home folder, and of the shop's server when --history-db or the key
// HISTORYDB of the home folder's VELDRAQX.INI names one.

#include <filesystem>
#include <string>

#include "base/bitmap.h"
#include "cli/arguments.h"
#include "cli/measurement_report.h"
#include "history/shared_history.h"
#include "measure/material.h"
#include "measure/records.h"
#include "platform/file_status.h"

// The home folder of the history: --home, else the working folder.
std::filesystem::path HistoryHome(const ParsedArguments& parsed);

// The home folder and the server of --history-db, else of HISTORYDB in the
// home folder's VELDRAQX.INI. Fails for an address that holds a password or
// cannot be read (a usage error).
FileStatus HistoryPlaceOf(const ParsedArguments& parsed, HistoryPlace& place);

// The server HISTORYDB of the home folder's VELDRAQX.INI names, empty for
// none or one that is refused (the captures of vqx calibrate and verify then
// stay in the home folder's file alone).
std::string HistoryServerOfHome(const std::filesystem::path& home);

// Records `report` made with `state` from the calibration of --cal; its id on
// success. With a server that cannot be reached the record is kept in the
// home folder's file to be sent later, and `offline` says so.
FileStatus RecordReport(const ParsedArguments& parsed, const MeasurementReport& report, const MeasureState& state,
                        Material material, const Bitmap& toolImage, long long& id, std::string& offline);

// "history offline: <why>; N records wait in <file> ..." for an outcome that failed.
std::string OfflineText(const SyncOutcome& sync, const std::filesystem::path& home);
