#include "stream_reader.h"

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace vorka::e2e {
namespace {

constexpr int kStreamDescriptor = 5;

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
bool blockedWaitingForBytes(pid_t pid) {
  std::error_code ignored;
  for (const auto& task : std::filesystem::directory_iterator(
           "/proc/" + std::to_string(pid) + "/task", ignored)) {
    if (threadWaitsForBytes(task.path().string())) return true;
  }
  return false;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> result;
  for (std::string& s : strings) result.push_back(s.data());
  result.push_back(nullptr);
  return result;
}

}  // namespace

std::string streamName(StreamSource source) {
  switch (source) {
    case StreamSource::StandardInput:
      return "/dev/stdin";
    case StreamSource::DescriptorName:
      return "/dev/fd/" + std::to_string(kStreamDescriptor);
    case StreamSource::NamedFifo:
      break;
  }
  return "fifo";
}

StreamReader::StreamReader(const StreamReaderOptions& options) : source_(options.source) {
  // Writes to a run that has gone must fail, not end the test.
  ::signal(SIGPIPE, SIG_IGN);
  int stream[2] = {-1, -1};
  if (source_ == StreamSource::NamedFifo) {
    fifoPath_ = options.directory + "/fifo";
    if (mkfifo(fifoPath_.c_str(), 0600) != 0) throw std::runtime_error("mkfifo");
  } else if (pipe2(stream, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe");
  }
  int outputEnds[2] = {-1, -1};
  if (options.output == ReaderOutput::Pipe) {
    if (pipe2(outputEnds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  } else if (openpty(&outputEnds[0], &outputEnds[1], nullptr, nullptr, nullptr) != 0) {
    throw std::runtime_error("openpty");
  }
  std::vector<std::string> command = {options.binary};
  for (const std::string& argument : options.arguments) {
    command.push_back(argument == "STREAM" ? streamName(source_) : argument);
  }
  std::vector<std::string> environment = {"PATH=/usr/bin:/bin", "TERM=xterm"};
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork");
  if (pid_ == 0) {
    setsid();
    ::signal(SIGPIPE, SIG_DFL);
    const int null = open("/dev/null", O_RDONLY);
    dup2(source_ == StreamSource::StandardInput ? stream[0] : null, STDIN_FILENO);
    if (source_ == StreamSource::DescriptorName) dup2(stream[0], kStreamDescriptor);
    dup2(outputEnds[1], STDOUT_FILENO);
    dup2(open("/dev/null", O_WRONLY), STDERR_FILENO);
    if (chdir(options.directory.c_str()) != 0) _exit(120);
    std::vector<char*> argv = pointers(command);
    std::vector<char*> envp = pointers(environment);
    execve(argv[0], argv.data(), envp.data());
    _exit(121);
  }
  if (stream[0] >= 0) close(stream[0]);
  writer_ = stream[1];
  close(outputEnds[1]);
  output_ = outputEnds[0];
  fcntl(output_, F_SETFL, fcntl(output_, F_GETFL) | O_NONBLOCK);
}

StreamReader::~StreamReader() {
  if (!collected_) kill();
  if (writer_ >= 0) close(writer_);
  if (output_ >= 0) close(output_);
}

bool StreamReader::waitUntilWaiting() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (std::chrono::steady_clock::now() < deadline) {
    const char state = processState(pid_);
    if (state == 0 || state == 'Z' || state == 'X') return false;
    if (blockedWaitingForBytes(pid_)) return true;
    std::this_thread::yield();
  }
  return false;
}

void StreamReader::openFifoWriter() {
  if (source_ != StreamSource::NamedFifo || writer_ >= 0) return;
  // The run has the FIFO open (it waits in it), so this does not wait;
  // without a reader it fails at once (ENXIO).
  writer_ = open(fifoPath_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
}

bool StreamReader::write(const std::string& bytes) {
  openFifoWriter();
  if (writer_ < 0) return false;
  return ::write(writer_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

void StreamReader::closeStream() {
  openFifoWriter();
  if (writer_ >= 0) close(writer_);
  writer_ = -1;
}

std::string StreamReader::outputSoFar() {
  char buffer[65536];
  for (;;) {
    const ssize_t got = read(output_, buffer, sizeof buffer);
    if (got > 0) {
      output.append(buffer, static_cast<std::size_t>(got));
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    return output;
  }
}

bool StreamReader::finish() {
  for (;;) {
    const char state = processState(pid_);
    if (state == 'Z' || state == 'X' || state == 0) break;
    if (blockedWaitingForBytes(pid_)) {
      kill();
      return false;
    }
    outputSoFar();
    std::this_thread::yield();
  }
  collect();
  return true;
}

void StreamReader::kill() {
  if (collected_) return;
  ::kill(pid_, SIGKILL);
  collect();
}

void StreamReader::collect() {
  int wait = 0;
  while (waitpid(pid_, &wait, 0) < 0 && errno == EINTR) {
  }
  collected_ = true;
  outputSoFar();
  if (WIFEXITED(wait)) status = WEXITSTATUS(wait);
  if (WIFSIGNALED(wait)) signal = WTERMSIG(wait);
}

}  // namespace vorka::e2e
