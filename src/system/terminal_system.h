#pragma once
// The terminal and process half of the seam between the program and the
// operating system: what the console writer and the program end ask of the
// machine. Raw facts only; the writer's setup, colours and the fit rule are
// decided in vorka/. PosixTerminalSystem is the real implementation; the
// tests use a fake that records what was asked of it. The file half is
// FileSystem.
#include <cstddef>
#include <optional>
#include <string_view>

namespace vorka {

class TerminalSystem {
 public:
  virtual ~TerminalSystem() = default;

  // Whether standard output is a terminal.
  virtual bool standardOutputIsTerminal() = 0;
  // The column count that standard output's terminal reports; none when it
  // is not a terminal or reports none.
  virtual std::optional<int> standardOutputColumns() = 0;
  // The column count of the process's controlling terminal; none when there
  // is none or it reports none.
  virtual std::optional<int> controllingTerminalColumns() = 0;
  // Whether standard input is a terminal.
  virtual bool standardInputIsTerminal() = 0;
  // The terminal type (the value of TERM), or nullptr when it is not set.
  virtual const char* terminalType() = 0;
  // The value of NO_COLOR, or nullptr when it is not set.
  virtual const char* noColorSetting() = 0;

  // Writes bytes to standard output, all of them or as many as it takes;
  // a failure is ignored, and neither a reader that has gone nor a file
  // size limit ends the process by a signal.
  virtual void writeOutput(const char* bytes, std::size_t count) = 0;
  // Waits pauseMilliseconds, discards keys typed ahead, then waits for one
  // key press on standard input with echo and line editing off, and puts the
  // terminal's modes back. If a signal that ends the process ends the wait,
  // the modes are put back, restoreBytes are written to standard output,
  // and the signal ends the process.
  virtual void waitForKey(int pauseMilliseconds, std::string_view restoreBytes) = 0;
  // Ends the process with status.
  [[noreturn]] virtual void exitProcess(int status) = 0;
};

}  // namespace vorka
