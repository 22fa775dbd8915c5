#include "scan/walk_aside.h"

#include <atomic>
#include <cstddef>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>

#include "examine/run_time_error.h"
#include "examine/trap_failure.h"
#include "scan/path_queue.h"
#include "scan/scan_files.h"
#include "scan/thread_start.h"

namespace vorka {
namespace {

// The most paths a batch takes before it is handed over, and the bytes of
// them: with kBatchesAhead batches the walk runs up to 16,384 paths ahead.
// With 1,024 a batch the thread that passes them on slept on an empty queue
// so often that the walk was slower than on one thread.
constexpr std::size_t kBatchPaths = 256;
constexpr std::size_t kBatchBytes = 16384;

// The walk's thread: walks, and hands its paths over in batches.
class WalkAside {
 public:
  WalkAside(FileSystem& system, DescriptorGate& gate, const WalkRoot& root,
            const std::string& path)
      : system_(system), gate_(gate), root_(root), path_(path) {}
  // Stops the walk, if it still runs, and joins its thread.
  ~WalkAside() {
    if (!thread_.joinable()) return;
    queue_.stop();
    thread_.join();
  }
  WalkAside(const WalkAside&) = delete;
  WalkAside& operator=(const WalkAside&) = delete;

  // Starts the walk's thread; false when none can be had.
  bool start() {
    return startThread(thread_, [this] { walk(); });
  }

  // Passes each path the walk gives to visit, in order, until the walk
  // ends or visit returns false; what walkTreeAside returns.
  bool pass(const VisitPath& visit) {
    std::string path;  // each path in turn, its memory kept from one to the next
    while (std::optional<PathBatch> batch = queue_.next()) {
      std::size_t start = 0;
      for (const PathBatch::Entry& entry : batch->entries) {
        path.assign(std::string_view(batch->paths).substr(start, entry.end - start));
        start = entry.end;
        if (!visit(path, entry.found)) return false;  // the destructor stops the walk
      }
    }
    thread_.join();
    if (queue_.failure()) raiseError(queue_.failure()->errorNumber, queue_.failure()->site);
    return queue_.walked();
  }

 private:
  // The body of the walk's thread.
  void walk() {
    bool walked = false;
    const std::optional<RunTimeError> failure = trapFailure([&] {
      std::optional<ScanFiles> files;
      {
        // The C library may open a file at a thread's first allocation.
        const DescriptorLease starting = gate_.hold();
        startBatch();
        files.emplace(system_, &gate_, StreamRule::Wait);
      }
      // Before each listing, which may wait for the disk, the paths so far
      // are handed over, so that none waits behind it.
      walked = walkTree(
          *files, root_, path_, [this](const std::string& path, bool found) { return put(path, found); },
          [this] {
            if (!filling_.entries.empty()) handOver();
          });
      if (!filling_.entries.empty()) handOver();
    });
    queue_.end(walked, failure);
  }

  // Adds a path to the batch being filled, handed over when full. False
  // once the walk is stopped.
  bool put(const std::string& path, bool found) {
    filling_.paths += path;
    filling_.entries.push_back(PathBatch::Entry{filling_.paths.size(), found});
    if (filling_.entries.size() >= kBatchPaths || filling_.paths.size() >= kBatchBytes) handOver();
    return !stopped_;
  }

  // Hands the batch being filled over and starts another.
  void handOver() {
    if (!queue_.handOver(std::move(filling_))) stopped_ = true;
    startBatch();
  }

  // An empty batch to fill, with room for a full one.
  void startBatch() {
    filling_ = PathBatch{};
    filling_.paths.reserve(kBatchBytes);
    filling_.entries.reserve(kBatchPaths);
  }

  FileSystem& system_;
  DescriptorGate& gate_;
  const WalkRoot& root_;
  const std::string& path_;
  PathQueue queue_;
  PathBatch filling_;     // the walk's thread's own
  bool stopped_ = false;  // the walk's thread's own: the queue was stopped
  std::thread thread_;
};

}  // namespace

bool walkTreeAside(FileSystem& system, FileSystem& files, DescriptorGate& gate,
                   const WalkRoot& root, const std::string& path, const VisitPath& visit) {
  WalkAside aside(system, gate, root, path);
  if (!aside.start()) return walkTree(files, root, path, visit);
  return aside.pass(visit);
}

}  // namespace vorka
