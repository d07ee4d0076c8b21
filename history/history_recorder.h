#pragma once

// Records measurements one after another on a thread of its own, so that
// keeping a measurement's tool image (a lossless picture of some hundred
// milliseconds) never holds up the window that measured it. Records are
// written in the order they were given; each is reported when it is
// committed or has failed; the recorder finishes what it was given before it
// is destroyed, so a measurement handed over is never dropped by closing.

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "base/bitmap.h"
#include "history/history.h"
#include "platform/file_status.h"

class HistoryRecorder {
public:
  // Called on the recorder's thread after each record, with the record (its
  // id set when it was written) and the outcome.
  using Done = std::function<void(const HistoryRecord& record, const FileStatus& status)>;

  explicit HistoryRecorder(Done done);
  ~HistoryRecorder();
  HistoryRecorder(const HistoryRecorder&) = delete;
  HistoryRecorder& operator=(const HistoryRecorder&) = delete;

  // Queues `record` for the history of `home`, with its tool image when given.
  void Record(std::filesystem::path home, HistoryRecord record, std::optional<Bitmap> image,
              std::filesystem::path calibrationFile);
  // Returns when everything queued so far has been written (or has failed).
  void WaitIdle();

private:
  struct Job {
    std::filesystem::path home;
    HistoryRecord record;
    std::optional<Bitmap> image;
    std::filesystem::path calibrationFile;
  };
  void Run();

  Done done_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Job> queue_;
  bool busy_ = false;
  bool stopping_ = false;
  std::thread thread_;  // last: started when everything above exists
};
