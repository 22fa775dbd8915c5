#pragma once
// The threads of a parallel run: workers that examine the names as they
// are given, while the run's own thread (the giver) reads the lists, walks
// the trees or waits for the walk, and passes the records on in the order
// of the names, each as soon as it leads. The order is the window's
// (ordered_window.h); this pool only runs the workers and says who waits.
//
// Threads
// -------
// The giver: reads the names, gives them, passes the records on in order,
// writes them. Workers: examine the names given, one at a time. The walk
// (-r, walk_aside.h): lists the directories and hands their paths over;
// once the workers outrun it, listers list ahead the directories it
// enters next (listings_ahead.h). The progress line's timer
// (progress_line.h): draws the line on standard error.
//
// Descriptor tables: each of the workers asked for takes a table of its own
// as it starts (where the kernel lets it, and the descriptor limit leaves
// ample room), so that its opens and closes never wait on another thread's
// in the kernel. Those the pool grows by share the giver's: measured cold,
// hundreds of tables taken while the disk is busy made the run two to four
// times slower than one table. A worker keeps of the copy it gets only the
// socket its parked streams are sent over (and standard error). A stream it
// parks is sent to the giver's table at once and never waits: each given
// name's open first takes room for one hand-over of the few that may be
// under way (none left: the name is deferred, as for want of descriptors),
// and the giver takes what was sent as it passes records on. A walk entry
// is opened beneath the walk's directory opened again in the worker's table
// by its path, when it is the same directory; else it is deferred. The gate
// the giver, the walk and the listers share counts the giver's table,
// parked streams included; each worker's table has a gate of its own. Where
// no table of its own can be had, a worker shares the giver's, as below.
//
// The one rule: no thread but the giver and the timer ever waits for
// another program. The giver waits for one only for what one thread would
// wait for then: a list's next names, or the stream whose record leads,
// after writing out every record before it. The timer waits for one only
// for standard error to take its line (T2), and the giver waits for that
// only where it writes to standard error or the line's screen next (G5,
// J4). A worker whose read would wait parks the stream (its file stays
// open, a standing lease) and takes the next name; a worker refused a
// descriptor with none to wait for defers its name, and so does a worker
// whose archive has more member records than it may hold (member_lines.h,
// no new wait: it closes the file and takes the next name); the giver
// examines them in their turn, as one thread does, an archive's members
// then written straight through as its walk gives them.
//
// Every wait, who waits for whom, and why none closes a cycle:
//   W1 worker -> giver    for a name to take (namesGiven_). It holds no
//                         descriptor and no undecided name then.
//   W2 worker -> gate     for a passing lease to end (descriptor_gate.h):
//                         of the giver's table, or of its own (only its
//                         own leases, so it never waits there).
//                         Passing leases are held by workers examining (no
//                         wait but the disk), the walk and the listers
//                         listing (likewise), a thread starting, and the
//                         giver reading the leading stream or a name in its
//                         turn (G3): each ends without waiting for the
//                         waiter. Standing leases (the list, parked
//                         streams) are never waited for.
//   K1 walk -> gate       for a listing's descriptor: as W2.
//   K2 walk -> giver      for room, while the queue is full.
//   K3 walk -> lister     for a listing made ahead that a lister is making
//                         (made_): it ends without waiting for any thread
//                         but as L2.
//   L1 lister -> walk     for a listing to make (asked_), holding none.
//   L2 lister -> gate     for a listing's descriptor: as W2.
//   T1 timer -> clock     for its next drawing (stopAsked_, a timed wait
//                         that stop() cuts short), holding nothing.
//   T2 timer -> program   for standard error to take the line, holding the
//                         line's lock: a terminal stopped by Control-S, or
//                         a pipe its reader leaves full, keeps it there.
//   T3 timer -> giver     for the progress count's lock, which the giver
//                         holds only to copy a directory's name (G6).
//   G1 giver -> worker    for the leading record (leadingDecided_). Its
//                         worker waits only as W2.
//   G2 giver -> walk      for paths, while the walk's queue is empty.
//   G3 giver -> program   for a list's names, or for the leading stream,
//                         every record before it written out first: what
//                         one thread waits for at the same point.
//   G4 giver -> gate      for a passing lease to end, when its own open (a
//                         list, a name in its turn) is refused: as W2. With
//                         none passing, a stream a worker parked untouched
//                         for a later name is closed instead, its name
//                         examined afresh in its turn (closeOneParked).
//   G5 giver -> timer     for the line's lock, held across T2, as the giver
//                         writes to standard error (a complaint, the line's
//                         erasure) or a record to the terminal the line is
//                         on: each a write to what T2 waits for, which one
//                         thread drawing the line itself would wait for too.
//   G6 giver -> timer     for the progress count's lock, which the timer
//                         holds only to copy the directory's name (T3).
// The joins, each after telling the thread to stop:
//   J1 giver -> workers   the pool's destructor: each worker ends after the
//                         name it examines, waiting only as W2.
//   J2 giver -> walk      the walk aside, at its end or stopped (its queue
//                         no longer waits for room, K2): it ends after the
//                         listing it makes, once its listers have (J3).
//   J3 walk -> listers    ~ListingsAhead: each ends after the listing it
//                         makes, waiting only as L2.
//   J4 giver -> timer     the progress line's stop(): the timer ends after
//                         the drawing it makes, waiting only as T2 and T3.
// A cycle needs an edge into the giver from a thread it waits for. W1 is
// taken with no undecided name, so the giver is not waiting for that
// worker (G1, J1); K2 with the queue full, so not for the walk (G2), and a
// walk stopped no longer takes it (J2); K3 for a lister busy making a
// listing, which waits for no thread but as L2, and L1 holding nothing the
// walk waits for; T3 for a lock held only for a copy, never across a wait
// (as G6), so the timer the giver waits for (G5, J4) waits only for the
// program (T2) and the clock (T1); W2, K1 and L2 on the giver's own lease
// while the giver waits for a program alone (G3), never for a thread.
// Between workers, the walk and the listers every wait is for a passing
// lease, whose holder waits for no thread. A worker's tables add no wait:
// a hand-over is sent without waiting into room taken beforehand, and
// taken by the giver without waiting, as it already holds the slot's
// state. A program that waits for a
// record after the leading one, or for a later name's stream to be opened,
// waits as it would for one thread, which has not opened it yet.
//
// Memory: the two handshakes of the wake-ups store one atomic and then
// load another, on both sides: a worker stores its slot's state, then
// loads giverWaitsFor_, while the giver stores giverWaitsFor_, then loads
// that state; the giver stores the window's given_, then loads
// workersWaiting_, while a worker adds itself to workersWaiting_, then
// loads given_. They are correct only because every such access is
// sequentially consistent, the atomics' default, kept here.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "failures/run_time_error.h"
#include "scan/engine/descriptor_gate.h"
#include "scan/engine/member_lines.h"
#include "scan/engine/ordered_window.h"
#include "scan/engine/waiting_gauge.h"
#include "system/file_system.h"
#include "threads/thread_safety.h"

