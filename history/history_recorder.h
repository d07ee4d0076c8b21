#pragma once

// Records measurements one after another on a thread of its own, so that
// keeping a measurement's tool image (a lossless picture of some hundred
// milliseconds) never holds up the window that measured it. Records are
// written in the order they were given; each is reported when it is
// committed or has failed; the recorder finishes what it was given before it
// is destroyed, so a measurement handed over is never dropped by closing.
// With a shop's server, each record is sent after it is written, and Sync
// sends what still waits (at start and now and then), on the same thread, so
// records and syncs keep their order and the window never waits for the
// network.

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "base/bitmap.h"
#include "history/history.h"
#include "history/shared_history.h"
#include "platform/file_status.h"

class HistoryRecorder {
public:
  // Called on the recorder's thread after each record, with the record (its
  // id set when it was written) and the outcome.
  using Done = std::function<void(const HistoryRecord& record, const FileStatus& status)>;
  // Called on the recorder's thread after each sending to a server (with a
  // record or by Sync): whether it went and how many records still wait.
  using Sent = std::function<void(const SyncOutcome& outcome)>;

  explicit HistoryRecorder(Done done, Sent sent = {});
  ~HistoryRecorder();
  HistoryRecorder(const HistoryRecorder&) = delete;
  HistoryRecorder& operator=(const HistoryRecorder&) = delete;

  // Queues `record` for the history of `place`, with its tool image when given.
  void Record(HistoryPlace place, HistoryRecord record, std::optional<Bitmap> image,
              std::filesystem::path calibrationFile);
  // Queues the sending of the records that wait in the file of `place`, and
  // the refreshing of the home folder's copy of the shop's job catalogue
  // (nothing without a server).
  void Sync(HistoryPlace place);
  // Returns when everything queued so far has been written (or has failed).
  void WaitIdle();

private:
  struct Job {
    HistoryPlace place;
    bool syncOnly = false;
    HistoryRecord record;
    std::optional<Bitmap> image;
    std::filesystem::path calibrationFile;
  };
  void Run();
  // The sender of `server`, made at its first use: its connection is kept.
  HistorySender* SenderOf(const std::string& server);

  Done done_;
  Sent sent_;
  std::unique_ptr<HistorySender> sender_;  // used on the recorder's thread only
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Job> queue_;
  bool busy_ = false;
  bool stopping_ = false;
  std::thread thread_;  // last: started when everything above exists
};
