#include "scan/names/walk_aside.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <deque>
#include <iterator>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>

#include "failures/run_time_error.h"
#include "failures/trap_failure.h"
#include "scan/engine/raise_again.h"
#include "scan/engine/scan_files.h"
#include "scan/names/listings_ahead.h"
#include "scan/names/path_queue.h"
#include "threads/thread_start.h"

namespace vorka {
namespace {

// The most paths a batch takes before it is handed over, and the bytes of
// them: with kBatchesAhead batches the walk runs up to 16,384 paths ahead.
// With 1,024 a batch the thread that passes them on slept on an empty queue
// so often that the walk was slower than on one thread.
constexpr std::size_t kBatchPaths = 256;
constexpr std::size_t kBatchBytes = 16384;

// The times the thread that gives the names waits for the walk before the
// walk lists directories ahead: once at the start is the walk's first
// listing, not the workers outrunning it.
constexpr std::size_t kStarvedBeforeAhead = 2;

// The walk's thread: walks, and hands its paths over in batches; once the
// workers outrun it, it has the directories it enters next listed ahead.
class WalkAside final : private WalkListings {
 public:
  WalkAside(FileSystem& system, DescriptorGate& gate, const WalkRoot& root, const std::string& path,
            const WalkRules& rules)
      : system_(system), gate_(gate), root_(root), path_(path), rules_(rules) {}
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
    if (const std::optional<RunTimeError> failure = queue_.failure()) raiseAgain(*failure);
    return queue_.walked();
  }

 private:
  // The body of the walk's thread.
  void walk() {
    bool walked = false;
    const std::optional<RunTimeError> failure = trapFailure([&] {
      std::optional<ScanFiles> files;
      whileStarting(gate_, [&] {
        startBatch();
        files.emplace(system_, &gate_, StreamRule::Wait);
      });
      // Before each listing, which may wait for the disk, the paths so far
      // are handed over, so that none waits behind it.
      walked = walkTree(
          *files, root_, path_, rules_,
          [this](const std::string& path, bool found) { return put(path, found); },
          [this] {
            if (!filling_.entries.empty()) handOver();
          },
          this);
      if (!filling_.entries.empty()) handOver();
    });
    ahead_.reset();  // its listers end before the walk says it has
    queue_.end(walked, failure);
  }

  std::optional<int> take(const std::string& relative, DirectoryListing& into) override {
    const auto waiting = std::find(pending_.begin(), pending_.end(), relative);
    if (waiting != pending_.end()) pending_.erase(waiting);
    if (!ahead_) return std::nullopt;
    const std::optional<int> answer = ahead_->take(relative, into);
    askAhead();
    return answer;
  }

  // The subdirectories the walk enters of the directory entered come next
  // in its order, before those still pending; once the workers outrun the
  // walk, they are asked for ahead. Those it passes over (too deep,
  // excluded) are never asked for.
  void entered(const std::string& relative, const DirectoryListing& entries,
               const EntersEntry& enters) override {
    const std::string prefix =
        relative.empty() || relative.back() == '/' ? relative : relative + '/';
    std::deque<std::string> next;
    for (std::size_t at = 0; at < entries.size() && next.size() < kMostPending; ++at) {
      if (enters(at)) next.push_back(prefix + std::string(entries.name(at)));
    }
    pending_.insert(pending_.begin(), std::make_move_iterator(next.begin()),
                    std::make_move_iterator(next.end()));
    if (pending_.size() > kMostPending) pending_.resize(kMostPending);
    if (!ahead_ && queue_.starved() >= kStarvedBeforeAhead) {
      ahead_.emplace(system_, gate_, root_, rules_.oneFileSystem());
    }
    if (ahead_) askAhead();
  }

  // Asks for the pending directories to be listed ahead, in order, while
  // the listings ahead take more.
  void askAhead() {
    while (!pending_.empty() && ahead_->ask(pending_.front()))
      pending_.pop_front();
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
  const WalkRules& rules_;
  PathQueue queue_;
  std::optional<ListingsAhead> ahead_;  // the walk's thread's own
  // The directories the walk enters next, in its order, not yet asked for:
  // at most kMostPending, those that come last dropped (the walk lists
  // them itself, one at a time). With 64, a directory of 100
  // subdirectories had its last 36 listed so, which took two thirds of a
  // walk over 5 ms storage; 4,096 paths are some 200 KiB.
  static constexpr std::size_t kMostPending = 4096;
  std::deque<std::string> pending_;  // the walk's thread's own
  PathBatch filling_;                // the walk's thread's own
  bool stopped_ = false;             // the walk's thread's own: the queue was stopped
  std::thread thread_;
};

}  // namespace

bool walkTreeAside(FileSystem& system, FileSystem& files, DescriptorGate& gate,
                   const WalkRoot& root, const std::string& path, const WalkRules& rules,
                   const VisitPath& visit) {
  WalkAside aside(system, gate, root, path, rules);
  if (!aside.start()) return walkTree(files, root, path, rules, visit);
  return aside.pass(visit);
}

}  // namespace vorka