namespace vorka {

// Makes the seam of its own for one thread.
using MakeFileSystem = std::function<std::unique_ptr<FileSystem>()>;

// What the giver does with each name's outcome, in the order of the names.
class PoolOutcomes {
 public:
  // Takes the record of name (none: a walk entry that is no regular file
  // any more). False when the output has failed and no more are wanted.
  virtual bool take(const std::optional<ScanRecord>& record, std::string_view name) = 0;
  // Examines name on the giver's thread, in its turn, waiting as one
  // thread would: a name a worker deferred, or whose stream it parked.
  virtual std::optional<ScanRecord> examineHere(const ScanName& name, ParkedStream* parked) = 0;

 protected:
  ~PoolOutcomes() = default;
};

class ScanPool final {
 public:
  // Starts one worker, and up to workers as names come faster than those
  // started take them; each examines through a seam from makeFiles and its
  // own ScanFiles (parking streams), its descriptors counted in gate, with
  // at most one file open at a time. Fewer start when no more can be had;
  // started() says how many have. outcomes takes the records in order.
  // Each name is examined by examination; with members, its archive's
  // members are listed too (member_lines.h). With mostWorkers above workers
  // the pool grows: while the workers mostly wait for their storage
  // (WaitingGauge) and names wait that none has taken, the number of
  // workers it may start grows, up to mostWorkers. With handOverHere (the
  // giver's own system), each of the first workers takes a descriptor
  // table of its own as it starts, where the kernel lets it, and hands the
  // streams it parks
  // over to the giver's table through it; without, they share the table.
  ScanPool(int workers, const MakeFileSystem& makeFiles, DescriptorGate& gate,
           PoolOutcomes& outcomes, Examination examination = Examination::Signature,
           std::size_t mostWorkers = 0, MembersPlan* members = nullptr,
           FileSystem* handOverHere = nullptr);
  // Stops the workers and joins them.
  ~ScanPool();
  ScanPool(const ScanPool&) = delete;
  ScanPool& operator=(const ScanPool&) = delete;

  // The number of workers started so far.
  std::size_t started() const { return threads_.size(); }

