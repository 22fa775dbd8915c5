#pragma once
// What each lock guards, written into the code so that clang's
// -Wthread-safety analysis checks it at compile time: a field read or
// written without its lock, a function called without the lock it needs or
// with one it must not hold, a lock taken twice or never given back. Other
// compilers see plain code: every macro expands to nothing there.
//
// The macros name clang's capability attributes, with the prefix VORKA_ so
// that they clash with no other library's. A capability is what a thread
// holds (here a Mutex); the analysis follows which ones each statement holds.
//
//   class Tally {
//    public:
//     void add(int n) VORKA_EXCLUDES(mutex_) {
//       const MutexLock hold(mutex_);
//       total_ += n;
//       changed_.notify_all();
//     }
//     int awaitAtLeast(int n) VORKA_EXCLUDES(mutex_) {
//       const MutexLock hold(mutex_);
//       while (total_ < n) changed_.wait(mutex_);
//       return total_;
//     }
//    private:
//     Mutex mutex_;
//     CondVar changed_;
//     int total_ VORKA_GUARDED_BY(mutex_) = 0;
//   };
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>

#if defined(__clang__)
#define VORKA_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define VORKA_THREAD_ANNOTATION(x)
#endif

// On a class: its objects are capabilities; the name ("mutex") is the word
// the warnings use for them.
#define VORKA_CAPABILITY(name) VORKA_THREAD_ANNOTATION(capability(name))
// On a class: an object that holds a capability from its construction to
// its destruction (a lock guard).
#define VORKA_SCOPED_CAPABILITY VORKA_THREAD_ANNOTATION(scoped_lockable)

// On a field: it is read and written only with the capability held (read
// with it held at least shared).
#define VORKA_GUARDED_BY(x) VORKA_THREAD_ANNOTATION(guarded_by(x))
// On a pointer field: what it points to is guarded so (the pointer itself is
// not).
#define VORKA_PT_GUARDED_BY(x) VORKA_THREAD_ANNOTATION(pt_guarded_by(x))

// On a capability field: the order in which locks are taken (checked with
// -Wthread-safety-beta only).
#define VORKA_ACQUIRED_BEFORE(...) VORKA_THREAD_ANNOTATION(acquired_before(__VA_ARGS__))
#define VORKA_ACQUIRED_AFTER(...) VORKA_THREAD_ANNOTATION(acquired_after(__VA_ARGS__))

// On a function: the caller holds the capabilities (exclusively, or at
// least shared), and still holds them when it returns.
#define VORKA_REQUIRES(...) VORKA_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define VORKA_REQUIRES_SHARED(...) VORKA_THREAD_ANNOTATION(requires_shared_capability(__VA_ARGS__))
// On a function: the caller must not hold the capabilities (the function
// takes them itself).
#define VORKA_EXCLUDES(...) VORKA_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))

// On a function: it takes the capabilities and returns holding them (with
// no argument, on a member function: the object itself, or what a scoped
// capability holds).
#define VORKA_ACQUIRE(...) VORKA_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define VORKA_ACQUIRE_SHARED(...) VORKA_THREAD_ANNOTATION(acquire_shared_capability(__VA_ARGS__))
// On a function: it gives the held capabilities back (exclusive, shared,
// either).
#define VORKA_RELEASE(...) VORKA_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define VORKA_RELEASE_SHARED(...) VORKA_THREAD_ANNOTATION(release_shared_capability(__VA_ARGS__))
#define VORKA_RELEASE_GENERIC(...) VORKA_THREAD_ANNOTATION(release_generic_capability(__VA_ARGS__))
// On a function returning bool: it takes the capabilities when it returns
// result (true or false), and holds nothing otherwise.
#define VORKA_TRY_ACQUIRE(...) VORKA_THREAD_ANNOTATION(try_acquire_capability(__VA_ARGS__))
#define VORKA_TRY_ACQUIRE_SHARED(...) \
  VORKA_THREAD_ANNOTATION(try_acquire_shared_capability(__VA_ARGS__))

// On a function: once it has returned, the capability is taken to be held
// (a check made at run time, that the analysis cannot see).
#define VORKA_ASSERT_CAPABILITY(x) VORKA_THREAD_ANNOTATION(assert_capability(x))
#define VORKA_ASSERT_SHARED_CAPABILITY(x) VORKA_THREAD_ANNOTATION(assert_shared_capability(x))
// On a function returning a capability (a reference to it): which one.
#define VORKA_RETURN_CAPABILITY(x) VORKA_THREAD_ANNOTATION(lock_returned(x))

// On a function: its body is not analysed (what it requires, acquires or
// releases is still checked at every call). For code that is correct in a
// way the analysis cannot follow; say why beside it.
#define VORKA_NO_THREAD_SAFETY_ANALYSIS VORKA_THREAD_ANNOTATION(no_thread_safety_analysis)

