#pragma once
// The exit status register and the one way the program ends.
#include "formats/exit_status.h"

namespace vorka {

class ConsoleWriter;
class TerminalSystem;

class ProgramEnd {
 public:
  ProgramEnd(TerminalSystem& system, ConsoleWriter& writer) : system_(system), writer_(writer) {}

  // Records status as the exit status, replacing what was there.
  void setExitStatus(ExitStatus status) { exitStatus_ = status; }
  ExitStatus exitStatus() const { return exitStatus_; }

  // Finishes the writer (the terminal's attributes and cursor come back),
  // writes out all output and ends the process with the recorded exit
  // status (0 when none was recorded); the end of the process closes any
  // file still open. Does not return.
  [[noreturn]] void endProgram();

 private:
  TerminalSystem& system_;
  ConsoleWriter& writer_;
  ExitStatus exitStatus_ = ExitStatus::UsagePanel;
};

}  // namespace vorka
