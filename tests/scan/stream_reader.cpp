/*
 * Starts a child process whose input stream the test controls, and gathers its output and exit
 * state. The constructor launches the child and keeps its pid, the stream's writing end and a
 * non-blocking output end. A test then alternates waitUntilWaiting with write, calls closeStream,
 * and ends with finish. Both finish and kill go through collect, which reaps the child once and
 * fills the public result fields.
 */
#include "stream_reader.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <thread>

#include "e2e/child_process.h"
#include "e2e/process.h"

namespace vorka::e2e {
namespace {

constexpr int kStreamDescriptor = 5;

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
  // Writes to a run that has gone, a named FIFO's among them, must fail,
  // not end the test.
  ::signal(SIGPIPE, SIG_IGN);
  if (source_ == StreamSource::NamedFifo) {
    fifoPath_ = options.directory + "/fifo";
    if (mkfifo(fifoPath_.c_str(), 0600) != 0) throw std::runtime_error("mkfifo");
  }
  ChildSetup setup;
  setup.command = {options.binary};
  for (const std::string& argument : options.arguments) {
    // Only an argument that is exactly STREAM is replaced: with DescriptorName, {"-f", "STREAM"}
    // becomes {"-f", "/dev/fd/5"}.
    setup.command.push_back(argument == "STREAM" ? streamName(source_) : argument);
  }
  setup.directory = options.directory;
  setup.openFileLimit = options.openFileLimit;
  setup.descriptors = {
      {.number = STDIN_FILENO,
       .stream = source_ == StreamSource::StandardInput ? ChildStream::Pipe : ChildStream::Null,
       .flow = Flow::IntoChild},
      {.number = STDOUT_FILENO,
       .stream = options.output == ReaderOutput::Pipe ? ChildStream::Pipe : ChildStream::Terminal,
       .flow = Flow::OutOfChild},
      {.number = STDERR_FILENO, .stream = ChildStream::Null, .flow = Flow::OutOfChild}};
  if (source_ == StreamSource::DescriptorName) {
    setup.descriptors.push_back(
        {.number = kStreamDescriptor, .stream = ChildStream::Pipe, .flow = Flow::IntoChild});
  }
  const ChildProcess child = startChild(setup);
  pid_ = child.pid;
  writer_ = source_ == StreamSource::DescriptorName ? child.end(kStreamDescriptor)
                                                    : child.end(STDIN_FILENO);
  output_ = options.output == ReaderOutput::Pipe ? child.end(STDOUT_FILENO) : child.terminal;
  // outputSoFar reads until nothing is left, so a blocking descriptor would hang it while the
  // child is alive but silent.
  fcntl(output_, F_SETFL, fcntl(output_, F_GETFL) | O_NONBLOCK);
}

StreamReader::~StreamReader() {
  // This comes before the closes because collecting the child still reads output_.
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
  // A partial write counts as failure; the rest is not retried.
  return ::write(writer_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

void StreamReader::closeStream() {
  // A FIFO that was never written to is opened just to be closed, since its reader sees the end
  // only after a writer has come and gone.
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
    // Reached at end of file or on any other error, such as EAGAIN when nothing is ready. The
    // result is everything gathered since the start, not just the new bytes.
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
    // Draining on each turn keeps a child with much to write from blocking on a full pipe and
    // never ending.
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
  const ChildEnd end = waitForChild(pid_);
  // From here kill does nothing, so a reaped pid, which the system may reuse, is never signalled.
  collected_ = true;
  // Picks up what the child wrote between the last drain and its end.
  outputSoFar();
  status = end.status;
  signal = end.signal;
}

}  // namespace vorka::e2e
