#pragma once
// For tests of the run's threads within one process: a thread that tells
// its kernel thread number, a check that it sleeps on a lock or condition
// (in the kernel's futex call, as /proc/self/task/TID/syscall tells), and
// a time limit on a call that must end, so that a test of a wait passes
// by what the kernel says, never by timing, and a hang fails at once.
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace vorka::testing {

// A thread running body, which knows its kernel thread number.
class TestThread {
 public:
  explicit TestThread(std::function<void()> body)
      : thread_([this, body = std::move(body)] {
          tid_.store(static_cast<pid_t>(syscall(SYS_gettid)));
          body();
          ended_.store(true);
        }) {}
  ~TestThread() { thread_.join(); }
  TestThread(const TestThread&) = delete;
  TestThread& operator=(const TestThread&) = delete;

  // Waits, up to ten seconds, until the thread sleeps in the kernel's
  // futex call (a lock or a condition variable). False, at once, when it
  // has ended instead, or the time is up.
  bool waitUntilSleeping() const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      if (ended_.load()) return false;
      const pid_t tid = tid_.load();
      if (tid != 0 && sleepsInFutex(tid)) return true;
      std::this_thread::yield();
    }
    return false;
  }
  bool ended() const { return ended_.load(); }

 private:
  static bool sleepsInFutex(pid_t tid) {
    std::ifstream syscallFile("/proc/self/task/" + std::to_string(tid) + "/syscall");
    long number = -1;
    return static_cast<bool>(syscallFile >> number) && number == SYS_futex;
  }

  std::atomic<pid_t> tid_{0};
  std::atomic<bool> ended_{false};
  std::thread thread_;
};

// Runs call on a thread of its own and waits up to ten seconds for it to
// return. When it does not, the test cannot go on (the call holds what it
// uses): the process ends at once, failed, naming what.
inline void mustEndSoon(const char* what, const std::function<void()>& call) {
  std::mutex lock;
  std::condition_variable ended;
  bool done = false;
  std::thread runner([&] {
    call();
    const std::lock_guard<std::mutex> hold(lock);
    done = true;
    ended.notify_one();
  });
  std::unique_lock<std::mutex> hold(lock);
  if (!ended.wait_for(hold, std::chrono::seconds(10), [&] { return done; })) {
    std::fprintf(stderr, "FAILED: %s did not end within ten seconds\n", what);
    std::_Exit(1);
  }
  hold.unlock();
  runner.join();
}

}  // namespace vorka::testing
