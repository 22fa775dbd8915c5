#pragma once
// How far the run has got, as the run's own thread tells it and the
// progress line's thread reads it: the names examined, and the directory
// of one of the latest. Telling it costs a name two relaxed atomic
// operations and a test; the directory is copied, under a lock, only when
// the reader has asked for a new one since the last copy (ten times a
// second at most), so the run's thread never waits for the reader there.
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "system/thread_safety.h"

namespace vorka {

class ProgressCount {
 public:
  // The run's thread: name has been examined (its record passed on, or
  // none made). Only one thread tells.
  void examined(std::string_view name) {
    examined_.store(examined_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    if (directoryWanted_.load(std::memory_order_relaxed)) keepDirectoryOf(name);
  }

  // Any thread: the names examined so far.
  std::uint64_t examinedSoFar() const { return examined_.load(std::memory_order_relaxed); }
  // The reader's: the directory of the latest name told since the last
  // call (or the one before, when none has been since), and asks for the
  // next; empty until a name with a directory has been told.
  std::string latestDirectory() VORKA_EXCLUDES(lock_);

 private:
  // Keeps the directory of name (directoryOf) for the reader.
  void keepDirectoryOf(std::string_view name) VORKA_EXCLUDES(lock_);

  std::atomic<std::uint64_t> examined_{0};
  // Whether the reader wants a new directory: a hint, read relaxed; the
  // directory itself passes under the lock.
  std::atomic<bool> directoryWanted_{true};
  Mutex lock_;
  std::string directory_ VORKA_GUARDED_BY(lock_);
};

}  // namespace vorka
