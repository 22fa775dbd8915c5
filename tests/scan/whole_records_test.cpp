// What a reader holds of a run of the real vorka-scan binary that cannot
// go on: standard output a pipe that the test never reads, the run killed
// once it sleeps in the kernel in a write to it. The pipe then holds whole
// records, in every form, and the same records a run read to its end
// begins with.
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/child_process.h"
#include "e2e/process.h"
#include "scan_process.h"

namespace vorka::e2e {
namespace {

// Whether the process pid sleeps in the kernel (state S in its stat file)
// in a write (the call its syscall file begins with).
bool sleepsInAWrite(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  const std::size_t close = line.rfind(')');
  if (close == std::string::npos || close + 2 >= line.size() || line[close + 2] != 'S') {
    return false;
  }
  std::ifstream syscallFile("/proc/" + std::to_string(pid) + "/syscall");
  long number = -1;
  return static_cast<bool>(syscallFile >> number) && number == SYS_write;
}

// Every byte the pipe read as handle holds, to its end.
std::string readToTheEnd(int handle) {
  std::string bytes;
  char buffer[65536];
  for (ssize_t got; (got = read(handle, buffer, sizeof buffer)) != 0;) {
    if (got < 0) {
      if (errno == EINTR) continue;
      break;
    }
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  return bytes;
}

// The bytes the pipe read as handle holds now.
int heldIn(int handle) {
  int bytes = -1;
  return ioctl(handle, FIONREAD, &bytes) == 0 ? bytes : -1;
}

// Reads count bytes from handle into into; false when they are not there.
bool readSome(int handle, std::size_t count, std::string& into) {
  std::vector<char> buffer(count);
  std::size_t got = 0;
  while (got < count) {
    const ssize_t part = read(handle, buffer.data() + got, count - got);
    if (part < 0 && errno == EINTR) continue;
    if (part <= 0) return false;
    got += static_cast<std::size_t>(part);
  }
  into.append(buffer.data(), count);
  return true;
}

// Waits, up to twenty seconds, until pid sleeps in a write while the pipe
// read as handle holds at least bytes; false at once when it has ended
// instead, or the time is up.
bool waitUntilWaitingWith(pid_t pid, int handle, int bytes) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    if (hasEnded(pid)) return false;
    if (heldIn(handle) >= bytes && sleepsInAWrite(pid)) return true;
    std::this_thread::yield();
  }
  return false;
}

TEST(WholeRecords, APipeThatIsNotReadHoldsWholeRecordsInEveryForm) {
  // A name of 20,000 control characters, whose record (escaped but for -0)
  // is longer than a block, then 20,000 names not found, of many lengths,
  // so that records straddle every block's end and fill the pipe, grown to
  // 1 MiB to hold the long record, over again.
  const struct {
    const char* form;
    std::vector<std::string> arguments;
    char end;  // the byte every record ends with
  } rows[] = {
      {"lines", {}, '\n'},        {"-0", {"-0"}, '\0'}, {"--json", {"--json"}, '\n'},
      {"--csv", {"--csv"}, '\n'}, {"-l", {"-l"}, '\n'}, {"-l -0", {"-l", "-0"}, '\0'},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.form);
    TemporaryDirectory directory;
    const std::string longName(20000, '\x01');
    std::string list = longName + row.end;
    for (int i = 0; i < 20000; ++i) {
      list += "gone-" + std::to_string(i) + std::string(i % 97, 'n') + ".zip";
      list += row.end;
    }
    directory.write("list", list);
    std::vector<std::string> arguments = row.arguments;
    arguments.insert(arguments.end(), {"-j", "1", "-f", "list"});

    ScanOptionsForRun reading;
    reading.arguments = arguments;
    reading.directory = directory.path();
    const ScanResult whole = runScanBinary(reading);
    ASSERT_EQ(whole.status, 1) << whole.errors;
    const std::size_t longRecordEnd = whole.output.find(row.end, longName.size()) + 1;
    ASSERT_GT(longRecordEnd, row.end == '\0' ? 4096u : 65536u);

    ChildSetup setup;
    setup.command = {scanBinary()};
    setup.command.insert(setup.command.end(), arguments.begin(), arguments.end());
    setup.directory = directory.path();
    setup.descriptors = {
        {.number = STDIN_FILENO, .stream = ChildStream::Null, .flow = Flow::IntoChild},
        {.number = STDOUT_FILENO, .stream = ChildStream::Pipe, .flow = Flow::OutOfChild},
        {.number = STDERR_FILENO, .stream = ChildStream::Null, .flow = Flow::OutOfChild}};
    const ChildProcess child = startChild(setup);
    // The run fills the pipe (all but a few bytes of each page a block
    // takes) and waits; the reader takes 10,000 bytes and stops: the run
    // fills some of the room that leaves, and waits again.
    const int pipe = child.end(STDOUT_FILENO);
    constexpr int kPipeSize = 1 << 20;
    ASSERT_EQ(fcntl(pipe, F_SETPIPE_SZ, kPipeSize), kPipeSize);
    std::string held;
    bool sleeping = waitUntilWaitingWith(child.pid, pipe, kPipeSize - kPipeSize / 8);
    const int full = heldIn(pipe);
    sleeping = sleeping && readSome(pipe, 10000, held) &&
               waitUntilWaitingWith(child.pid, pipe, full - 10000 + 2048);
    kill(child.pid, SIGKILL);
    waitForChild(child.pid);
    held += readToTheEnd(pipe);
    close(pipe);
    ASSERT_TRUE(sleeping) << "the run never waited for the pipe";
    ASSERT_FALSE(held.empty());
    EXPECT_LT(held.size(), whole.output.size());
    EXPECT_GT(held.size(), longRecordEnd);
    EXPECT_EQ(held.back(), row.end) << "the pipe holds " << held.size() << " bytes";
    EXPECT_TRUE(whole.output.starts_with(held));
  }
}

}  // namespace
}  // namespace vorka::e2e
