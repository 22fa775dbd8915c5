#include "e2e/process.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace vorka::e2e {
namespace {

// The child of a run as options say, its descriptors not yet set.
ChildSetup setupOf(const RunOptions& options) {
  ChildSetup setup;
  setup.command.push_back(options.binary != nullptr ? options.binary : vorkaBinary());
  setup.command.insert(setup.command.end(), options.arguments.begin(), options.arguments.end());
  setup.commandPrefix = options.commandPrefix;
  setup.directory = options.directory;
  setup.environment = options.environment;
  setup.stackLimit = options.stackLimit;
  setup.fileSizeLimit = options.fileSizeLimit;
  setup.ignoredSignals = options.ignoredSignals;
  return setup;
}

// The state letter in the stat file of a process or thread (as
// /proc/PID/stat or /proc/PID/task/TID/stat), or 0 when it is gone.
char stateIn(const std::string& statPath) {
  std::ifstream stat(statPath);
  std::string line;
  if (!std::getline(stat, line)) return 0;
  // The command name is in parentheses and may hold anything: the state
  // follows its last closing parenthesis.
  const std::size_t close = line.rfind(')');
  return close == std::string::npos || close + 2 >= line.size() ? 0 : line[close + 2];
}

char processState(pid_t pid) { return stateIn("/proc/" + std::to_string(pid) + "/stat"); }

// Whether the thread whose /proc directory is task sleeps in a system call
// that waits for bytes: read, or poll in one of its forms. Its syscall file
// begins with the call's number.
bool threadWaitsForBytes(const std::string& task) {
  if (stateIn(task + "/stat") != 'S') return false;
  std::ifstream syscallFile(task + "/syscall");
  long number = -1;
  if (!(syscallFile >> number)) return false;
  if (number == SYS_read || number == SYS_ppoll || number == SYS_pselect6) return true;
#ifdef SYS_poll
  if (number == SYS_poll) return true;
#endif
  return false;
}

// Whether a thread of process pid sleeps waiting for bytes (with threads,
// the one that took the stream's name may be any of them).
bool anyThreadWaitsForBytes(pid_t pid) {
  std::error_code ignored;
  for (const auto& task :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ignored)) {
    if (threadWaitsForBytes(task.path().string())) return true;
  }
  return false;
}

std::string readAll(int handle) {
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t got = read(handle, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return bytes;  // end of file, or EIO once the terminal's slave side closes
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
}

}  // namespace

const char* vorkaBinary() { return VORKA_BINARY; }

bool hasEnded(pid_t pid) {
  const char state = processState(pid);
  return state == 0 || state == 'Z' || state == 'X';
}

bool isWaitingForBytes(pid_t pid) { return anyThreadWaitsForBytes(pid); }

bool waitUntilWaitingForBytes(pid_t pid) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    if (hasEnded(pid)) return false;
    if (anyThreadWaitsForBytes(pid)) return true;
    std::this_thread::yield();
  }
  return false;
}

ChildDescriptor standardOutput(Output output, const std::string& file) {
  ChildDescriptor descriptor{.number = STDOUT_FILENO, .flow = Flow::OutOfChild};
  switch (output) {
    case Output::Pipe:
      descriptor.stream = ChildStream::Pipe;
      break;
    case Output::Closed:
      descriptor.stream = ChildStream::Closed;
      break;
    case Output::Full:
      descriptor.stream = ChildStream::Full;
      break;
    case Output::BrokenPipe:
      descriptor.stream = ChildStream::BrokenPipe;
      break;
    case Output::File:
      descriptor.stream = ChildStream::File;
      descriptor.file = file;
      break;
  }
  return descriptor;
}

void collectEnd(pid_t child, RunResult& result) {
  const ChildEnd end = waitForChild(child);
  result.status = end.status;
  result.signal = end.signal;
}

RunResult runRedirected(const RunOptions& options) {
  ChildSetup setup = setupOf(options);
  // A session of its own, without a controlling terminal: the width is 80.
  // Standard error stays the test's, where a failing run's complaint shows.
  setup.descriptors = {
      {.number = STDIN_FILENO, .stream = ChildStream::Null, .flow = Flow::IntoChild},
      standardOutput(options.output, options.outputFile),
      {.number = STDERR_FILENO, .stream = ChildStream::Inherited}};
  const ChildProcess child = startChild(setup);
  RunResult result;
  if (const int output = child.end(STDOUT_FILENO); output >= 0) {
    result.output = readAll(output);
    close(output);
  }
  collectEnd(child.pid, result);
  return result;
}

TerminalChild startOnTerminal(const RunOptions& options, int rows, int columns) {
  ChildSetup setup = setupOf(options);
  for (int number : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    setup.descriptors.push_back({.number = number, .stream = ChildStream::Terminal});
  }
  setup.terminalRows = rows;
  setup.terminalColumns = columns;
  setup.controllingTerminal = true;
  const ChildProcess child = startChild(setup);
  return {child.pid, child.terminal};
}

RunResult runOnTerminal(const RunOptions& options, int rows, int columns) {
  const TerminalChild child = startOnTerminal(options, rows, columns);
  RunResult result;
  result.output = readAll(child.master);
  close(child.master);
  collectEnd(child.pid, result);
  return result;
}

TemporaryDirectory::TemporaryDirectory() {
  char pattern[] = "/tmp/vorka-test-XXXXXX";
  if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp");
  path_ = pattern;
  chmod(path_.c_str(), 0755);
}

TemporaryDirectory::~TemporaryDirectory() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TemporaryDirectory::write(const std::string& name, const std::string& bytes) const {
  const std::string full = path_ + "/" + name;
  std::filesystem::create_directories(std::filesystem::path(full).parent_path());
  std::ofstream(full, std::ios::binary) << bytes;
  return full;
}

std::vector<std::string> TemporaryDirectory::list() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(path_)) {
    names.push_back(entry.path().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace vorka::e2e
