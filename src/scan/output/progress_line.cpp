#include "scan/output/progress_line.h"

#include <string>
#include <system_error>

#include "failures/trap_failure.h"
#include "scan/output/progress_text.h"
#include "threads/thread_footprint.h"

namespace vorka {
namespace {

// The run is quiet for its first second; the line is then drawn ten times
// a second at most.
constexpr std::chrono::seconds kQuiet{1};
constexpr std::chrono::milliseconds kRedraw{100};
// The columns of a terminal that reports none, and of a file.
constexpr int kUsualColumns = 80;
// The start of the line, then erased to its end.
constexpr std::string_view kEraseLine = "\r\033[K";

}  // namespace

ProgressDisplay::ProgressDisplay(ScanConsole& console, ProgressCount& count,
                                 Clock::time_point start)
    : console_(console),
      count_(count),
      start_(start),
      sharedTerminal_(console.standardOutputIsTerminal() && console.standardErrorIsTerminal()) {}

ProgressDisplay::~ProgressDisplay() { stop(); }

bool ProgressDisplay::startTimer() {
  // As the pool's threads start: none to be had is no failure of the run.
  if (!roomForAnotherThread()) return false;
  // Armed before the first drawing can be made.
  console_.armLineErase(kEraseLine);
  armed_ = true;
  bool started = false;
  try {
    started = !trapFailure([&] { timer_ = std::thread([this] { keepDrawing(); }); });
  } catch (const std::system_error&) {
    // No thread to be had: started stays false.
  }
  if (!started) {
    console_.disarmLineErase();
    armed_ = false;
  }
  return started;
}

void ProgressDisplay::keepDrawing() {
  Clock::time_point next = start_ + kQuiet;
  for (;;) {
    {
      const MutexLock hold(lock_);
      while (!stopped_ && Clock::now() < next)
        stopAsked_.waitUntil(lock_, next);
      if (stopped_) return;
    }
    const Clock::time_point now = Clock::now();
    // Memory that cannot be had for the line leaves it as it is until the
    // next drawing.
    trapFailure([&] { drawAt(now); });
    next = now + kRedraw;
  }
}

void ProgressDisplay::drawAt(Clock::time_point now) {
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - start_);
  if (elapsed <= kQuiet) return;
  const ProgressSnapshot figures = count_.snapshot();
  std::string line(kEraseLine.substr(0, 1));
  line += progressLineText(figures.examined, elapsed,
                           console_.standardErrorColumns().value_or(kUsualColumns),
                           figures.directory, figures.list);
  line += kEraseLine.substr(1);
  const MutexLock hold(lock_);
  if (stopped_ || (sharedTerminal_ && !outputEndsLine_)) return;
  // The same line over itself changes nothing on the screen.
  if (shown_ && line == drawn_) return;
  // Marked first: a signal during the write erases what it has drawn.
  console_.markLineShown(true);
  console_.writeError(line);
  shown_ = true;
  drawn_.swap(line);
}

void ProgressDisplay::stop() {
  {
    const MutexLock hold(lock_);
    stopped_ = true;
  }
  stopAsked_.notify_all();
  if (timer_.joinable()) timer_.join();
  {
    const MutexLock hold(lock_);
    eraseLine();
  }
  if (armed_) console_.disarmLineErase();
  armed_ = false;
}

int ProgressDisplay::writeOutput(const char* bytes, std::size_t count) {
  if (!sharedTerminal_) return console_.writeOutput(bytes, count);
  const MutexLock hold(lock_);
  eraseLine();
  const int error = console_.writeOutput(bytes, count);
  if (count > 0) outputEndsLine_ = bytes[count - 1] == '\n';
  return error;
}

void ProgressDisplay::writeError(std::string_view text) {
  const MutexLock hold(lock_);
  eraseLine();
  console_.writeError(text);
}

void ProgressDisplay::eraseLine() {
  if (!shown_) return;
  console_.writeError(kEraseLine);
  console_.markLineShown(false);
  shown_ = false;
}

}  // namespace vorka
