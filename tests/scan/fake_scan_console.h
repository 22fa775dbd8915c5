#pragma once
// An in-memory ScanConsole: what was written where, and standard streams as
// the test sets them up.
#include <cstddef>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "system/scan_console.h"

namespace vorka::testing {

class FakeScanConsole : public ScanConsole {
 public:
  // What the test sets up.
  bool outputOpen = true;
  bool inputTerminal = false;
  bool outputTerminal = false;
  bool errorTerminal = false;
  std::optional<int> errorColumns;         // what standard error's terminal reports
  std::optional<FileIdentity> outputFile;  // the regular file standard output is
  bool outputPipe = false;                 // standard output is a pipe
  int outputError = 0;             // errno every write of standard output answers; 0 to write
  bool outputOutOfMemory = false;  // every write of standard output throws std::bad_alloc

  // What the program did.
  std::string output;
  std::string errors;
  std::string screen;               // both streams in the order written, as one terminal shows them
  std::vector<std::size_t> writes;  // the size of each write asked of standard output
  std::optional<std::string> lineErase;  // the bytes armed to erase the line on a signal
  bool lineMarkedShown = false;

  int writeOutput(const char* bytes, std::size_t count) override {
    writes.push_back(count);
    if (outputOutOfMemory) throw std::bad_alloc();
    if (outputError != 0) return outputError;
    output.append(bytes, count);
    screen.append(bytes, count);
    return 0;
  }
  void writeError(std::string_view text) override {
    errors += text;
    screen += text;
  }
  bool standardOutputIsOpen() override { return outputOpen; }
  bool standardOutputIsTerminal() override { return outputTerminal; }
  bool standardInputIsTerminal() override { return inputTerminal; }
  bool standardErrorIsTerminal() override { return errorTerminal; }
  std::optional<int> standardErrorColumns() override { return errorColumns; }
  std::optional<FileIdentity> standardOutputFile() override { return outputFile; }
  bool standardOutputIsPipe() override { return outputPipe; }
  void armLineErase(std::string_view eraseBytes) override { lineErase = eraseBytes; }
  void disarmLineErase() override { lineErase.reset(); }
  void markLineShown(bool shown) override { lineMarkedShown = shown; }
};

}  // namespace vorka::testing
