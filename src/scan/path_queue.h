#pragma once
// The paths of a walk handed from the walk's thread to the thread that
// gives the names, in batches, at most kBatchesAhead of them waiting: the
// walk runs ahead of the names it gives, as find does ahead of a reader
// through a pipe, by a bounded amount.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "examine/run_time_error.h"

namespace vorka {

// Paths of the walk, in its order, in one buffer.
struct PathBatch {
  struct Entry {
    std::size_t end;  // where the path ends in paths
    bool found;       // as the walk visited it
  };
  std::string paths;
  std::vector<Entry> entries;
};

class PathQueue {
 public:
  // The most batches handed over and not yet taken.
  static constexpr std::size_t kBatchesAhead = 64;

  // The walk's thread. Hands batch over, waiting while kBatchesAhead wait.
  // False, the batch dropped, once the queue is stopped.
  bool handOver(PathBatch&& batch);
  // The walk has ended: what it returned, or the failure it raised.
  void end(bool walked, std::optional<RunTimeError> failure);

  // The thread that gives the names. The next batch, waiting for one; none
  // once the walk has ended and every batch is taken.
  std::optional<PathBatch> next();
  // Whether the walk went to its end, and what it raised: once next() has
  // answered none.
  bool walked() const { return walked_; }
  const std::optional<RunTimeError>& failure() const { return failure_; }
  // Stops the walk: every handOver from now on answers false at once.
  void stop();

 private:
  std::mutex lock_;
  std::condition_variable batchReady_;  // a batch handed over, or the walk ended
  std::condition_variable roomMade_;    // a batch taken, or the queue stopped
  // All guarded by lock_.
  std::deque<PathBatch> ready_;
  bool stopped_ = false;
  bool ended_ = false;
  bool walked_ = false;
  std::optional<RunTimeError> failure_;
};

}  // namespace vorka
