#pragma once
// A run of vorka or vorka-scan that reads a stream the test writes, piece
// by piece: the test waits until the run sleeps in the kernel, waiting to
// read, before each piece and before the end, so that no outcome depends
// on timing.
#include <sys/types.h>

#include <string>
#include <vector>

namespace vorka::e2e {

// Where the stream the run reads comes from, and the name it is given by.
enum class StreamSource {
  StandardInput,   // a pipe on standard input, named /dev/stdin
  DescriptorName,  // a pipe on descriptor 5, named /dev/fd/5
  NamedFifo,       // a FIFO named "fifo" in the run's directory
};

// Where the run's standard output goes.
enum class ReaderOutput { Pipe, Terminal };

struct StreamReaderOptions {
  const char* binary = nullptr;        // vorka or vorka-scan
  std::vector<std::string> arguments;  // STREAM stands for the stream's name
  std::string directory;               // the run's working directory
  StreamSource source = StreamSource::StandardInput;
  ReaderOutput output = ReaderOutput::Pipe;
  long openFileLimit = 0;  // RLIMIT_NOFILE of the run when not 0
};

// The name that a StreamReaderOptions argument STREAM becomes.
std::string streamName(StreamSource source);

class StreamReader {
 public:
  // Starts the run; a named FIFO is made in options.directory first.
  explicit StreamReader(const StreamReaderOptions& options);
  ~StreamReader();
  StreamReader(const StreamReader&) = delete;
  StreamReader& operator=(const StreamReader&) = delete;

  // Waits until the run sleeps in a read or a poll. False, at once, when
  // the run has ended instead (or has not slept within twenty seconds).
  bool waitUntilWaiting();
  // Writes bytes to the stream; a named FIFO's writer is opened at the
  // first write (or at close), once the run has it open. False when the
  // write failed (the run has gone).
  bool write(const std::string& bytes);
  // Closes the stream's writing end: the end of the stream.
  void closeStream();
  // What the run has written to standard output so far, without waiting.
  std::string outputSoFar();
  // Waits for the run to end, once the stream is closed: false, with the
  // run killed, when it sleeps in a read or a poll again instead. Then
  // status, signal and output say how it ended.
  bool finish();
  // Kills the run (after a failed check) and collects it.
  void kill();
  // The run's process.
  pid_t pid() const { return pid_; }

  int status = -1;  // exit status, -1 when a signal ended it
  int signal = 0;
  std::string output;  // all it wrote to standard output

 private:
  void openFifoWriter();
  void collect();

  StreamSource source_;
  std::string fifoPath_;
  pid_t pid_ = -1;
  int writer_ = -1;
  int output_ = -1;
  bool collected_ = false;
};

}  // namespace vorka::e2e
