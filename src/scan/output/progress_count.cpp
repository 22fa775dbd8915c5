#include "scan/output/progress_count.h"

#include <algorithm>

namespace vorka {

void ProgressCount::examined(std::string_view name) {
  const std::uint64_t count = examined_.load(std::memory_order_relaxed) + 1;
  const std::string_view directory = directoryOf(name);
  if (directory != told_) {
    told_.assign(directory);
    const MutexLock hold(lock_);
    directory_.assign(directory);
    directoryFrom_ = count;
  }
  examined_.store(count, std::memory_order_release);
}

ProgressSnapshot ProgressCount::snapshot() const {
  ProgressSnapshot snapshot;
  // The count first: every directory set before it is seen under the lock.
  const std::uint64_t examined = examined_.load(std::memory_order_acquire);
  std::uint64_t from = 0;
  {
    const MutexLock hold(lock_);
    snapshot.directory = directory_;
    from = directoryFrom_;
  }
  // A name told since the count was read, in another directory: its
  // directory is the one taken, so the count shown is that name's.
  snapshot.examined = std::max(examined, from);
  snapshot.list = {listRead_.load(std::memory_order_relaxed),
                   listSize_.load(std::memory_order_relaxed)};
  return snapshot;
}

}  // namespace vorka
