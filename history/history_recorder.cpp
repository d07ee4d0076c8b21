#include "history/history_recorder.h"

#include <utility>

#include "history/measurement_record.h"

HistoryRecorder::HistoryRecorder(Done done) : done_(std::move(done)), thread_([this] { Run(); }) {}

HistoryRecorder::~HistoryRecorder() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void HistoryRecorder::Record(std::filesystem::path home, HistoryRecord record, std::optional<Bitmap> image,
                             std::filesystem::path calibrationFile) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back({std::move(home), std::move(record), std::move(image), std::move(calibrationFile)});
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
    lock.unlock();
    const FileStatus status =
        RecordMeasurement(job.home, job.record, job.image ? &*job.image : nullptr, job.calibrationFile);
    if (done_) done_(job.record, status);
    lock.lock();
    busy_ = false;
    changed_.notify_all();
  }
}
