#pragma once

// One history for all of a shop's gauges, offline first. Every record is
// written to the gauge's own file first; with a shop's server named, it is
// marked unsent there and then sent, after every record still waiting before
// it, in their order. A record leaves the "unsent" mark only after the server
// has committed it, and the server keeps a uid once: a connection that drops
// in the middle of a send loses nothing and duplicates nothing, the next
// sync simply sends again.
//
// The job catalogue is the server's when one is named; the home folder's
// VELDRAQXJOBS.INI then holds the copy of the last look-up, which is what a
// gauge reads while the server cannot be reached. The catalogue is changed
// only on the server: an edit made offline would be lost or would overwrite
// another gauge's, so it is refused until the server is back.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "history/history.h"
#include "measure/job_catalogue.h"
#include "platform/file_status.h"

// The settings key (section [VELDRAQX] of VELDRAQX.INI) naming the shop's server.
inline constexpr const char* kHistoryServerKey = "HISTORYDB";

// Where a program keeps its history: the home folder's file, and the shop's
// server when `server` names one.
struct HistoryPlace {
  HistoryPlace(std::filesystem::path homeFolder, std::string serverAddress = {})
      : home(std::move(homeFolder)), server(std::move(serverAddress)) {}
  std::filesystem::path home;
  std::string server;
};

// The server of --history-db when given, else the key HISTORYDB of
// `settingsFile`; empty for neither. An address with a password is refused
// (the message says where the password belongs).
FileStatus ChooseHistoryServer(const std::optional<std::string>& commandLine, const std::filesystem::path& settingsFile,
                               std::string& server);

struct SyncOutcome {
  long long sent = 0;      // records the server took now
  long long repeated = 0;  // records the server held already (a send cut off after its commit)
  long long waiting = 0;   // records still waiting in the gauge's file
  // A failure: the history is offline; the message names the server and the reason.
  FileStatus status;
};

class HistoryServer;

// Sends the unsent records of a gauge's file to one server in their order,
// in transactions of some hundred records. It keeps its connection from one
// sending to the next (a program that records all day connects once) and
// drops it when a sending fails, so the next one connects anew.
class HistorySender {
public:
  explicit HistorySender(std::string server);
  ~HistorySender();
  HistorySender(const HistorySender&) = delete;
  HistorySender& operator=(const HistorySender&) = delete;

  SyncOutcome Sync(HistoryDb& local);
  const std::string& Server() const { return server_; }

private:
  std::string server_;
  std::unique_ptr<HistoryServer> connection_;
};

// One sending with a connection of its own.
SyncOutcome SyncHistory(HistoryDb& local, const std::string& server);
SyncOutcome SyncHistory(const HistoryPlace& place, HistorySender* sender = nullptr);

// Writes `record` to the home folder's file and, with a server, sends it
// with those still waiting (through `sender` when given, which must be of
// place's server); `sync` tells how the sending went. Fails only when the
// record could not be written to the file.
FileStatus RecordInHistory(const HistoryPlace& place, HistoryRecord& record, SyncOutcome* sync = nullptr,
                           HistorySender* sender = nullptr);
// The same into the gauge's file already open.
FileStatus RecordInHistory(HistoryDb& local, const std::string& server, HistoryRecord& record, SyncOutcome* sync,
                           HistorySender* sender);

// The history to read: the server's when named and reachable; else the home
// folder's file, and `offline` (when given) says why the server was not
// read. Without `offline` an unreachable server is a failure.
FileStatus OpenHistory(const HistoryPlace& place, std::unique_ptr<HistoryStore>& store, bool create,
                       std::string* offline = nullptr);

// The job catalogue (see above); `offline` says why the copy was read.
FileStatus LoadCatalogue(const HistoryPlace& place, std::vector<Job>& jobs, std::string* offline = nullptr);
// Saves the catalogue: on the server when one is named (and its copy in the
// home folder), else the home folder's file. `who` is named to a writer that waits.
FileStatus SaveCatalogue(const HistoryPlace& place, std::string_view who, const std::vector<Job>& jobs);
