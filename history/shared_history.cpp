/*
 * Keeps a history offline first. Records go to the gauge's HistoryDb, marked unsent when a server
 * is named, and a HistorySender then sends them in batches, marking each batch sent only after the
 * server took it. Readers, OpenHistory and LoadCatalogue, prefer the server and fall back to the
 * home folder's file, telling the reason through `offline`. Catalogue edits go only to a named
 * server, and KeepCopy refreshes the local copy after each successful read or write.
 */
#include "history/shared_history.h"

#include <utility>

#include "history/history_server.h"
#include "platform/profile_file.h"

namespace {

// Records per transaction of a sync: a dropped connection repeats at most these.
constexpr long long kSyncBatch = 500;

// Keeps the server's catalogue as the home folder's copy when it differs.
void KeepCopy(const std::filesystem::path& home, const std::vector<Job>& jobs) {
  // An unreadable or differing copy is rewritten; an equal one, compared by its text, is left
  // untouched so its file is not written on every look-up.
  std::vector<Job> copy;
  if (LoadJobs(JobFile(home), copy).ok && JobsText(copy) == JobsText(jobs)) return;
  // A copy that cannot be written only leaves an older one for offline look-ups.
  SaveJobs(home, "the copy of the shared job catalogue", jobs);
}

}  // namespace

FileStatus ChooseHistoryServer(const std::optional<std::string>& commandLine, const std::filesystem::path& settingsFile,
                               std::string& server) {
  // A given command line wins even when empty, which turns off the settings key; 1024 is the read
  // buffer's size.
  std::string chosen = commandLine ? *commandLine : ReadProfileString("VELDRAQX", kHistoryServerKey, "", 1024, settingsFile);
  if (!chosen.empty()) {
    // An empty choice means no server and is not checked.
    if (FileStatus usable = CheckHistoryServerAddress(chosen); !usable.ok) {
      // The message is prefixed with its source, e.g. "--history-db: " or the settings file and
      // key.
      usable.message = (commandLine ? std::string("--history-db: ")
                                    : QuotedPath(settingsFile) + ", key " + kHistoryServerKey + ": ") +
                       usable.message;
      return usable;
    }
  }
  // On failure `server` is left as it was.
  server = std::move(chosen);
  return FileStatus::Success();
}

HistorySender::HistorySender(std::string server) : server_(std::move(server)) {}

HistorySender::~HistorySender() = default;

SyncOutcome HistorySender::Sync(HistoryDb& local) {
  SyncOutcome outcome;
  std::vector<HistoryRecord> batch;
  // A failure to read the unsent records returns before any connection is tried.
  if (outcome.status = local.Unsent(batch, kSyncBatch); !outcome.status.ok) return outcome;
  // A kept connection may have been closed by the server since (a restart):
  // it gets one new try before the history counts as offline.
  bool proven = false;
  // Connected even with nothing to send: whether the server answers is what the program shows.
  if (!connection_) {
    // The connection is made even with an empty batch, and a fresh connection is already proven,
    // so it gets no retry.
    outcome.status = HistoryServer::Connect(server_, connection_);
    proven = true;
  }
  while (outcome.status.ok && !batch.empty()) {
    long long stored = 0;
    outcome.status = connection_->Send(batch, stored);
    // A failed send on a connection kept from an earlier sync gets one reconnection; `continue`
    // resends the same batch.
    if (!outcome.status.ok && !proven) {
      proven = true;
      if (outcome.status = HistoryServer::Connect(server_, connection_); outcome.status.ok) continue;
    }
    if (!outcome.status.ok) break;
    // After one success, a later failure is not retried.
    proven = true;
    std::vector<long long> ids;
    for (const HistoryRecord& r : batch) ids.push_back(r.id);
    // Marked only after the server's commit: a failure here sends them again, and the server keeps them once.
    if (outcome.status = local.MarkSent(ids); !outcome.status.ok) break;
    outcome.sent += stored;
    // E.g. a batch of 500 of which the server stored 480 counts 20 as repeated.
    outcome.repeated += static_cast<long long>(batch.size()) - stored;
    // The loop ends when no unsent record is left or a step fails.
    outcome.status = local.Unsent(batch, kSyncBatch);
  }
  // Any failure drops the connection so that the next Sync connects anew.
  if (!outcome.status.ok) connection_.reset();
  // Waiting is counted after failures too, so the outcome always tells how many remain.
  local.CountUnsent(outcome.waiting);
  return outcome;
}

