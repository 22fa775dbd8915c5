#include "scan/output/progress_count.h"

#include "scan/output/progress_text.h"

namespace vorka {

std::string ProgressCount::latestDirectory() {
  std::string directory;
  {
    const MutexLock hold(lock_);
    directory = directory_;
  }
  directoryWanted_.store(true, std::memory_order_relaxed);
  return directory;
}

void ProgressCount::keepDirectoryOf(std::string_view name) {
  directoryWanted_.store(false, std::memory_order_relaxed);
  const MutexLock hold(lock_);
  directory_.assign(directoryOf(name));
}

}  // namespace vorka
