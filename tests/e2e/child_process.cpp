#include "e2e/child_process.h"

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace vorka::e2e {
namespace {

// Descriptors of the test, closed when the object goes unless released.
class OwnedDescriptors {
 public:
  OwnedDescriptors() = default;
  ~OwnedDescriptors() { closeAll(); }
  OwnedDescriptors(const OwnedDescriptors&) = delete;
  OwnedDescriptors& operator=(const OwnedDescriptors&) = delete;

  int add(int handle) {
    handles_.push_back(handle);
    return handle;
  }
  void closeAll() {
    for (int handle : handles_)
      close(handle);
    handles_.clear();
  }
  void release() { handles_.clear(); }

 private:
  std::vector<int> handles_;
};

// The steps of the child's set-up, as it reports the one that failed.
enum class Step : int {
  Session,
  ControllingTerminal,
  Descriptors,
  Directory,
  Limits,
  Signals,
  Execute
};

struct Failure {
  Step step;
  int error;
};

std::string describe(Step step, const std::string& directory, const std::string& program) {
  switch (step) {
    case Step::Session:
      return "setsid";
    case Step::ControllingTerminal:
      return "TIOCSCTTY";
    case Step::Descriptors:
      return "setting up the descriptors";
    case Step::Directory:
      return "chdir " + directory;
    case Step::Limits:
      return "setrlimit";
    case Step::Signals:
      return "sigaction";
    case Step::Execute:
      break;
  }
  return "execve " + program;
}

// A resource limit to set in the child.
struct Limit {
  int resource;
  rlimit value;
};

// Everything the child needs, made in the test before the fork, so that
// the child only makes system calls: it allocates nothing, and so cannot
// deadlock on a lock another thread of the test held at the fork.
struct Launch {
  std::vector<std::string> words;
  std::vector<char*> argv;
  std::vector<char*> envp;
  std::string directory;
  // The directory's components, to change to one at a time when its path
  // is longer than the kernel takes in one call.
  std::vector<std::string> components;
  std::vector<int> sources;  // the test's descriptor for each target; -1: none to install
  std::vector<int> targets;  // the child's descriptor numbers
  std::vector<int> moved;    // filled in by the child
  std::vector<char> keep;    // by number, up to highest: whether the child keeps it
  std::vector<int> inherited;
  int highest = 2;      // the highest descriptor number the child has
  long openMax = 1024;  // where closing stops without close_range
  int terminal = -1;    // the terminal's child side, to make controlling
  std::vector<Limit> limits;
  std::vector<int> ignoredSignals;
  unsigned timeLimit = 0;
};

std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> result;
  for (std::string& s : strings)
    result.push_back(s.data());
  result.push_back(nullptr);
  return result;
}

std::vector<std::string> componentsOf(const std::string& directory) {
  std::vector<std::string> components;
  std::size_t start = 0;
  while (start < directory.size()) {
    std::size_t end = directory.find('/', start);
    if (end == std::string::npos) end = directory.size();
    if (end > start) components.push_back(directory.substr(start, end - start));
    start = end + 1;
  }
  return components;
}

// In the child: reports the step that failed, with errno, and ends.
[[noreturn]] void fail(int report, Step step) {
  const Failure failure{step, errno};
  [[maybe_unused]] const ssize_t written = write(report, &failure, sizeof failure);
  _exit(127);
}

// In the child: closes every descriptor from first on.
void closeFrom(int first, long openMax) {
  if (close_range(static_cast<unsigned>(first), ~0U, 0) == 0) return;
  for (long handle = first; handle < openMax; ++handle)
    close(static_cast<int>(handle));
}

// In the child: sets up the process as launch says and runs its command.
// A failure goes to report, a descriptor that closes when the command runs.
[[noreturn]] void execute(Launch& launch, int report) {
  if (setsid() < 0) fail(report, Step::Session);
  if (launch.terminal >= 0 && ioctl(launch.terminal, TIOCSCTTY, 0) != 0) {
    fail(report, Step::ControllingTerminal);
  }

  // The test's descriptors may have any numbers, the child's among them:
  // each is first copied above every number the child gets, report just
  // above them, and only then put in its place.
  const int reportNumber = launch.highest + 1;
  for (std::size_t i = 0; i < launch.sources.size(); ++i) {
    launch.moved[i] =
        launch.sources[i] < 0 ? -1 : fcntl(launch.sources[i], F_DUPFD_CLOEXEC, reportNumber + 1);
    if (launch.sources[i] >= 0 && launch.moved[i] < 0) fail(report, Step::Descriptors);
  }
  if (report != reportNumber) {
    if (dup3(report, reportNumber, O_CLOEXEC) < 0) fail(report, Step::Descriptors);
    report = reportNumber;
  }
  for (std::size_t i = 0; i < launch.sources.size(); ++i) {
    if (launch.moved[i] >= 0 && dup2(launch.moved[i], launch.targets[i]) < 0) {
      fail(report, Step::Descriptors);
    }
  }
  for (int handle : launch.inherited)
    fcntl(handle, F_SETFD, 0);
  for (int handle = 0; handle <= launch.highest; ++handle) {
    if (launch.keep[static_cast<std::size_t>(handle)] == 0) close(handle);
  }
  closeFrom(reportNumber + 1, launch.openMax);

  if (!launch.directory.empty() && chdir(launch.directory.c_str()) != 0) {
    if (errno != ENAMETOOLONG) fail(report, Step::Directory);
    if (launch.directory.front() == '/' && chdir("/") != 0) fail(report, Step::Directory);
    for (const std::string& component : launch.components) {
      if (chdir(component.c_str()) != 0) fail(report, Step::Directory);
    }
  }

  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = SIG_DFL;
  if (sigaction(SIGPIPE, &action, nullptr) != 0) fail(report, Step::Signals);
  if (sigaction(SIGALRM, &action, nullptr) != 0) fail(report, Step::Signals);
  action.sa_handler = SIG_IGN;
  for (int signalNumber : launch.ignoredSignals) {
    if (sigaction(signalNumber, &action, nullptr) != 0) fail(report, Step::Signals);
  }
  // The alarm outlives execve: a run that has not ended by then is ended by
  // SIGALRM, and its test fails then rather than hanging.
  alarm(launch.timeLimit);

  // Last, so that a low descriptor limit cannot refuse the set-up above.
  for (const Limit& limit : launch.limits) {
    if (setrlimit(limit.resource, &limit.value) != 0) {
      fail(report, Step::Limits);
    }
  }

  execve(launch.argv[0], launch.argv.data(), launch.envp.data());
  fail(report, Step::Execute);
}

// Opens path for the child's side of a descriptor.
int openForChild(const std::string& path, Flow flow, int createFlags) {
  const int handle = flow == Flow::IntoChild
                         ? open(path.c_str(), O_RDONLY | O_CLOEXEC)
                         : open(path.c_str(), O_WRONLY | O_CLOEXEC | createFlags, 0644);
  if (handle < 0) throw std::runtime_error("open " + path + ": " + std::strerror(errno));
  return handle;
}

}  // namespace

