#include "system/ending_signal_erase.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>

#include "system/write_all.h"

namespace vorka {
namespace {

// The signals that end a run at a terminal: the keys of interrupt and
// quit, and a hang-up or a termination by another process.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// What the handler writes, and where. Plain data, set before the line is
// first marked shown and only read by the handler after it sees the mark.
struct Erase {
  int handle;
  char bytes[16];
  std::size_t size;
};
Erase erase;

// The handler's one question, asked without a lock from any thread.
std::atomic<bool> lineShown{false};
static_assert(std::atomic<bool>::is_always_lock_free);

// The actions replaced, and which signals have the handler; the arming
// thread's alone.
bool armed = false;
struct sigaction savedActions[std::size(kEndingSignals)];
bool installed[std::size(kEndingSignals)];

// Installed with SA_RESETHAND and SA_NODEFER, so that a second such signal
// during the erasure ends the process at once. The default action is then
// put back and the signal unblocked all the same, since whoever calls the
// handler (a sanitizer's runtime defers handlers and calls them with every
// signal blocked) may have left it otherwise; raising it again then ends
// the process by that signal, as the caller expects. Only async-signal-
// safe calls: one write (retried on EINTR and short writes), sigaction,
// pthread_sigmask, raise.
void eraseAndEnd(int signalNumber) {
  if (lineShown.load(std::memory_order_acquire)) {
    // Nothing is left to do about a failure: the process ends either way.
    writeAll(erase.handle, erase.bytes, erase.size);
  }
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  sigaction(signalNumber, &byDefault, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signalNumber);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  raise(signalNumber);
  _exit(128 + signalNumber);
}

}  // namespace

void armEraseOnEndingSignals(int handle, std::string_view eraseBytes) {
  if (armed) return;
  lineShown.store(false, std::memory_order_relaxed);
  erase.handle = handle;
  erase.size = std::min(eraseBytes.size(), sizeof erase.bytes);
  std::memcpy(erase.bytes, eraseBytes.data(), erase.size);
  struct sigaction handler {};
  handler.sa_handler = eraseAndEnd;
  handler.sa_flags = SA_RESETHAND | SA_NODEFER;
  sigemptyset(&handler.sa_mask);
  for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
    installed[i] = false;
    // Asked first, so that a signal the caller ignores is never caught,
    // not even for an instant.
    if (sigaction(kEndingSignals[i], nullptr, &savedActions[i]) != 0) continue;
    if (savedActions[i].sa_handler == SIG_IGN) continue;
    installed[i] = sigaction(kEndingSignals[i], &handler, nullptr) == 0;
  }
  armed = true;
}

void disarmEraseOnEndingSignals() {
  if (!armed) return;
  lineShown.store(false, std::memory_order_relaxed);
  for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
    if (installed[i]) sigaction(kEndingSignals[i], &savedActions[i], nullptr);
    installed[i] = false;
  }
  armed = false;
}

void markLineShown(bool shown) { lineShown.store(shown, std::memory_order_release); }

}  // namespace vorka
