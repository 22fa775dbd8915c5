#pragma once
// What vorka-scan asks of its standard streams: raw facts and errno values
// only. PosixScanConsole is the real one; the tests use a fake.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace vorka {

// Where a regular file is.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

class ScanConsole {
 public:
  virtual ~ScanConsole() = default;

  // Writes all of bytes to standard output, retrying short writes and
  // EINTR. Returns 0, or the errno of the write that failed; a reader that
  // has gone or a file size limit is such an errno, never a signal.
  virtual int writeOutput(const char* bytes, std::size_t count) = 0;
  // Writes text to standard error; a failure is ignored.
  virtual void writeError(std::string_view text) = 0;
  // Whether standard output is an open file descriptor.
  virtual bool standardOutputIsOpen() = 0;
  // Whether standard output is a terminal.
  virtual bool standardOutputIsTerminal() = 0;
  // Whether standard input is a terminal.
  virtual bool standardInputIsTerminal() = 0;
  // Whether standard error is a terminal.
  virtual bool standardErrorIsTerminal() = 0;
  // The columns of standard error's terminal as it reports them now
  // (TIOCGWINSZ); none when it is no terminal or reports none.
  virtual std::optional<int> standardErrorColumns() = 0;
  // Where standard output writes when it is a regular file: its device and
  // inode number; none for anything else (a terminal, a pipe, closed).
  virtual std::optional<FileIdentity> standardOutputFile() = 0;
  // Whether standard output is a pipe (a FIFO).
  virtual bool standardOutputIsPipe() = 0;

  // From now until disarmLineErase(), a signal that ends the process
  // (SIGINT, SIGTERM, SIGHUP, SIGQUIT; not one the caller ignores) first
  // writes eraseBytes to standard error if the line is marked shown, then
  // ends the process by that same signal.
  virtual void armLineErase(std::string_view eraseBytes) = 0;
  // Such a signal does again what it did before armLineErase().
  virtual void disarmLineErase() = 0;
  // Whether the line is on standard error now, for such a signal: marked
  // shown before it is drawn, not shown after it is erased. Callable from
  // any thread, at any time.
  virtual void markLineShown(bool shown) = 0;
};

}  // namespace vorka
