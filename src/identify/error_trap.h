#pragma once
// The error trap: the one place where a run-time failure is caught. Armed
// once, after the blank test; a failure from then on prints the error report
// (two bells, "Error!", the error number and line) and ends the program with
// status 255. A failure before the trap is armed, or while its report is
// being written, takes the fatal path instead. Memory that cannot be had
// (std::bad_alloc from the library) is the failure "Out of memory", 7.
#include <new>

#include "console/run_time_error.h"
#include "identify/message.h"
#include "identify/messages.h"

namespace vorka {

class ConsoleWriter;
class ProgramEnd;
class System;

// The failure that memory which cannot be had is taken for.
inline constexpr RunTimeError kOutOfMemory{7, 0x0001'0050};

// How long the fatal path pauses before it waits for a key.
inline constexpr int kKeyPromptPauseMilliseconds = 500;

class ErrorTrap {
 public:
  // report is the message the trap prints; the program's is kErrorReport.
  ErrorTrap(System& system, ConsoleWriter& writer, ProgramEnd& end,
            Message report = kErrorReport)
      : system_(system), writer_(writer), end_(end), report_(report) {}

  void arm() { state_ = State::Armed; }

  // Runs step, which ends the program (a step that returns is ended here).
  // A failure raised inside it is handled by the trap or the fatal path,
  // which end the program too.
  template <typename Step>
  [[noreturn]] void guard(Step step) {
    try {
      step();
    } catch (const RunTimeError& failure) {
      handle(failure);
    } catch (const std::bad_alloc&) {
      handle(kOutOfMemory);
    }
    endAfterStep();
  }

 private:
  enum class State { NotArmed, Armed, Running };

  [[noreturn]] void handle(const RunTimeError& failure);
  [[noreturn]] void writeReport(const RunTimeError& failure);
  [[noreturn]] void fatalPath(const RunTimeError& failure);
  [[noreturn]] void endAfterStep();

  System& system_;
  ConsoleWriter& writer_;
  ProgramEnd& end_;
  Message report_;
  State state_ = State::NotArmed;
};

}  // namespace vorka
