#pragma once
// A pool of threads, started once for a run, that examines names as they
// are given and hands their records back in the order of the names: while
// the run lists a directory or reads a list, the workers open and read the
// files named before, and the records go out as soon as the leading one is
// decided. Memory is bounded by a window of names in flight, not by the
// length of the list.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "examine/run_time_error.h"
#include "scan/name_record.h"
#include "scan/scan_record.h"
#include "scan/shared_descriptors.h"
#include "system/file_system.h"

namespace vorka {

// Makes a file system of its own for one thread.
using MakeFileSystem = std::function<std::unique_ptr<FileSystem>()>;

// A name to examine, and where it came from.
struct ScanName {
  std::string name;
  NameSource source = NameSource::Given;
};

// Takes the record of one name (none for a walk entry that is no regular
// file any more), in the order the names were given; false when the output has
// failed and no more records are wanted.
using TakeRecord = std::function<bool(const std::optional<ScanRecord>& record,
                                      std::string_view name)>;

class ScanPool final {
 public:
  // The most names in flight: given, and their records not yet taken. The
  // leading record holds the window back while its worker is held up (a
  // slow open, a thread taken off its CPU), so the window is wide enough
  // for the other workers to go on meanwhile: with 4,096 they ran out of
  // names and slept a fifth of the time at 8 threads over 100,000 files.
  static constexpr std::size_t kWindow = 16384;

  // Starts one worker thread, and up to workers as names come faster than
  // those started take them; each has a file system from makeFiles (its
  // current directory asked once) and at most one file open at a time; an
  // open refused for want of descriptors while another worker's file is
  // open waits for a file to close and is tried again (SharedDescriptors).
  // Fewer start when no more can be had; started() says how many have.
  // beforeWaiting is called, on the thread that gives the names, before it
  // waits for a record while a worker waits for a stream (a pipe, FIFO or
  // terminal), so that what was taken can be written out first.
  ScanPool(int workers, const MakeFileSystem& makeFiles, std::function<void()> beforeWaiting);
  // Stops the workers and joins them.
  ~ScanPool();
  ScanPool(const ScanPool&) = delete;
  ScanPool& operator=(const ScanPool&) = delete;

  // The number of workers started so far.
  std::size_t started() const { return threads_.size(); }
  // The descriptors the workers share, for the giver's own listings.
  SharedDescriptors& descriptors() { return descriptors_; }

  // Gives name to the workers, first passing every leading record decided
  // to take; waits for the leading record when the window is full. False
  // once take has refused a record. A failure of a worker outside the
  // examination of a name (memory that cannot be had) is raised here, in
  // the thread that gives the names.
  bool give(std::string_view name, NameSource source, const TakeRecord& take);
  // Waits for every record given so far and passes them to take, in order
  // (more names may be given after it). False once take has refused one.
  // Raises a worker's failure as give does.
  bool finish(const TakeRecord& take);

 private:
  struct Slot {
    ScanName name;
    std::optional<ScanRecord> record;
    std::atomic<bool> done{false};
  };

  void work();
  // Starts one more worker, unless maxWorkers_ run; when none can be had,
  // no more are tried.
  void startWorker();
  // Takes the leading records already decided; with wait, waits for the
  // leading one first. False once take refused one.
  bool takeDecided(const TakeRecord& take, bool wait);
  void awaitRecordsBefore(std::size_t at);

  // Told by a worker's file system before a read of the name at waits.
  struct StreamNotice final : WaitNotice {
    explicit StreamNotice(ScanPool& owner) : pool(owner) {}
    void beforeWaiting() override { pool.awaitRecordsBefore(at); }
    ScanPool& pool;
    std::size_t at = 0;
  };

  const MakeFileSystem& makeFiles_;
  std::function<void()> beforeWaiting_;
  SharedDescriptors descriptors_;
  // The window's slots, in pieces made by the giver as the names first
  // reach them: a short list costs no more memory than it uses. A worker
  // uses only slots of names given, whose piece was made before.
  static constexpr std::size_t kPiece = 1024;
  static_assert(kWindow % kPiece == 0);
  Slot& slot(std::size_t at) { return pieces_[at % kWindow / kPiece][at % kPiece]; }
  std::unique_ptr<Slot[]> pieces_[kWindow / kPiece];
  std::atomic<std::size_t> given_{0};  // names given so far
  std::atomic<std::size_t> taken_{0};  // the next name a worker takes
  std::size_t passed_ = 0;             // records passed to take so far
  bool refused_ = false;               // take refused a record

  std::mutex lock_;
  std::condition_variable namesCome_;      // a name was given, or the pool stops
  std::condition_variable recordDecided_;  // a record the giver waits for, a stream wait, a failure
  std::atomic<int> workersWaiting_{0};
  static constexpr std::size_t kNobody = static_cast<std::size_t>(-1);
  std::atomic<std::size_t> giverWaitsFor_{kNobody};  // the name whose record the giver waits for
  int streamWaiters_ = 0;          // workers about to wait for a stream
  std::size_t flushedUpTo_ = 0;    // the records before this one are written out
  std::condition_variable flushed_;
  bool stopping_ = false;
  std::optional<RunTimeError> failure_;  // the first a worker raised
  std::atomic<bool> failed_{false};
  std::vector<std::thread> threads_;
  std::size_t maxWorkers_ = 0;
};

}  // namespace vorka
