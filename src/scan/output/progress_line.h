#pragma once
// The progress line on standard error: a console that the run writes
// through while the line is shown, and the small thread that draws it.
//
// The line is drawn from the run's second second on, at most ten times a
// second, by the timer's thread alone, from what the run's thread tells
// its ProgressCount. Every write the run makes to standard error erases
// the line first (a complaint never lands beside it), and so does every
// write of records when standard output is a terminal too; the line comes
// back at its next drawing, and only while standard output has ended a
// line (records of -0 end in NUL: the line would clobber the one being
// written). Writes of the line and of records then take one lock, so that
// neither lands in the middle of the other; with standard output anything
// else, its writes pass straight through, without the lock. While the
// timer runs, a signal that ends the process (Ctrl-C, SIGTERM, SIGHUP,
// SIGQUIT) erases the line first: the console is told when the line is on
// standard error, and its handler writes the erasure then.
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "scan/output/progress_count.h"
#include "system/scan_console.h"
#include "threads/thread_safety.h"

namespace vorka {

class ProgressDisplay final : public ScanConsole {
 public:
  using Clock = std::chrono::steady_clock;

  // The line of a run that started at start, drawn on console's standard
  // error from count; console takes every write the run makes. Nothing is
  // drawn but by startTimer()'s thread, or drawAt.
  ProgressDisplay(ScanConsole& console, ProgressCount& count, Clock::time_point start);
  // stop().
  ~ProgressDisplay() override;
  ProgressDisplay(const ProgressDisplay&) = delete;
  ProgressDisplay& operator=(const ProgressDisplay&) = delete;

  // Starts the thread that draws the line, and arms the console so that a
  // signal that ends the process erases the line first (until stop()).
  // False, with nothing armed, when no thread can be had (under ulimit -v
  // or -u): the run goes on without the line.
  bool startTimer();
  // Draws the line as it stands at now, if the run has lasted more than a
  // second by then and stop() has not been called: "\r", the text
  // (progressLineText, fitted to the columns standard error reports, 80
  // when it reports none) and "\033[K" (the rest of a longer line before
  // it erased); not when it is the line already shown. The timer's
  // thread calls it; so may a test, without one.
  void drawAt(Clock::time_point now) VORKA_EXCLUDES(lock_);
  // Stops the timer's thread, waiting for it, and erases the line if it
  // is shown; from then on the line is never drawn again, writes pass
  // through, and signals do what they did before startTimer(). Called
  // before anything the run writes at its end.
  void stop() VORKA_EXCLUDES(lock_);

  int writeOutput(const char* bytes, std::size_t count) override VORKA_EXCLUDES(lock_);
  void writeError(std::string_view text) override VORKA_EXCLUDES(lock_);
  bool standardOutputIsOpen() override { return console_.standardOutputIsOpen(); }
  bool standardOutputIsTerminal() override { return console_.standardOutputIsTerminal(); }
  bool standardInputIsTerminal() override { return console_.standardInputIsTerminal(); }
  bool standardErrorIsTerminal() override { return console_.standardErrorIsTerminal(); }
  std::optional<int> standardErrorColumns() override { return console_.standardErrorColumns(); }
  std::optional<FileIdentity> standardOutputFile() override {
    return console_.standardOutputFile();
  }
  bool standardOutputIsPipe() override { return console_.standardOutputIsPipe(); }
  void armLineErase(std::string_view eraseBytes) override { console_.armLineErase(eraseBytes); }
  void disarmLineErase() override { console_.disarmLineErase(); }
  void markLineShown(bool shown) override { console_.markLineShown(shown); }

 private:
  // The body of the timer's thread: draws every tenth of a second from
  // the run's first second on, until stop().
  void keepDrawing() VORKA_EXCLUDES(lock_);
  // Erases the line if it is shown, and marks it not shown.
  void eraseLine() VORKA_REQUIRES(lock_);

  ScanConsole& console_;
  ProgressCount& count_;
  const Clock::time_point start_;
  // Standard output is a terminal as standard error is: its records and
  // the line share the screen. Set at construction, then only read.
  const bool sharedTerminal_;
  std::thread timer_;   // the run's thread's: started and joined by it
  bool armed_ = false;  // the run's thread's: signals erase the line

  Mutex lock_;
  CondVar stopAsked_;  // stop() was called
  bool stopped_ VORKA_GUARDED_BY(lock_) = false;
  bool shown_ VORKA_GUARDED_BY(lock_) = false;  // the line is on standard error, not erased
  std::string drawn_ VORKA_GUARDED_BY(lock_);   // the bytes of the latest drawing
  // Standard output's last byte written ended a line (or none is written
  // yet): where the line may be drawn on a shared terminal.
  bool outputEndsLine_ VORKA_GUARDED_BY(lock_) = true;
};

}  // namespace vorka
