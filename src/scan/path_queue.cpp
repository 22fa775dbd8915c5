/*
 * Moves batches between two threads through one locked deque; each side sleeps on its own
 * condition until the other makes progress, or until end or stop releases it for good.
 */
#include "scan/path_queue.h"

#include <utility>

namespace vorka {

bool PathQueue::handOver(PathBatch&& batch) {
  {
    std::unique_lock<std::mutex> hold(lock_);
    roomMade_.wait(hold, [&] { return ready_.size() < kBatchesAhead || stopped_; });
    if (stopped_) return false;
    ready_.push_back(std::move(batch));
  }
  batchReady_.notify_one();
  return true;
}

void PathQueue::end(bool walked, std::optional<RunTimeError> failure) {
  {
    const std::lock_guard<std::mutex> hold(lock_);
    walked_ = walked;
    failure_ = failure;
    ended_ = true;
  }
  batchReady_.notify_one();
}

std::optional<PathBatch> PathQueue::next() {
  std::optional<PathBatch> batch;
  {
    std::unique_lock<std::mutex> hold(lock_);
    batchReady_.wait(hold, [&] { return !ready_.empty() || ended_; });
    // Tests the deque, not ended_: batches still waiting when the walk ended are given out before
    // none is answered.
    if (ready_.empty()) return std::nullopt;
    batch = std::move(ready_.front());
    ready_.pop_front();
  }
  roomMade_.notify_one();
  return batch;
}

void PathQueue::stop() {
  {
    const std::lock_guard<std::mutex> hold(lock_);
    stopped_ = true;
  }
  roomMade_.notify_one();
}

}  // namespace vorka
