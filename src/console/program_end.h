#pragma once
// The exit status register and the one way the program ends.
#include <cstdint>

namespace vorka {

class ConsoleWriter;
class System;

class ProgramEnd {
 public:
  ProgramEnd(System& system, ConsoleWriter& writer) : system_(system), writer_(writer) {}

  // Records value modulo 256 as the exit status, replacing what was there.
  void setExitStatus(int value) { exitStatus_ = static_cast<std::uint8_t>(value & 0xFF); }
  std::uint8_t exitStatus() const { return exitStatus_; }

  // Takes handle as the program's open file.
  void adoptFile(int handle) { openFile_ = handle; }
  // Closes the open file, if there is one: for a path that waits before it
  // ends.
  void closeFiles();

  // Finishes the writer (the terminal's attributes and cursor come back),
  // writes out all output and ends the process with the recorded exit
  // status; the end of the process closes the open file. Does not return.
  [[noreturn]] void endProgram();

 private:
  System& system_;
  ConsoleWriter& writer_;
  std::uint8_t exitStatus_ = 0;
  int openFile_ = -1;
};

}  // namespace vorka