// The temporary sender's connection ends with this call.
SyncOutcome SyncHistory(HistoryDb& local, const std::string& server) { return HistorySender(server).Sync(local); }

SyncOutcome SyncHistory(const HistoryPlace& place, HistorySender* sender) {
  SyncOutcome outcome;
  std::unique_ptr<HistoryDb> local;
  if (outcome.status = HistoryDb::Open(place.home, local); !outcome.status.ok) return outcome;
  // Without a server the file is still opened, so a failure to open it is reported, but nothing is
  // sent.
  if (place.server.empty()) return outcome;
  return sender ? sender->Sync(*local) : SyncHistory(*local, place.server);
}

FileStatus RecordInHistory(const HistoryPlace& place, HistoryRecord& record, SyncOutcome* sync, HistorySender* sender) {
  std::unique_ptr<HistoryDb> local;
  if (FileStatus opened = HistoryDb::Open(place.home, local); !opened.ok) return opened;
  return RecordInHistory(*local, place.server, record, sync, sender);
}

FileStatus RecordInHistory(HistoryDb& local, const std::string& server, HistoryRecord& record, SyncOutcome* sync,
                           HistorySender* sender) {
  // Without a server the record is written plainly, with no unsent mark.
  if (server.empty()) return local.Record(record);
  if (FileStatus written = local.RecordUnsent(record); !written.ok) return written;
  SyncOutcome sent = sender ? sender->Sync(local) : SyncHistory(local, server);
  // The send's result reaches only `sync`; the call succeeds once the record is in the file.
  if (sync) *sync = std::move(sent);
  return FileStatus::Success();
}

FileStatus OpenHistory(const HistoryPlace& place, std::unique_ptr<HistoryStore>& store, bool create,
                       std::string* offline) {
  if (!place.server.empty()) {
    std::unique_ptr<HistoryServer> server;
    const FileStatus connected = HistoryServer::Connect(place.server, server);
    if (connected.ok) {
      store = std::move(server);
      return connected;
    }
    // Without `offline`, an unreachable server is the result.
    if (!offline) return connected;
    *offline = connected.message;
  }
  std::unique_ptr<HistoryDb> local;
  if (FileStatus opened = HistoryDb::Open(place.home, local, create); !opened.ok) return opened;
  store = std::move(local);
  return FileStatus::Success();
}

FileStatus LoadCatalogue(const HistoryPlace& place, std::vector<Job>& jobs, std::string* offline) {
  if (!place.server.empty()) {
    std::unique_ptr<HistoryServer> server;
    FileStatus read = HistoryServer::Connect(place.server, server);
    // The catalogue is read only over a connection that opened.
    if (read.ok) read = server->LoadJobs(jobs);
    if (read.ok) {
      KeepCopy(place.home, jobs);
      return read;
    }
    if (!offline) return read;
    *offline = read.message;
  }
  // The copy kept by KeepCopy when the server failed, or the home folder's own file when none is
  // named.
  return LoadJobs(JobFile(place.home), jobs);
}

FileStatus SaveCatalogue(const HistoryPlace& place, std::string_view who, const std::vector<Job>& jobs) {
  if (place.server.empty()) return SaveJobs(place.home, who, jobs);
  std::unique_ptr<HistoryServer> server;
  FileStatus saved = HistoryServer::Connect(place.server, server);
  if (saved.ok) saved = server->SaveJobs(jobs);
  if (!saved.ok) {
    // Nothing is written locally: the copy changes only after the server accepted the save.
    saved.message += "; the shared job catalogue is changed only while its server can be reached";
    return saved;
  }
  KeepCopy(place.home, jobs);
  return saved;
}
