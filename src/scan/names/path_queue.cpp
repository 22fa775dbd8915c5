#include "scan/names/path_queue.h"

#include <utility>

namespace vorka {

bool PathQueue::handOver(PathBatch&& batch) {
  {
    const MutexLock hold(lock_);
    while (ready_.size() >= kBatchesAhead && !stopped_)
      roomMade_.wait(lock_);
    if (stopped_) return false;
    ready_.push_back(std::move(batch));
  }
  batchReady_.notify_one();
  return true;
}

void PathQueue::end(bool walked, std::optional<RunTimeError> failure) {
  {
    const MutexLock hold(lock_);
    walked_ = walked;
    failure_ = failure;
    ended_ = true;
  }
  batchReady_.notify_one();
}

std::optional<PathBatch> PathQueue::next() {
  std::optional<PathBatch> batch;
  {
    const MutexLock hold(lock_);
    if (ready_.empty() && !ended_) starved_.fetch_add(1);
    while (ready_.empty() && !ended_)
      batchReady_.wait(lock_);
    if (ready_.empty()) return std::nullopt;
    batch = std::move(ready_.front());
    ready_.pop_front();
  }
  roomMade_.notify_one();
  return batch;
}

void PathQueue::stop() {
  {
    const MutexLock hold(lock_);
    stopped_ = true;
  }
  roomMade_.notify_one();
}

}  // namespace vorka