  // Gives name to the workers, first passing on every leading record
  // decided; when the window is full, passes on the leading one first,
  // waiting for it. False once outcomes refused a record. A failure of a
  // worker outside the examination of a name (memory that cannot be had)
  // is raised here, on the giver.
  bool give(std::string_view name, NameSource source, const WalkRoot* root = nullptr);
  // Passes on every record given so far, in order, waiting for each (more
  // names may be given after it). False once outcomes refused one. Raises
  // a worker's failure as give does.
  bool finish();
  // The giver's, when it is refused a descriptor with none to wait for:
  // closes the stream of the latest name in flight that a worker parked
  // untouched (ScanFiles::closeIfUntouched, through files), its name then
  // examined afresh in its turn. True when one was closed.
  bool closeOneParked(ScanFiles& files);

 private:
  // The body of each worker, in a descriptor table of its own when
  // ownTable and the kernel lets it.
  void work(bool ownTable);
  // Examines names until the pool stops.
  void examineNames(ScanFiles& files, OpenFile& file);
  // Waits for a name to take: its number, or none when the pool stops.
  std::optional<std::size_t> awaitName();
  // Starts one more worker, unless maxWorkers_ run; when none can be had,
  // no more are tried.
  void startWorker();
  // Multiplies maxWorkers_ (up to mostWorkers_) by the gauge's growth
  // factor when every worker it allows runs, and starts the new ones.
  void growWhileWaiting();
  // Makes the sockets that carry parked streams from the workers' tables
  // to this thread's (ownTables): none made, the workers share its table.
  void makeHandOver(FileSystem& here);
  // Takes every stream handed over so far into handedOver_, waiting for
  // none.
  void takeHandedOver();
  // Puts the handle of parked, the stream of name number at, in it when
  // its worker handed it over. False when it was lost on the way (this
  // table full, or never sent): its name is then examined afresh.
  bool claimHandedOver(ParkedStream& parked, std::size_t at);
  // Passes on the leading records already decided, waiting for none.
  // False once outcomes refused one.
  bool passDecided();
  // Waits until the leading name is decided (or a worker failed, raised
  // here), then passes it on. False once outcomes refused it.
  bool passLeading();
  // Passes on the leading name, decided: its record, or the giver's
  // examination of a name parked or deferred.
  bool passOn(WindowSlot& slot);

  const MakeFileSystem& makeFiles_;
  DescriptorGate& gate_;
  PoolOutcomes& outcomes_;
  const Examination examination_;
  MembersPlan* const members_;
  OrderedWindow window_;
  bool refused_ = false;              // the giver's: outcomes refused a record
  std::vector<std::thread> threads_;  // the giver's
  std::size_t maxWorkers_ = 0;        // the giver's
  std::size_t mostWorkers_ = 0;       // what maxWorkers_ may grow to
  std::size_t firstWorkers_ = 0;      // the workers asked for, before any growth
  bool grows_ = false;                // set before any worker starts, then only read
  bool noMoreThreads_ = false;        // the giver's: a thread could not be had
  WaitingGauge gauge_;                // the workers' samples, the giver's judgement
  // The hand-over of parked streams: the giver's system and end, the end
  // every worker keeps in its table, and their standing leases.
  FileSystem* giverSystem_ = nullptr;
  int giverEnd_ = -1;
  int workersEnd_ = -1;  // set before any worker starts, then only read
  DescriptorLease handOverLeases_[2];
  std::unordered_map<std::uint64_t, int> handedOver_;  // the giver's: handle by name number
  std::uint64_t handOversTaken_ = 0;                   // the giver's
  // Hand-overs that may be under way at once: far fewer than the sockets'
  // buffers hold, so that a send never waits.
  static constexpr int kMostHandOvers = 64;
  std::atomic<int> handOverRoom_{kMostHandOvers};
  std::atomic<std::uint64_t> handOversSent_{0};

  Mutex lock_;
  CondVar namesGiven_;      // a name was given, or the pool stops
  CondVar leadingDecided_;  // the name the giver waits for is decided, or a
                            // worker failed (it decides no more)
  bool stopping_ VORKA_GUARDED_BY(lock_) = false;
  std::optional<RunTimeError> failure_ VORKA_GUARDED_BY(lock_);  // the first a worker raised
  // Atomics, read without the lock (each handshake above).
  std::atomic<int> workersWaiting_{0};  // workers waiting on namesGiven_
  static constexpr std::size_t kNobody = static_cast<std::size_t>(-1);
  std::atomic<std::size_t> giverWaitsFor_{kNobody};  // the name whose record the giver waits for
  std::atomic<bool> failed_{false};                  // failure_ is set
};

}  // namespace vorka
