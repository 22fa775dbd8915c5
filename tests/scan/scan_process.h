#pragma once
// Runs the real vorka-scan binary with the standard streams a test asks for:
// input from bytes or a terminal, output to a pipe, closed, full or broken,
// and collects what it wrote to standard output and standard error.
#include <string>
#include <vector>

#include "e2e/process.h"

namespace vorka::e2e {

struct ScanResult {
  std::string output;  // every byte written to standard output
  std::string errors;  // every byte written to standard error
  int status = -1;     // exit status, -1 when a signal ended it
  int signal = 0;      // the signal that ended it, 0 when it exited
};

struct ScanOptionsForRun {
  std::vector<std::string> arguments;  // after the program name
  std::string directory;               // working directory; empty: inherit
  std::string input;                   // standard input's bytes (a pipe)
  bool inputTerminal = false;          // standard input a terminal instead
  Output output = Output::Pipe;
  long openFileLimit = 0;                  // RLIMIT_NOFILE when not 0
  std::vector<std::string> commandPrefix;  // runs the binary through this, e.g. strace
  std::vector<std::string> environment;    // NAME=VALUE added to PATH and TERM
};

// The path of the vorka-scan binary under test.
const char* scanBinary();

// bytes in hexadecimal, two digits a byte: a name to compare whatever it
// holds.
std::string hexOf(const std::string& bytes);

// Runs python3 on script in directory, its standard output into output;
// its exit status as pclose gives it, -1 when it cannot be started.
int pythonOutputIn(const std::string& directory, const std::string& script, std::string& output);

// errors without the lines that a run writes at its end to count the
// names vorka's name rules refused and the directories named without -r
// (the reason tests check them): what the run said besides.
std::string withoutEndCounts(const std::string& errors);

// Runs vorka-scan, without a controlling terminal.
ScanResult runScanBinary(const ScanOptionsForRun& options);

}  // namespace vorka::e2e
