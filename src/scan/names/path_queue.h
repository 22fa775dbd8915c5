#pragma once
// The paths of a walk handed from the walk's thread to the thread that
// gives the names, in batches, at most kBatchesAhead of them waiting: the
// walk runs ahead of the names it gives, as find does ahead of a reader
// through a pipe, by a bounded amount.
#include <atomic>
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "failures/run_time_error.h"
#include "threads/thread_safety.h"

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
  bool handOver(PathBatch&& batch) VORKA_EXCLUDES(lock_);
  // The walk has ended: what it returned, or the failure it raised.
  void end(bool walked, std::optional<RunTimeError> failure) VORKA_EXCLUDES(lock_);

  // The thread that gives the names. The next batch, waiting for one; none
  // once the walk has ended and every batch is taken.
  std::optional<PathBatch> next() VORKA_EXCLUDES(lock_);
  // Whether the walk went to its end, and what it raised: once next() has
  // answered none.
  bool walked() VORKA_EXCLUDES(lock_) {
    const MutexLock hold(lock_);
    return walked_;
  }
  std::optional<RunTimeError> failure() VORKA_EXCLUDES(lock_) {
    const MutexLock hold(lock_);
    return failure_;
  }
  // Stops the walk: every handOver from now on answers false at once.
  void stop() VORKA_EXCLUDES(lock_);
  // How many times the thread that gives the names found no batch ready
  // and waited for one: the walk's thread reads it to learn that the
  // workers outrun it.
  std::size_t starved() const { return starved_.load(); }

 private:
  Mutex lock_;
  CondVar batchReady_;  // a batch handed over, or the walk ended
  CondVar roomMade_;    // a batch taken, or the queue stopped
  std::deque<PathBatch> ready_ VORKA_GUARDED_BY(lock_);
  bool stopped_ VORKA_GUARDED_BY(lock_) = false;
  bool ended_ VORKA_GUARDED_BY(lock_) = false;
  bool walked_ VORKA_GUARDED_BY(lock_) = false;
  std::optional<RunTimeError> failure_ VORKA_GUARDED_BY(lock_);
  std::atomic<std::size_t> starved_{0};
};

}  // namespace vorka
