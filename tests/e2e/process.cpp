#include "e2e/process.h"

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace vorka::e2e {
namespace {

std::vector<char*> pointers(const std::vector<std::string>& strings) {
  std::vector<char*> result;
  for (const std::string& s : strings) result.push_back(const_cast<char*>(s.c_str()));
  result.push_back(nullptr);
  return result;
}

// In the child: changes directory and runs the binary. Never returns.
[[noreturn]] void execute(const RunOptions& options) {
  if (!options.directory.empty() && chdir(options.directory.c_str()) != 0) _exit(120);
  if (options.stackLimit > 0) {
    // The room for arguments is a quarter of the stack limit.
    struct rlimit limit {static_cast<rlim_t>(options.stackLimit), RLIM_INFINITY};
    setrlimit(RLIMIT_STACK, &limit);
  }
  std::vector<std::string> command = options.commandPrefix;
  command.push_back(options.binary != nullptr ? options.binary : vorkaBinary());
  command.insert(command.end(), options.arguments.begin(), options.arguments.end());
  std::vector<char*> argv = pointers(command);
  std::vector<char*> envp = pointers(options.environment);
  execve(argv[0][0] == '/' ? argv[0] : ("/usr/bin/" + command[0]).c_str(), argv.data(),
         envp.data());
  _exit(121);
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

void collect(pid_t child, RunResult& result) {
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
}

}  // namespace

const char* vorkaBinary() { return VORKA_BINARY; }

RunResult runRedirected(const RunOptions& options) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) throw std::runtime_error("pipe");
  if (options.output == Output::BrokenPipe) close(pipeEnds[0]);
  const pid_t child = fork();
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
    }
    if (options.output != Output::BrokenPipe) close(pipeEnds[0]);
    execute(options);
  }
  close(pipeEnds[1]);
  RunResult result;
  if (options.output != Output::BrokenPipe) {
    result.output = readAll(pipeEnds[0]);
    close(pipeEnds[0]);
  }
  collect(child, result);
  return result;
}

RunResult runOnTerminal(const RunOptions& options, int rows, int columns) {
  struct winsize size {};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  int master = -1;
  const pid_t child = forkpty(&master, nullptr, nullptr, &size);
  if (child < 0) throw std::runtime_error("forkpty");
  if (child == 0) execute(options);
  RunResult result;
  result.output = readAll(master);
  close(master);
  collect(child, result);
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
