#include "scan_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace vorka::e2e {
namespace {

std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> result;
  for (std::string& s : strings) result.push_back(s.data());
  result.push_back(nullptr);
  return result;
}

// Feeds input to inputEnd and reads outputEnd and errorEnd until both end,
// all at once, so that no pipe fills while the test waits on another.
void exchange(int inputEnd, const std::string& input, int outputEnd, int errorEnd,
              ScanResult& result) {
  std::size_t fed = 0;
  if (inputEnd >= 0 && input.empty()) {
    close(inputEnd);
    inputEnd = -1;
  }
  while (outputEnd >= 0 || errorEnd >= 0 || inputEnd >= 0) {
    pollfd ends[3] = {{outputEnd, POLLIN, 0}, {errorEnd, POLLIN, 0}, {inputEnd, POLLOUT, 0}};
    if (poll(ends, 3, -1) < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("poll");
    }
    for (int i = 0; i < 2; ++i) {
      if (ends[i].fd < 0 || ends[i].revents == 0) continue;
      char buffer[65536];
      const ssize_t got = read(ends[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        (i == 0 ? result.output : result.errors).append(buffer, static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        close(ends[i].fd);
        (i == 0 ? outputEnd : errorEnd) = -1;
      }
    }
    if (inputEnd >= 0 && ends[2].revents != 0) {
      const ssize_t put = (ends[2].revents & POLLOUT) != 0
                              ? write(inputEnd, input.data() + fed, input.size() - fed)
                              : -1;
      if (put > 0) fed += static_cast<std::size_t>(put);
      if ((put < 0 && errno != EINTR) || fed == input.size()) {
        close(inputEnd);
        inputEnd = -1;
      }
    }
  }
}

}  // namespace

const char* scanBinary() { return VORKA_SCAN_BINARY; }

ScanResult runScanBinary(const ScanOptionsForRun& options) {
  // A run that ends before it has read all its input must not end the test.
  signal(SIGPIPE, SIG_IGN);
  int outputPipe[2];
  int errorPipe[2];
  int inputPipe[2];
  if (pipe(outputPipe) != 0 || pipe(errorPipe) != 0 || pipe(inputPipe) != 0) {
    throw std::runtime_error("pipe");
  }
  int terminal = -1;
  int terminalSide = -1;
  if (options.inputTerminal && openpty(&terminal, &terminalSide, nullptr, nullptr, nullptr) != 0) {
    throw std::runtime_error("openpty");
  }
  if (options.output == Output::BrokenPipe) close(outputPipe[0]);
  const pid_t child = fork();
  if (child == 0) {
    setsid();
    signal(SIGPIPE, SIG_DFL);
    dup2(options.inputTerminal ? terminalSide : inputPipe[0], STDIN_FILENO);
    switch (options.output) {
      case Output::Pipe:
      case Output::BrokenPipe:
        dup2(outputPipe[1], STDOUT_FILENO);
        break;
      case Output::Closed:
        close(STDOUT_FILENO);
        break;
      case Output::Full:
        dup2(open("/dev/full", O_WRONLY | O_CLOEXEC), STDOUT_FILENO);
        break;
      default:
        _exit(122);  // no other output is needed here
    }
    dup2(errorPipe[1], STDERR_FILENO);
    // Every other descriptor goes, so that the run starts with 0, 1 and 2.
    for (int handle = 3; handle < 1024; ++handle) close(handle);
    if (!options.directory.empty() && chdir(options.directory.c_str()) != 0) _exit(120);
    if (options.openFileLimit > 0) {
      struct rlimit limit {static_cast<rlim_t>(options.openFileLimit),
                           static_cast<rlim_t>(options.openFileLimit)};
      setrlimit(RLIMIT_NOFILE, &limit);
    }
    std::vector<std::string> command = options.commandPrefix;
    command.push_back(scanBinary());
    command.insert(command.end(), options.arguments.begin(), options.arguments.end());
    std::vector<std::string> environment = {"PATH=/usr/bin:/bin", "TERM=xterm"};
    std::vector<char*> argv = pointers(command);
    std::vector<char*> envp = pointers(environment);
    execve(command[0][0] == '/' ? argv[0] : ("/usr/bin/" + command[0]).c_str(), argv.data(),
           envp.data());
    _exit(121);
  }
  close(outputPipe[1]);
  close(errorPipe[1]);
  close(inputPipe[0]);
  if (terminalSide >= 0) close(terminalSide);
  ScanResult result;
  exchange(options.inputTerminal ? -1 : inputPipe[1], options.input,
           options.output == Output::BrokenPipe ? -1 : outputPipe[0], errorPipe[0], result);
  if (options.inputTerminal) close(inputPipe[1]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (terminal >= 0) close(terminal);
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

}  // namespace vorka::e2e
