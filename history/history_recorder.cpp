/*
 * Runs history recording and server syncing on one background thread that takes jobs from a queue
 * guarded by mutex_. Record and Sync only enqueue and notify changed_. Run takes one job at a time
 * and does the work with the lock released, so callers are never blocked by disk or network. busy_
 * covers the job in progress, so WaitIdle returns only after the last job has finished. The done_
 * and sent_ callbacks run on the recorder's thread.
 */
#include "history/history_recorder.h"

#include <utility>

#include "history/measurement_record.h"

HistoryRecorder::HistoryRecorder(Done done, Sent sent)
    : done_(std::move(done)), sent_(std::move(sent)), thread_([this] { Run(); }) {}

HistoryRecorder::~HistoryRecorder() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  // Run returns only once the queue is empty, so jobs queued before destruction are still written
  // before the join returns.
  thread_.join();
}

void HistoryRecorder::Record(HistoryPlace place, HistoryRecord record, std::optional<Bitmap> image,
                             std::filesystem::path calibrationFile) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back({std::move(place), false, std::move(record), std::move(image), std::move(calibrationFile)});
  }
  changed_.notify_all();
}

void HistoryRecorder::Sync(HistoryPlace place) {
  // Without a server there is nothing to sync, and nothing is queued.
  if (place.server.empty()) return;
  {
    std::lock_guard lock(mutex_);
    queue_.push_back({std::move(place), true, {}, std::nullopt, {}});
  }
  changed_.notify_all();
}

void HistoryRecorder::WaitIdle() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

void HistoryRecorder::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (queue_.empty()) return;  // stopping, and everything is written
    Job job = std::move(queue_.front());
    queue_.pop_front();
    busy_ = true;
    // The lock is released while the job runs, so Record and Sync can queue more work meanwhile.
    lock.unlock();
    if (job.syncOnly) {
      const SyncOutcome outcome = SyncHistory(job.place, SenderOf(job.place.server));
      if (outcome.status.ok) {
        // The look-ups of the window read the copy: brought up to date here, off the window's thread.
        std::vector<::Job> jobs;
        LoadCatalogue(job.place, jobs);
      }
      if (sent_) sent_(outcome);
    } else {
      SyncOutcome outcome;
      const FileStatus status =
          RecordMeasurement(job.place, job.record, job.image ? &*job.image : nullptr, job.calibrationFile, &outcome,
                            SenderOf(job.place.server));
      if (done_) done_(job.record, status);
      // sent_ is called only when a server is set and recording succeeded.
      if (status.ok && !job.place.server.empty() && sent_) sent_(outcome);
    }
    lock.lock();
    busy_ = false;
    changed_.notify_all();
  }
}

HistorySender* HistoryRecorder::SenderOf(const std::string& server) {
  if (server.empty()) return nullptr;
  // The sender is reused while the server stays the same and is replaced when it changes; only
  // Run's thread calls this, so sender_ is used without the lock.
  if (!sender_ || sender_->Server() != server) sender_ = std::make_unique<HistorySender>(server);
  return sender_.get();
}
