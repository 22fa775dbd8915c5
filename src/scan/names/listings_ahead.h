#pragma once
// Directories of a walk listed ahead of it, by threads of their own: on
// storage where each listing waits for several round trips, one directory
// at a time falls behind the workers, so the directories the walk will
// enter next are listed several at once, and the walk takes each listing
// when it gets there, in its own order.
//
// Threads: the walk's thread asks for listings and takes them; each lister
// takes an asked listing, makes it (its descriptor counted in the gate, a
// passing lease) and hands it back. A lister waits for the walk only for a
// listing to make, holding none; the walk waits for a lister only for a
// listing it is making, which ends without waiting for any thread.
#include <cstddef>
#include <list>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "scan/engine/descriptor_gate.h"
#include "scan/names/tree_walk.h"
#include "system/directory_listing.h"
#include "system/file_system.h"
#include "threads/thread_safety.h"

namespace vorka {

class ListingsAhead {
 public:
  // The most listings asked for and not yet taken, the threads that make
  // them, and the entries that listings made and not yet taken may hold
  // before no more are asked for. A listing over slow storage waits for
  // about four round trips (the lookup, the open, two reads): over 100
  // directories of 10 files at 5 ms a walk took 440 ms with 8 listers, 290
  // with 16, 215 with 32 and no less with 64. Listers start only as
  // listings are asked for (starting the last 24 only once a listing had
  // waited for its storage took 10 % longer at 5 ms, and no less CPU time
  // from the page cache).
  static constexpr std::size_t kMostAhead = 64;
  static constexpr std::size_t kListers = 32;
  static constexpr std::size_t kMostHeldEntries = 65'536;

  // Listings beneath root, through system (each lister a ScanFiles of its
  // own over it, its descriptors counted in gate), each telling its device
  // with withDevice.
  ListingsAhead(FileSystem& system, DescriptorGate& gate, const WalkRoot& root, bool withDevice);
  // Stops the listers and joins them.
  ~ListingsAhead();
  ListingsAhead(const ListingsAhead&) = delete;
  ListingsAhead& operator=(const ListingsAhead&) = delete;

  // The walk's: asks for the listing of relative (beneath root) to be made
  // ahead, unless kMostAhead are asked for already or those made hold
  // kMostHeldEntries; a lister is started for it while fewer than
  // kListers run. False when it was not asked for (nor will be when no
  // thread can be had).
  bool ask(const std::string& relative) VORKA_EXCLUDES(lock_);
  // The walk's: the listing of relative, when it was asked for: waits for
  // it to be made, moves it into into and returns its answer as
  // listDirectoryBeneath gives it. None when it was not asked for (or a
  // lister could not make it): the walk lists it itself.
  std::optional<int> take(const std::string& relative, DirectoryListing& into)
      VORKA_EXCLUDES(lock_);

 private:
  enum class JobState { Asked, Making, Made, Failed };
  struct Job {
    std::string relative;
    JobState state = JobState::Asked;
    DirectoryListing listing;
    int error = 0;
  };
  // The body of each lister.
  void list();

  FileSystem& system_;
  DescriptorGate& gate_;
  const WalkRoot& root_;
  const bool withDevice_;
  std::vector<std::thread> listers_;  // the walk's thread's
  bool noMoreThreads_ = false;        // the walk's thread's

  Mutex lock_;
  CondVar asked_;  // a listing asked for, or the listers stop
  CondVar made_;   // a listing made
  std::list<Job> jobs_ VORKA_GUARDED_BY(lock_);
  std::size_t heldEntries_ VORKA_GUARDED_BY(lock_) = 0;
  bool stopping_ VORKA_GUARDED_BY(lock_) = false;
};

}  // namespace vorka
