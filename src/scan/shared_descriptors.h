#pragma once
// The descriptors of a run whose threads each open files: an open refused
// for want of descriptors (EMFILE, ENFILE) while a file of another thread
// is open waits for a file to close and is tried again. A descriptor limit
// is a limit on the run, not an answer about a file: under it a run with
// threads is slower, and gives the records that one thread gives. Only an
// open refused while none of the run's files is open is the answer.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <utility>

#include "scan/forwarding_file_system.h"

namespace vorka {

// What the threads of one run share: how many of their files are open or
// being opened, and how many have been closed.
class SharedDescriptors {
 public:
  // Opens path through files (the calling thread's own), as described
  // above. open is files' openForReading or openEntryForReading.
  OpenAnswer open(FileSystem& files, const char* path,
                  OpenAnswer (FileSystem::*open)(const char*));
  // Lists the directory path through files into into, its listing refused
  // for want of a descriptor waited for and tried again as an open is (the
  // listing's descriptor is closed again when it returns).
  int list(FileSystem& files, const char* path, DirectoryListing& into);
  // A file opened by open has been closed.
  void closed();

  // Whether a thread waits for a descriptor now.
  bool starved() const { return waiting_.load() > 0; }
  // Called, with no lock held, each time a thread begins to wait for a
  // descriptor: one that holds a descriptor while it waits for something
  // else must then stop waiting for it, or the two wait for each other.
  void onStarved(std::function<void()> notice) { onStarved_ = std::move(notice); }

  // Held by a thread while it starts: the C library may open files of its
  // own for a new thread (the memory allocator reads the number of CPUs at
  // a thread's first allocation), so a starting thread counts as one open
  // file until it is ready.
  class StartingThread {
   public:
    explicit StartingThread(SharedDescriptors& shared) : shared_(shared) { shared_.hold(); }
    ~StartingThread() { shared_.closed(); }
    StartingThread(const StartingThread&) = delete;
    StartingThread& operator=(const StartingThread&) = delete;

   private:
    SharedDescriptors& shared_;
  };

 private:
  void hold();
  // Runs attempt, which takes one descriptor and returns 0 when it has it,
  // else the errno that refused it; a refusal for want of descriptors while
  // others of the run are held waits for one to close and tries again.
  // Returns 0 (the descriptor is then held) or the refusal that stands.
  template <typename Attempt>
  int withDescriptor(Attempt attempt);

  // Wakes the threads that wait for a descriptor, if any.
  void wakeWaiters();

  // The counts are atomics, so that an open and a close take no lock; only
  // a thread refused a descriptor takes lock_, to sleep on someClosed_. A
  // count changes before waiting_ is read, and waiting_ before a waiter
  // reads the counts (all sequentially consistent): so either the one that
  // changes a count sees the waiter and wakes it under lock_, or the waiter
  // sees the change before it sleeps.
  std::atomic<std::uint64_t> held_{0};    // files open, and opens under way
  std::atomic<std::uint64_t> closes_{0};  // files closed so far
  std::atomic<int> waiting_{0};
  std::mutex lock_;
  std::condition_variable someClosed_;
  std::function<void()> onStarved_;
};

// The file system of the walk beside the workers: its listings share the
// run's descriptors with them.
class ListingSharingFiles final : public ForwardingFileSystem {
 public:
  ListingSharingFiles(FileSystem& files, SharedDescriptors& shared)
      : ForwardingFileSystem(files), shared_(shared) {}

  int listDirectory(const char* path, DirectoryListing& into) override {
    return shared_.list(files_, path, into);
  }

 private:
  SharedDescriptors& shared_;
};

// One thread's file system, its opens and closes counted in shared.
class DescriptorSharingFiles final : public ForwardingFileSystem {
 public:
  DescriptorSharingFiles(FileSystem& files, SharedDescriptors& shared)
      : ForwardingFileSystem(files), shared_(shared) {}

  OpenAnswer openForReading(const char* path) override {
    return shared_.open(files_, path, &FileSystem::openForReading);
  }
  OpenAnswer openEntryForReading(const char* path) override {
    return shared_.open(files_, path, &FileSystem::openEntryForReading);
  }
  void close(int handle) override {
    files_.close(handle);
    shared_.closed();
  }

 private:
  SharedDescriptors& shared_;
};

}  // namespace vorka
