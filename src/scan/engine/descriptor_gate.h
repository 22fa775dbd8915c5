#pragma once
// The descriptors of one run, counted across its threads. A descriptor
// limit (ulimit -n) is a limit on the run, not an answer about a file: an
// open refused for want of descriptors (EMFILE, ENFILE) while another
// thread holds one that it will close by itself waits for that close and
// is tried again, so that a run with threads gives the answers one thread
// gives. Only a refusal with no such descriptor held is the answer.
//
// Every descriptor the run takes through the gate is held as a lease:
//   passing   closed by its holder without waiting for any other thread or
//             program: a worker's file, a listing, a thread while it
//             starts (the C library may open a file for it), the file the
//             run's own thread examines;
//   standing  held until the run's own thread lets it go: the list of
//             names being read, a stream a worker left for its turn.
// A refused thread waits only for passing leases: a standing one may be
// let go only after the refused thread's own record, and waiting for it
// would close a cycle.
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <utility>

#include "threads/thread_safety.h"

namespace vorka {

class DescriptorGate;

// One descriptor of the run, counted in its gate while held; the lease
// ends (the count falls) when it is let go or destroyed. Close the
// descriptor first: a thread waiting for it then finds it free.
class DescriptorLease {
 public:
  DescriptorLease() = default;
  DescriptorLease(DescriptorLease&& other) noexcept { *this = std::move(other); }
  DescriptorLease& operator=(DescriptorLease&& other) noexcept;
  ~DescriptorLease() { letGo(); }
  DescriptorLease(const DescriptorLease&) = delete;
  DescriptorLease& operator=(const DescriptorLease&) = delete;

  bool held() const { return gate_ != nullptr; }
  bool standing() const { return standing_; }
  // Ends the lease, if held: its descriptor has been closed.
  void letGo();
  // The descriptor stays open for the run's own thread: from now on the
  // lease is standing, and no refused thread waits for it.
  void stand();
  // As stand(), in two steps, for a lease handed to another thread: the
  // lease is marked standing now, and the gate counts it so once the
  // holder calls DescriptorGate::settleStanding() after the hand-over. Till
  // then a refused thread waits for it, as for a passing one: its holder
  // settles it without waiting for anyone.
  void standLater() {
    if (gate_ != nullptr) standing_ = true;
  }
  // The run's own thread takes a standing lease's descriptor up to read
  // and close it by itself: from now on it is passing.
  void pass();

 private:
  friend class DescriptorGate;
  DescriptorGate* gate_ = nullptr;
  bool standing_ = false;
};

class DescriptorGate {
 public:
  // Takes a descriptor by attempt, which returns 0 when it has opened one,
  // else the errno that refused it. A refusal for want of descriptors while
  // a passing lease of another thread is held, or being taken, waits for
  // one to end and tries again; every other answer stands. Returns 0 with
  // lease held (passing), or the refusal that stands with lease untouched.
  template <typename Attempt>
  int take(DescriptorLease& lease, Attempt attempt);
  // A lease for a descriptor opened elsewhere, passing (a thread starting,
  // whose C library may open one).
  DescriptorLease hold();
  // Counts a lease marked by standLater() as standing.
  void settleStanding();

  // The most descriptors the run's threads may hold before a worker opens
  // no more given names (see ScanFiles): left (none: no bound), less what
  // is kept for the run's own thread and the walk. Set before the workers
  // start.
  void setRoom(std::optional<long> left, long kept) {
    room_ = left ? std::optional<long>(*left - kept) : std::nullopt;
  }
  // Whether the leases held leave room for one more within that bound.
  bool roomForOneMore() const {
    return !room_ || static_cast<long>(passing_.load()) + standing_.load() < *room_;
  }

  // How many threads wait for a descriptor now.
  int waiting() const { return waiting_.load(); }
  // How many leases are held now, of each kind.
  std::uint64_t passing() const { return passing_.load(); }
  std::int64_t standing() const { return standing_.load(); }

 private:
  friend class DescriptorLease;
  // Counts a passing lease (or a take under way); the end of one (closed,
  // or standing now); a take refused.
  void addPassing() { passing_.fetch_add(1); }
  void endPassing();
  void dropAttempt();
  // Wakes the threads that wait for a descriptor, if any.
  void wakeWaiters();
  // Waits, counted in waiting_, until a passing lease has ended since
  // endsBefore or none is held. True when one has ended.
  bool awaitEnd(std::uint64_t endsBefore);

  // The counts are atomics, so that an open and a close take no lock; only
  // a refused thread takes lock_, to sleep on leaseEnded_. Every access is
  // sequentially consistent: a count changes before waiting_ is read, and
  // waiting_ before a waiter reads the counts, so either the one that ends
  // a lease sees the waiter and wakes it under lock_, or the waiter sees
  // the end before it sleeps.
  std::atomic<std::uint64_t> passing_{0};  // passing leases held, and takes under way
  // Standing leases: for a moment below the truth, when a lease marked by
  // standLater() ends before it is settled.
  std::atomic<std::int64_t> standing_{0};
  std::atomic<std::uint64_t> ends_{0};  // passing leases ended so far
  std::atomic<int> waiting_{0};
  std::optional<long> room_;  // set before the workers start, read only after
  Mutex lock_;                // guards nothing but the sleep: the counts are atomics
  CondVar leaseEnded_;        // a passing lease ended, or a take was refused
};

// Runs start, the first steps of a thread of the run (making its file
// system), counted as holding a descriptor: the C library may open a file
// at a thread's first allocation. The lease ends as start returns or
// throws.
template <typename Start>
void whileStarting(DescriptorGate& gate, Start start) {
  const DescriptorLease starting = gate.hold();
  start();
}

template <typename Attempt>
int DescriptorGate::take(DescriptorLease& lease, Attempt attempt) {
  for (;;) {
    // Counted before the attempt: a thread refused while this one is under
    // way waits for this descriptor too.
    addPassing();
    const std::uint64_t endsBefore = ends_.load();
    const int error = attempt();
    if (error == 0) {
      lease.letGo();
      lease.gate_ = this;
      lease.standing_ = false;
      return 0;
    }
    dropAttempt();  // a thread waiting on this attempt sees it end
    if (error != EMFILE && error != ENFILE) return error;
    if (!awaitEnd(endsBefore)) return error;
  }
}

}  // namespace vorka
