#pragma once
// The error trap of vorka: what a run-time failure that trapFailure caught
// prints, and how the program then ends. Armed
// once, after the blank test; a failure from then on prints the error report
// (two bells, "Error!", the error number and line) and ends the program with
// status 255. A failure before the trap is armed, or while its report is
// being written, takes the fatal path instead. Memory that cannot be had
// (std::bad_alloc from the library) is the failure "Out of memory", 7.
#include <optional>

#include "failures/run_time_error.h"
#include "failures/trap_failure.h"
#include "vorka/fragment_list.h"
#include "vorka/program_end.h"
#include "vorka/program_messages.h"

namespace vorka {

class ConsoleWriter;
class OpenFile;
class TerminalSystem;

// How long the fatal path pauses before it waits for a key.
inline constexpr int kKeyPromptPauseMilliseconds = 500;

class ErrorTrap {
 public:
  // file is the examination's file, closed before the fatal path waits for
  // a key; report is the message the trap prints (the program's is
  // kErrorReport).
  ErrorTrap(TerminalSystem& system, ConsoleWriter& writer, ProgramEnd& end, OpenFile& file,
            Message report = kErrorReport)
      : system_(system), writer_(writer), end_(end), file_(file), report_(report) {}

  void arm() { state_ = State::Armed; }

  // Runs step, which ends the program (a step that returns is ended here).
  // A failure raised inside it is reported, and ends the program too.
  template <typename Step>
  [[noreturn]] void guard(Step step) {
    if (const std::optional<RunTimeError> failure = trapFailure(step)) report(*failure);
    end_.endProgram();
  }

  // Reports failure and ends the program with status 255: the error report
  // when the trap is armed, else (or when the report itself fails) the
  // fatal path.
  [[noreturn]] void report(const RunTimeError& failure);

 private:
  enum class State { NotArmed, Armed, Running };

  [[noreturn]] void writeReport(const RunTimeError& failure);
  [[noreturn]] void fatalPath(const RunTimeError& failure);

  TerminalSystem& system_;
  ConsoleWriter& writer_;
  ProgramEnd& end_;
  OpenFile& file_;
  Message report_;
  State state_ = State::NotArmed;
};

}  // namespace vorka
