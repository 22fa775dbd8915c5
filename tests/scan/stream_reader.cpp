#include "stream_reader.h"

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <thread>

#include "e2e/process.h"

namespace vorka::e2e {
namespace {

constexpr int kStreamDescriptor = 5;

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
    // The run starts with its standard streams (and the stream's
    // descriptor) only, so that a descriptor limit leaves what it says.
    for (int handle = 3; handle < 1024; ++handle) {
      if (source_ != StreamSource::DescriptorName || handle != kStreamDescriptor) close(handle);
    }
    if (options.openFileLimit > 0) {
      struct rlimit limit {static_cast<rlim_t>(options.openFileLimit),
                           static_cast<rlim_t>(options.openFileLimit)};
      setrlimit(RLIMIT_NOFILE, &limit);
    }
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

bool StreamReader::waitUntilWaiting() { return waitUntilWaitingForBytes(pid_); }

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
    if (hasEnded(pid_)) break;
    if (isWaitingForBytes(pid_)) {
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
