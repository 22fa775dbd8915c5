#pragma once
// How far the run has got, as the run's own thread tells it and the
// progress line's thread reads it: the names examined, the directory of
// the latest of them, and how much of the list of names has been read.
//
// The reader takes the count and the directory together (snapshot), so
// that the line names the directory of the very name its count ends at,
// also while the run waits at a name for long. Telling a name costs its
// directory's comparison with the one before and a store; the directory
// is copied, under a lock the reader takes ten times a second at most,
// only when it differs from the one before: a walk tells many names of
// one directory in turn.
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "scan/output/progress_text.h"
#include "threads/thread_safety.h"

namespace vorka {

// What the line shows, taken at one moment.
struct ProgressSnapshot {
  std::uint64_t examined = 0;  // the names examined
  std::string directory;       // directoryOf the latest of them
  ListProgress list;           // the list being read, when its size is known
};

class ProgressCount {
 public:
  // The run's thread: name has been examined (its record passed on, or
  // none made). Only one thread tells.
  void examined(std::string_view name) VORKA_EXCLUDES(lock_);
  // The run's thread: the list the run reads its names from is a regular
  // file of size bytes; read, of them, have been read so far. Told only
  // for the one list of a run that reads one.
  void listSize(std::uint64_t size) { listSize_.store(size, std::memory_order_relaxed); }
  void listRead(std::uint64_t read) { listRead_.store(read, std::memory_order_relaxed); }

  // The reader's: the count, and the directory of the name it ends at
  // (empty while that name has none), as they stand now.
  ProgressSnapshot snapshot() const VORKA_EXCLUDES(lock_);

 private:
  std::atomic<std::uint64_t> examined_{0};
  std::atomic<std::uint64_t> listSize_{0};
  std::atomic<std::uint64_t> listRead_{0};
  // The run's thread's own: the directory of the latest name told.
  std::string told_;
  mutable Mutex lock_;
  // The directory of the latest name told, and the count at the name that
  // made it the latest: every name counted from there on is in it. Set
  // before the count passes that name, so a reader that has seen a count
  // sees the directory of the name it ends at, or a later one's.
  std::string directory_ VORKA_GUARDED_BY(lock_);
  std::uint64_t directoryFrom_ VORKA_GUARDED_BY(lock_) = 0;
};

}  // namespace vorka
