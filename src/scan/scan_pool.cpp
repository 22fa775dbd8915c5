#include "scan/scan_pool.h"

#include <utility>

#include "examine/header_probe.h"
#include "examine/trap_failure.h"
#include "scan/current_directory_cache.h"
#include "scan/thread_start.h"

namespace vorka {

ScanPool::ScanPool(int workers, const MakeFileSystem& makeFiles,
                   std::function<void()> beforeWaiting)
    : makeFiles_(makeFiles), beforeWaiting_(std::move(beforeWaiting)) {
  descriptors_.onStarved([this] {
    const std::lock_guard<std::mutex> hold(lock_);
    flushed_.notify_all();
  });
  threads_.reserve(static_cast<std::size_t>(workers));  // before any starts: none left unjoined
  maxWorkers_ = static_cast<std::size_t>(workers);
  startWorker();
}

void ScanPool::startWorker() {
  if (threads_.size() >= maxWorkers_) return;
  std::thread worker;
  if (!startThread(worker, [this] { work(); })) {
    maxWorkers_ = threads_.size();  // fewer do the work, and no more are tried
    return;
  }
  threads_.push_back(std::move(worker));  // into the room reserved: it cannot throw
}

ScanPool::~ScanPool() {
  {
    const std::lock_guard<std::mutex> hold(lock_);
    stopping_ = true;
  }
  namesCome_.notify_all();
  flushed_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void ScanPool::work() {
  const std::optional<RunTimeError> raised = trapFailure([&] {
    std::optional<SharedDescriptors::StartingThread> starting(std::in_place, descriptors_);
    const std::unique_ptr<FileSystem> own = makeFiles_();
    DescriptorSharingFiles shared(*own, descriptors_);
    CurrentDirectoryCache files(shared);
    StreamNotice notice(*this);
    files.setWaitNotice(&notice);
    OpenFile file(files);
    starting.reset();
    for (;;) {
      // Takes the next name given and not yet taken; any worker may take
      // it, so one wake-up a name is enough.
      std::size_t at = taken_.load();
      for (;;) {
        if (at < given_.load()) {
          if (taken_.compare_exchange_weak(at, at + 1)) break;
          continue;
        }
        std::unique_lock<std::mutex> hold(lock_);
        ++workersWaiting_;
        namesCome_.wait(hold, [&] { return taken_.load() < given_.load() || stopping_; });
        --workersWaiting_;
        if (taken_.load() >= given_.load()) return;  // the pool stops
        at = taken_.load();
      }
      Slot& slot = this->slot(at);
      notice.at = at;
      slot.record = recordOfName(files, file, slot.name.name, slot.name.source);
      slot.done.store(true);
      // Only the record the giver waits for wakes it: the others it finds
      // decided when it comes to them.
      if (giverWaitsFor_.load() == at) {
        const std::lock_guard<std::mutex> hold(lock_);
        recordDecided_.notify_one();
      }
    }
  });
  if (!raised) return;
  const std::lock_guard<std::mutex> hold(lock_);
  if (!failure_) failure_ = raised;
  failed_.store(true);
  recordDecided_.notify_one();
}

void ScanPool::awaitRecordsBefore(std::size_t at) {
  // Called by a worker whose name at is a stream about to wait: it waits
  // until the giver has written out every record before that name, so that
  // a reader sees them while the stream waits. It holds the stream's
  // descriptor meanwhile: when another worker waits for a descriptor (a
  // tight ulimit -n), this one gives up the wait and goes on to its
  // stream's, so that the two do not wait for each other; the records before
  // it then come once the stream has delivered.
  std::unique_lock<std::mutex> hold(lock_);
  ++streamWaiters_;
  recordDecided_.notify_one();
  flushed_.wait(hold, [&] {
    return flushedUpTo_ >= at || stopping_ || descriptors_.starved();
  });
  --streamWaiters_;
}

bool ScanPool::give(std::string_view name, NameSource source, const TakeRecord& take) {
  if (refused_) return false;
  const std::size_t at = given_.load();
  while (at - passed_ >= kWindow) {
    if (!takeDecided(take, true)) return false;
  }
  std::unique_ptr<Slot[]>& piece = pieces_[at % kWindow / kPiece];
  if (!piece) piece.reset(new Slot[kPiece]);
  // The slot's last name was passed on: no worker uses it.
  Slot& slot = this->slot(at);
  slot.name.name.assign(name);
  slot.name.source = source;
  slot.record.reset();
  slot.done.store(false, std::memory_order_relaxed);
  given_.store(at + 1);
  // One more worker when names wait that none has taken: a short list
  // starts no more threads than it keeps busy.
  if (at + 1 - taken_.load() >= 2) startWorker();
  if (workersWaiting_.load() > 0) {
    const std::lock_guard<std::mutex> hold(lock_);
    namesCome_.notify_one();
  }
  return takeDecided(take, false);
}

bool ScanPool::finish(const TakeRecord& take) {
  while (!refused_ && passed_ < given_.load()) takeDecided(take, true);
  return !refused_;
}

bool ScanPool::takeDecided(const TakeRecord& take, bool wait) {
  while (passed_ < given_.load()) {
    Slot& slot = this->slot(passed_);
    if (!slot.done.load()) {
      if (!wait) return true;
      giverWaitsFor_.store(passed_);
      {
        std::unique_lock<std::mutex> hold(lock_);
        while (!slot.done.load() && !failed_.load()) {
          if (streamWaiters_ > 0 && flushedUpTo_ < passed_) {
            // A worker waits for a stream: what was taken goes out first.
            const std::size_t upTo = passed_;
            hold.unlock();
            beforeWaiting_();
            hold.lock();
            flushedUpTo_ = upTo;
            flushed_.notify_all();
            continue;
          }
          recordDecided_.wait(hold);
        }
      }
      giverWaitsFor_.store(kNobody);
      if (failed_.load()) {
        const std::lock_guard<std::mutex> hold(lock_);
        raiseError(failure_->errorNumber, failure_->site);
      }
    }
    ++passed_;
    wait = false;
    if (!take(slot.record, slot.name.name)) {
      refused_ = true;
      return false;
    }
  }
  return true;
}

}  // namespace vorka
