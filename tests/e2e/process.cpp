#include "e2e/process.h"

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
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

std::vector<char*> pointers(const std::vector<std::string>& strings) {
  std::vector<char*> result;
  for (const std::string& s : strings) result.push_back(const_cast<char*>(s.c_str()));
  result.push_back(nullptr);
  return result;
}

// The command line of a run: the prefix command (its path looked up here,
// in the test, not in the child), the binary and its arguments.
std::vector<std::string> commandOf(const RunOptions& options) {
  std::vector<std::string> command = options.commandPrefix;
  if (!command.empty()) command[0] = findOnPath(command[0]);
  command.push_back(options.binary != nullptr ? options.binary : vorkaBinary());
  command.insert(command.end(), options.arguments.begin(), options.arguments.end());
  return command;
}

// Changes to directory, part by part when it is longer than the kernel
// takes in one path.
bool changeDirectory(const std::string& directory) {
  if (chdir(directory.c_str()) == 0) return true;
  if (errno != ENAMETOOLONG) return false;
  if (directory.front() == '/' && chdir("/") != 0) return false;
  std::size_t start = 0;
  while (start < directory.size()) {
    std::size_t end = directory.find('/', start);
    if (end == std::string::npos) end = directory.size();
    const std::string part = directory.substr(start, end - start);
    if (!part.empty() && chdir(part.c_str()) != 0) return false;
    start = end + 1;
  }
  return true;
}

// In the child: sets up the process as options say and runs command.
// Never returns.
[[noreturn]] void execute(const RunOptions& options, const std::vector<std::string>& command) {
  if (!options.directory.empty() && !changeDirectory(options.directory)) _exit(120);
  if (options.stackLimit > 0) {
    // The room for arguments is a quarter of the stack limit.
    struct rlimit limit {static_cast<rlim_t>(options.stackLimit), RLIM_INFINITY};
    setrlimit(RLIMIT_STACK, &limit);
  }
  if (options.fileSizeLimit >= 0) {
    struct rlimit limit {static_cast<rlim_t>(options.fileSizeLimit),
                         static_cast<rlim_t>(options.fileSizeLimit)};
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  for (int signalNumber : options.ignoredSignals) signal(signalNumber, SIG_IGN);
  std::vector<char*> argv = pointers(command);
  std::vector<char*> envp = pointers(options.environment);
  execve(argv[0], argv.data(), envp.data());
  _exit(121);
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
  for (const auto& task : std::filesystem::directory_iterator(
           "/proc/" + std::to_string(pid) + "/task", ignored)) {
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
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (std::chrono::steady_clock::now() < deadline) {
    if (hasEnded(pid)) return false;
    if (anyThreadWaitsForBytes(pid)) return true;
    std::this_thread::yield();
  }
  return false;
}

std::string findOnPath(const std::string& command) {
  if (command.find('/') != std::string::npos) return command;
  const char* path = getenv("PATH");
  std::string directories = path != nullptr ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  for (;;) {
    const std::size_t colon = directories.find(':', start);
    const std::string directory = directories.substr(start, colon - start);
    const std::string candidate = (directory.empty() ? "." : directory) + "/" + command;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  throw std::runtime_error(command + " is not on PATH");
}

void collectEnd(pid_t child, RunResult& result) {
  int status = 0;
  pid_t ended;
  while ((ended = waitpid(child, &status, 0)) < 0 && errno == EINTR) {
  }
  if (ended != child) throw std::runtime_error("waitpid");
  result.status = -1;
  result.signal = 0;
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  if (!WIFEXITED(status) && !WIFSIGNALED(status)) throw std::runtime_error("waitpid: still running");
}

RunResult runRedirected(const RunOptions& options) {
  const std::vector<std::string> command = commandOf(options);
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) throw std::runtime_error("pipe");
  if (options.output == Output::BrokenPipe) close(pipeEnds[0]);
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork");
  if (child == 0) {
    setsid();  // no controlling terminal: the width is 80
    signal(SIGPIPE, SIG_DFL);
    const int null = open("/dev/null", O_RDONLY);
    dup2(null, STDIN_FILENO);
    switch (options.output) {
      case Output::Pipe:
      case Output::BrokenPipe:
        dup2(pipeEnds[1], STDOUT_FILENO);
        break;
      case Output::Closed:
        close(STDOUT_FILENO);
        break;
      case Output::Full:
        dup2(open("/dev/full", O_WRONLY), STDOUT_FILENO);
        break;
      case Output::File:
        dup2(open(options.outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDOUT_FILENO);
        break;
    }
    if (options.output != Output::BrokenPipe) close(pipeEnds[0]);
    execute(options, command);
  }
  close(pipeEnds[1]);
  RunResult result;
  if (options.output != Output::BrokenPipe) {
    result.output = readAll(pipeEnds[0]);
    close(pipeEnds[0]);
  }
  collectEnd(child, result);
  return result;
}

TerminalChild startOnTerminal(const RunOptions& options, int rows, int columns) {
  const std::vector<std::string> command = commandOf(options);
  struct winsize size {};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  TerminalChild child;
  child.pid = forkpty(&child.master, nullptr, nullptr, &size);
  if (child.pid < 0) throw std::runtime_error("forkpty");
  if (child.pid == 0) execute(options, command);
  return child;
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
