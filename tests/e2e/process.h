#pragma once
// Runs the real vorka binary, with its output redirected to a pipe or on a
// pseudo-terminal of a given size, and collects what it wrote.
#include <sys/types.h>

#include <string>
#include <vector>

#include "e2e/child_process.h"

namespace vorka::e2e {

struct RunResult {
  std::string output;  // every byte written to standard output
  int status = -1;     // exit status, -1 when a signal ended it
  int signal = 0;      // the signal that ended it, 0 when it exited
};

// Where standard output goes in a redirected run.
enum class Output {
  Pipe,        // a pipe the test reads
  Closed,      // no standard output at all
  Full,        // /dev/full: every write fails with ENOSPC
  BrokenPipe,  // a pipe whose reader is already gone: EPIPE
  File,        // the file RunOptions::outputFile, created empty; output stays empty
};

struct RunOptions {
  std::vector<std::string> arguments;  // after the program name
  std::string directory;               // working directory; empty: inherit
  std::vector<std::string> environment = {"PATH=/usr/bin:/bin", "TERM=xterm"};
  std::vector<std::string> commandPrefix;  // runs binary through this, e.g. setpriv
                                           // (found on the test's PATH)
  Output output = Output::Pipe;
  std::string outputFile;           // for Output::File
  long stackLimit = 0;              // bytes; room for a huge command line
  const char* binary = nullptr;     // another build of vorka to run
  std::vector<int> ignoredSignals;  // set to be ignored, as nohup does
  long fileSizeLimit = -1;          // bytes (ulimit -f); -1: unlimited
};

// A program started on a new pseudo-terminal: its process and the
// terminal's master side, which the test reads and writes.
struct TerminalChild {
  pid_t pid = -1;
  int master = -1;
};

// The path of the binary under test.
const char* vorkaBinary();

// The child's standard output as output says (file for Output::File), for
// a child that runs redirected.
ChildDescriptor standardOutput(Output output, const std::string& file = {});

// Runs vorka with standard output a pipe, standard input /dev/null and no
// controlling terminal.
RunResult runRedirected(const RunOptions& options);

// Starts vorka (or options.binary) on a new pseudo-terminal of rows x
// columns, standard input and output both the terminal, and returns at once.
TerminalChild startOnTerminal(const RunOptions& options, int rows, int columns);

// Runs vorka on a new pseudo-terminal of rows x columns, standard input and
// output both the terminal, and collects all it wrote.
RunResult runOnTerminal(const RunOptions& options, int rows, int columns);

// Waits for the child to end and tells how: its status, or the signal.
// Throws when it cannot be waited for.
void collectEnd(pid_t child, RunResult& result);

// Whether process pid (a child of the test) has ended: it is gone, or a
// zombie not yet collected.
bool hasEnded(pid_t pid);
// Whether a thread of process pid sleeps in the kernel waiting for bytes: in
// a read, or a poll in one of its forms (/proc/PID/task/TID/stat and
// syscall tell).
bool isWaitingForBytes(pid_t pid);
// Waits until isWaitingForBytes(pid). False, at once, when the process has
// ended instead (or has not slept so within twenty seconds). A test waits so
// before it gives a process more input, so that what it checks cannot
// depend on timing.
bool waitUntilWaitingForBytes(pid_t pid);

// A new empty directory, removed with its contents when the object goes.
class TemporaryDirectory {
 public:
  TemporaryDirectory();
  ~TemporaryDirectory();
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
  const std::string& path() const { return path_; }
  // Creates the file name (relative to the directory) holding bytes.
  std::string write(const std::string& name, const std::string& bytes) const;
  // The names in the directory, sorted.
  std::vector<std::string> list() const;

 private:
  std::string path_;
};

}  // namespace vorka::e2e