namespace vorka {

class CondVar;

// A mutual-exclusion lock the analysis knows: std::mutex with its lock()
// and unlock() annotated. Not recursive: a thread that holds it must not
// lock it again. Prefer MutexLock to lock() and unlock() by hand. It also
// meets BasicLockable, but std::lock_guard and std::unique_lock over it are
// invisible to the analysis: with them held, the guarded fields still count
// as unlocked.
class VORKA_CAPABILITY("mutex") Mutex final {
 public:
  Mutex() = default;
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  // Blocks until this thread holds the lock.
  void lock() VORKA_ACQUIRE() { mutex_.lock(); }
  // Gives the lock back; this thread holds it.
  void unlock() VORKA_RELEASE() { mutex_.unlock(); }
  // Takes the lock if no thread holds it, without blocking; true when taken.
  bool try_lock() VORKA_TRY_ACQUIRE(true) { return mutex_.try_lock(); }
  // Tells the analysis that this thread holds the lock where it cannot see
  // it (a callback run under the lock, say). Checks nothing at run time.
  void assertHeld() const VORKA_ASSERT_CAPABILITY(this) {}

 private:
  friend class CondVar;
  std::mutex mutex_;
};

// Holds a Mutex from its construction to its destruction, like
// std::lock_guard, and may give it back for a while in between: unlock()
// then lock() again (a callback run outside the lock, say). It must hold the
// mutex when unlock() is called and not hold it when lock() is; the
// destructor unlocks only if it holds the mutex then.
class VORKA_SCOPED_CAPABILITY MutexLock final {
 public:
  explicit MutexLock(Mutex& mutex) VORKA_ACQUIRE(mutex) : mutex_(mutex) { mutex_.lock(); }
  ~MutexLock() VORKA_RELEASE() {
    if (held_) mutex_.unlock();
  }
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;

  // Takes the mutex again after unlock().
  void lock() VORKA_ACQUIRE() {
    mutex_.lock();
    held_ = true;
  }
  // Gives the mutex back before the end of the scope.
  void unlock() VORKA_RELEASE() {
    held_ = false;
    mutex_.unlock();
  }

 private:
  friend class CondVar;
  Mutex& mutex_;
  bool held_ = true;
};

// A condition variable over a Mutex: std::condition_variable, waiting on
// the std::mutex inside the Mutex. The waiting thread holds the mutex (by a
// MutexLock, or by hand); wait() gives it back while it blocks and holds it
// again when it returns, as std::condition_variable::wait does. A wait may
// return with nothing notified (a spurious wake-up): wait in a loop on the
// condition, or with a predicate. The predicate runs with the mutex held,
// but the analysis does not know that inside a lambda: annotate the lambda
// with VORKA_REQUIRES(the mutex), or write the loop out. notify_one() and
// notify_all() may be called with or without the mutex held.
class CondVar final {
 public:
  CondVar() = default;
  CondVar(const CondVar&) = delete;
  CondVar& operator=(const CondVar&) = delete;

  // Blocks until notified (or a spurious wake-up); mutex is held by this
  // thread before and after.
  void wait(Mutex& mutex) VORKA_REQUIRES(mutex) {
    // The lock adopts the mutex this thread holds and leaves it held: the
    // caller, not the std::unique_lock, owns it.
    std::unique_lock<std::mutex> adopted(mutex.mutex_, std::adopt_lock);
    condition_.wait(adopted);
    adopted.release();
  }
  // Blocks until done() is true, tested first and after each wake-up with
  // mutex held. The analysis cannot tell that the predicate needs the
  // mutex this wait holds, so the loop is not analysed here: the lambda's
  // VORKA_REQUIRES makes its own body checked, and each call of this wait
  // is checked for the mutex.
  template <typename Predicate>
  void wait(Mutex& mutex, Predicate done) VORKA_REQUIRES(mutex) VORKA_NO_THREAD_SAFETY_ANALYSIS {
    while (!done())
      wait(mutex);
  }
  // The same two, on the mutex that lock holds, which it must hold when
  // called. The analysis cannot check that of a MutexLock, nor see that its
  // mutex is the one the guarded fields name: prefer the waits above.
  void wait(MutexLock& lock) VORKA_NO_THREAD_SAFETY_ANALYSIS { wait(lock.mutex_); }
  template <typename Predicate>
  void wait(MutexLock& lock, Predicate done) VORKA_NO_THREAD_SAFETY_ANALYSIS {
    wait(lock.mutex_, std::move(done));
  }
  // Blocks until notified (or a spurious wake-up) or until deadline has
  // passed; mutex is held by this thread before and after. False when it
  // returns for the deadline.
  template <typename Clock, typename Duration>
  bool waitUntil(Mutex& mutex, const std::chrono::time_point<Clock, Duration>& deadline)
      VORKA_REQUIRES(mutex) {
    std::unique_lock<std::mutex> adopted(mutex.mutex_, std::adopt_lock);
    const std::cv_status woken = condition_.wait_until(adopted, deadline);
    adopted.release();
    return woken == std::cv_status::no_timeout;
  }

  // Wakes one waiting thread, or all of them.
  void notify_one() noexcept { condition_.notify_one(); }
  void notify_all() noexcept { condition_.notify_all(); }

 private:
  std::condition_variable condition_;
};

}  // namespace vorka
