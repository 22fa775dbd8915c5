#pragma once
// Starts a program under test as a child of the test, with each of its
// descriptors set up as the test describes (a pipe, a pseudo-terminal,
// closed, a file, /dev/full, a broken pipe; standard ones or others such as
// descriptor 5), in a given directory, environment and resource limits.
// Every test that runs a binary starts it here.
#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace vorka::e2e {

// What one descriptor of the child is.
enum class ChildStream {
  Inherited,   // the test's own descriptor of the same number, shared
  Closed,      // none: the child starts without that descriptor
  Null,        // /dev/null
  Full,        // /dev/full: every write fails with ENOSPC
  File,        // the file ChildDescriptor::file: read, or created empty and written
  Pipe,        // a pipe; the test holds the other end (ChildProcess::end)
  BrokenPipe,  // a pipe whose other end is already closed: writes fail with
               // EPIPE (or SIGPIPE), reads find the end at once
  Terminal,    // the child's side of the run's one pseudo-terminal
};

// Which way bytes go through a descriptor; a terminal's go both ways.
enum class Flow {
  IntoChild,   // the child reads
  OutOfChild,  // the child writes
};

struct ChildDescriptor {
  int number = 0;  // the descriptor's number in the child
  ChildStream stream = ChildStream::Null;
  Flow flow = Flow::OutOfChild;
  std::string file = {};  // for ChildStream::File
};

struct ChildSetup {
  // The program and its arguments; the first word is a path, or a command
  // looked up on the test's PATH.
  std::vector<std::string> command;
  // Words run before command, e.g. strace or setpriv; the first is looked
  // up on the test's PATH as command's is.
  std::vector<std::string> commandPrefix;
  // The child's descriptors; every one not listed here, standard ones
  // included, is closed, so that a descriptor limit leaves what it says.
  std::vector<ChildDescriptor> descriptors;
  std::string directory;  // working directory, of any length; empty: the test's
  std::vector<std::string> environment = {"PATH=/usr/bin:/bin", "TERM=xterm"};
  long openFileLimit = 0;   // RLIMIT_NOFILE, soft and hard, when not 0
  long stackLimit = 0;      // the soft RLIMIT_STACK in bytes when not 0; a quarter
                            // of it is the room for the command line
  long fileSizeLimit = -1;  // RLIMIT_FSIZE in bytes, soft and hard, when not -1
  // Signals set to be ignored, as nohup does; SIGPIPE is otherwise reset
  // to its default, whatever the test does with it.
  std::vector<int> ignoredSignals;
  // The size of the pseudo-terminal, when a descriptor is one; 0 x 0
  // leaves it unset.
  int terminalRows = 0;
  int terminalColumns = 0;
  // Whether the pseudo-terminal becomes the child's controlling terminal,
  // its process group the foreground one, as in a login. Either way the
  // child starts a session of its own, so that without this it has no
  // controlling terminal at all.
  bool controllingTerminal = false;
  // The time limit of the child (and of what it execs): SIGALRM ends it
  // once this many seconds have passed, so that a run that hangs fails its
  // test then instead of holding the test run. 0: none.
  unsigned timeLimitSeconds = 30;
};

// A started child: its process and the test's ends of its pipes and of its
// pseudo-terminal. The caller closes them and waits for the child.
struct ChildProcess {
  pid_t pid = -1;
  int terminal = -1;                      // the master side, or -1
  std::vector<std::pair<int, int>> ends;  // (child's descriptor, test's end) of each pipe

  // The test's end of the pipe on the child's descriptor number: the one
  // it writes when the child reads, and the other way round. -1 when that
  // descriptor is no pipe (a broken pipe has no end left).
  int end(int number) const;
};

// How a child ended.
struct ChildEnd {
  int status = -1;  // exit status, -1 when a signal ended it
  int signal = 0;   // the signal that ended it, 0 when it exited
};

// Starts the child as setup says and returns at once. Throws, with the
// child collected and nothing left open, when a descriptor cannot be made
// or the child cannot change to its directory, set up its descriptors or
// limits, or run the command: so no exit status of the program under test
// is ever a failure to start it. A test that writes to a child's pipe has
// SIGPIPE ignored from then on, so that a write to a child that has gone
// fails with EPIPE instead of ending the test.
ChildProcess startChild(const ChildSetup& setup);

// Waits for the child to end and tells how. Throws when it cannot be
// waited for.
ChildEnd waitForChild(pid_t pid);

// The full path of command: itself when it holds a slash, else the first
// match on the test's PATH. Throws when there is none.
std::string findOnPath(const std::string& command);

}  // namespace vorka::e2e
