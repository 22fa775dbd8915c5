#include "scan/walk_aside.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "examine/run_time_error.h"
#include "examine/trap_failure.h"
#include "scan/forwarding_file_system.h"
#include "scan/thread_start.h"

namespace vorka {
namespace {

// Paths of the walk, in its order, in one buffer.
struct Batch {
  struct Entry {
    std::size_t end;  // where the path ends in paths
    bool found;       // as the walk visited it
  };
  std::string paths;
  std::vector<Entry> entries;
};

// The most paths a batch takes before it is handed over (and the bytes of
// them), and the most batches handed over and not yet passed on: the walk
// runs up to 16,384 paths ahead, as find does ahead of a reader through a
// pipe. With 1,024 the thread that passes them on slept on an empty queue
// so often that the walk was slower than on one thread.
constexpr std::size_t kBatchPaths = 256;
constexpr std::size_t kBatchBytes = 16384;
constexpr std::size_t kBatchesAhead = 64;

// The walk's thread and the batches it hands to the calling thread.
class WalkAside {
 public:
  WalkAside(FileSystem& files, SharedDescriptors& descriptors, const std::string& path)
      : files_(files), descriptors_(descriptors), path_(path) {}
  // Stops the walk, if it still runs, and joins its thread.
  ~WalkAside() {
    if (!thread_.joinable()) return;
    stop();
    thread_.join();
  }
  WalkAside(const WalkAside&) = delete;
  WalkAside& operator=(const WalkAside&) = delete;

  // Starts the walk's thread; false when none can be had.
  bool start() { return startThread(thread_, [this] { walk(); }); }

  // Passes each path the walk gives to visit, in order, until the walk
  // ends or visit returns false; what walkTreeAside returns.
  bool pass(const VisitPath& visit) {
    std::string path;  // each path in turn, its memory kept from one to the next
    for (;;) {
      Batch batch;
      {
        std::unique_lock<std::mutex> hold(lock_);
        batchReady_.wait(hold, [&] { return !ready_.empty() || ended_; });
        if (ready_.empty()) break;
        batch = std::move(ready_.front());
        ready_.pop_front();
      }
      roomMade_.notify_one();
      std::size_t start = 0;
      for (const Batch::Entry& entry : batch.entries) {
        path.assign(std::string_view(batch.paths).substr(start, entry.end - start));
        start = entry.end;
        if (!visit(path, entry.found)) return false;  // the destructor stops the walk
      }
    }
    thread_.join();
    if (failure_) raiseError(failure_->errorNumber, failure_->site);
    return walked_;
  }

 private:
  // The body of the walk's thread.
  void walk() {
    bool walked = false;
    const std::optional<RunTimeError> failure = trapFailure([&] {
      {
        // The C library may open a file at a thread's first allocation.
        const SharedDescriptors::StartingThread starting(descriptors_);
        startBatch();
      }
      HandingOverFiles files(files_, *this);
      walked = walkTree(files, path_, [this](const std::string& path, bool found) {
        return put(path, found);
      });
      if (!filling_.entries.empty()) handOver();
    });
    {
      const std::lock_guard<std::mutex> hold(lock_);
      walked_ = walked;
      failure_ = failure;
      ended_ = true;
    }
    batchReady_.notify_one();
  }

  // Adds a path to the batch being filled, handed over when full. False
  // once the walk is stopped.
  bool put(const std::string& path, bool found) {
    filling_.paths += path;
    filling_.entries.push_back(Batch::Entry{filling_.paths.size(), found});
    if (filling_.entries.size() >= kBatchPaths || filling_.paths.size() >= kBatchBytes) handOver();
    return !stopped_.load();
  }

  // The walk's file system: before each listing, which may wait for the
  // disk, the paths so far are handed over, so that none waits behind it.
  class HandingOverFiles final : public ForwardingFileSystem {
   public:
    HandingOverFiles(FileSystem& files, WalkAside& aside)
        : ForwardingFileSystem(files), aside_(aside) {}
    int listDirectory(const char* path, DirectoryListing& into) override {
      if (!aside_.filling_.entries.empty()) aside_.handOver();
      return files_.listDirectory(path, into);
    }

   private:
    WalkAside& aside_;
  };

  // Hands the batch being filled over, waiting while kBatchesAhead wait.
  void handOver() {
    {
      std::unique_lock<std::mutex> hold(lock_);
      roomMade_.wait(hold, [&] { return ready_.size() < kBatchesAhead || stopped_.load(); });
      if (stopped_.load()) return;
      ready_.push_back(std::move(filling_));
    }
    batchReady_.notify_one();
    startBatch();
  }

  // An empty batch to fill, with room for a full one.
  void startBatch() {
    filling_ = Batch{};
    filling_.paths.reserve(kBatchBytes);
    filling_.entries.reserve(kBatchPaths);
  }

  void stop() {
    {
      const std::lock_guard<std::mutex> hold(lock_);
      stopped_.store(true);
    }
    roomMade_.notify_one();
  }

  FileSystem& files_;
  SharedDescriptors& descriptors_;
  const std::string& path_;
  Batch filling_;  // the walk's thread's own

  std::mutex lock_;
  std::condition_variable batchReady_;  // a batch handed over, or the walk ended
  std::condition_variable roomMade_;    // a batch taken, or the walk stopped
  std::deque<Batch> ready_;
  std::atomic<bool> stopped_{false};
  bool ended_ = false;
  bool walked_ = false;
  std::optional<RunTimeError> failure_;
  std::thread thread_;
};

}  // namespace

bool walkTreeAside(FileSystem& files, SharedDescriptors& descriptors, const std::string& path,
                   const VisitPath& visit) {
  WalkAside aside(files, descriptors, path);
  if (!aside.start()) return walkTree(files, path, visit);
  return aside.pass(visit);
}

}  // namespace vorka