int ChildProcess::end(int number) const {
  for (const auto& [descriptor, handle] : ends) {
    if (descriptor == number) return handle;
  }
  return -1;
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

ChildProcess startChild(const ChildSetup& setup) {
  Launch launch;
  launch.words = setup.commandPrefix;
  launch.words.insert(launch.words.end(), setup.command.begin(), setup.command.end());
  if (launch.words.empty()) throw std::runtime_error("startChild: no command");
  launch.words[0] = findOnPath(launch.words[0]);
  std::vector<std::string> environment = setup.environment;
  launch.argv = pointers(launch.words);
  launch.envp = pointers(environment);
  launch.directory = setup.directory;
  launch.components = componentsOf(setup.directory);
  launch.ignoredSignals = setup.ignoredSignals;
  launch.timeLimit = setup.timeLimitSeconds;

  for (const ChildDescriptor& descriptor : setup.descriptors) {
    if (descriptor.number < 0) throw std::runtime_error("startChild: a negative descriptor");
    launch.highest = std::max(launch.highest, descriptor.number);
  }
  launch.keep.assign(static_cast<std::size_t>(launch.highest) + 1, 0);

  OwnedDescriptors childSides;  // closed in the test once the child has them
  OwnedDescriptors testEnds;    // handed to the caller
  ChildProcess child;
  const bool needsTerminal =
      std::any_of(setup.descriptors.begin(), setup.descriptors.end(),
                  [](const ChildDescriptor& d) { return d.stream == ChildStream::Terminal; });
  int terminalSide = -1;
  if (needsTerminal) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(setup.terminalRows);
    size.ws_col = static_cast<unsigned short>(setup.terminalColumns);
    if (openpty(&child.terminal, &terminalSide, nullptr, nullptr, &size) != 0) {
      throw std::runtime_error(std::string("openpty: ") + std::strerror(errno));
    }
    testEnds.add(child.terminal);
    childSides.add(terminalSide);
    fcntl(child.terminal, F_SETFD, FD_CLOEXEC);
    fcntl(terminalSide, F_SETFD, FD_CLOEXEC);
  } else if (setup.controllingTerminal) {
    throw std::runtime_error("startChild: a controlling terminal, but no descriptor on one");
  }
  if (setup.controllingTerminal) launch.terminal = terminalSide;

  bool writesToChild = false;
  for (const ChildDescriptor& descriptor : setup.descriptors) {
    std::vector<char>::reference kept = launch.keep[static_cast<std::size_t>(descriptor.number)];
    if (kept != 0) throw std::runtime_error("startChild: a descriptor given twice");
    int source = -1;
    switch (descriptor.stream) {
      case ChildStream::Inherited:
        launch.inherited.push_back(descriptor.number);
        break;
      case ChildStream::Closed:
        break;
      case ChildStream::Null:
        source = childSides.add(openForChild("/dev/null", descriptor.flow, 0));
        break;
      case ChildStream::Full:
        source = childSides.add(openForChild("/dev/full", descriptor.flow, 0));
        break;
      case ChildStream::File:
        source = childSides.add(openForChild(descriptor.file, descriptor.flow, O_CREAT | O_TRUNC));
        break;
      case ChildStream::Pipe:
      case ChildStream::BrokenPipe: {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0) {
          throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
        }
        const bool childReads = descriptor.flow == Flow::IntoChild;
        source = childSides.add(ends[childReads ? 0 : 1]);
        const int testEnd = ends[childReads ? 1 : 0];
        if (descriptor.stream == ChildStream::BrokenPipe) {
          close(testEnd);
        } else {
          child.ends.emplace_back(descriptor.number, testEnds.add(testEnd));
          writesToChild = writesToChild || childReads;
        }
        break;
      }
      case ChildStream::Terminal:
        source = terminalSide;
        break;
    }
    kept = descriptor.stream == ChildStream::Closed ? 0 : 1;
    if (source >= 0) {
      launch.sources.push_back(source);
      launch.targets.push_back(descriptor.number);
    }
  }
  launch.moved.assign(launch.sources.size(), -1);
  // A write to a child that has gone must fail, not end the test.
  if (writesToChild) signal(SIGPIPE, SIG_IGN);

  rlimit current{};
  if (getrlimit(RLIMIT_NOFILE, &current) == 0 && current.rlim_cur != RLIM_INFINITY) {
    launch.openMax = static_cast<long>(current.rlim_cur);
  }
  if (setup.openFileLimit > 0) {
    const auto value = static_cast<rlim_t>(setup.openFileLimit);
    launch.limits.push_back({RLIMIT_NOFILE, {value, value}});
  }
  if (setup.stackLimit > 0) {
    if (getrlimit(RLIMIT_STACK, &current) != 0) throw std::runtime_error("getrlimit");
    launch.limits.push_back(
        {RLIMIT_STACK, {static_cast<rlim_t>(setup.stackLimit), current.rlim_max}});
  }
  if (setup.fileSizeLimit >= 0) {
    const auto value = static_cast<rlim_t>(setup.fileSizeLimit);
    launch.limits.push_back({RLIMIT_FSIZE, {value, value}});
  }

  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
  }
  childSides.add(report[1]);
  OwnedDescriptors reportEnd;
  reportEnd.add(report[0]);

  child.pid = fork();
  if (child.pid < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
  if (child.pid == 0) execute(launch, report[1]);
  childSides.closeAll();

  // The report's pipe ends without a byte once the command runs.
  Failure failure{};
  ssize_t got;
  while ((got = read(report[0], &failure, sizeof failure)) < 0 && errno == EINTR) {
  }
  if (got > 0) {
    waitForChild(child.pid);
    throw std::runtime_error("starting " + launch.words[0] + ": " +
                             describe(failure.step, setup.directory, launch.words[0]) + ": " +
                             std::strerror(failure.error));
  }
  testEnds.release();
  return child;
}

ChildEnd waitForChild(pid_t pid) {
  int status = 0;
  pid_t ended;
  while ((ended = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
  }
  if (ended != pid) throw std::runtime_error("waitpid");
  ChildEnd end;
  if (WIFEXITED(status)) end.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) end.signal = WTERMSIG(status);
  if (!WIFEXITED(status) && !WIFSIGNALED(status))
    throw std::runtime_error("waitpid: still running");
  return end;
}

}  // namespace vorka::e2e
