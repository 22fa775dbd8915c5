// The real binaries, vorka-scan and vorka, under an address-space limit
// (ulimit -v) too low for them: from the lowest limit at which the kernel
// loads the binary at all, each either runs as without the limit or ends
// with its own out-of-memory answer, never by a signal of the C library's
// start before main.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <stdexcept>
#include <string>
#include <vector>

#include "e2e/child_process.h"
#include "e2e/process.h"
#include "scan_process.h"
#include "support/expected_text.h"

namespace vorka::e2e {
namespace {

using testing::header;

struct LimitedRun {
  std::string output;
  std::string errors;
  ChildEnd end;
};

// Every byte to the end of handle, which it closes.
std::string readAndClose(int handle) {
  std::string bytes;
  char buffer[4096];
  for (ssize_t got; (got = read(handle, buffer, sizeof buffer)) != 0;) {
    if (got < 0) {
      if (errno == EINTR) continue;
      break;
    }
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  close(handle);
  return bytes;
}

// Runs command in directory under an address-space limit of kibibytes,
// set by prlimit, which then execs it. Its output is a few lines: standard
// output is read to its end before standard error.
LimitedRun runUnderLimit(const std::vector<std::string>& command, const std::string& directory,
                         long kibibytes) {
  ChildSetup setup;
  setup.command = command;
  setup.commandPrefix = {"prlimit", "--as=" + std::to_string(kibibytes * 1024), "--"};
  setup.directory = directory;
  setup.descriptors = {
      {.number = STDIN_FILENO, .stream = ChildStream::Null, .flow = Flow::IntoChild},
      {.number = STDOUT_FILENO, .stream = ChildStream::Pipe, .flow = Flow::OutOfChild},
      {.number = STDERR_FILENO, .stream = ChildStream::Pipe, .flow = Flow::OutOfChild}};
  const ChildProcess child = startChild(setup);
  LimitedRun run;
  run.output = readAndClose(child.end(STDOUT_FILENO));
  run.errors = readAndClose(child.end(STDERR_FILENO));
  run.end = waitForChild(child.pid);
  return run;
}

TEST(StartRoom, UnderAnAddressSpaceLimitEachBinaryRunsOrSaysItIsOutOfMemory) {
  if (VORKA_SANITIZED) GTEST_SKIP() << "the sanitizers need more address space than the limit";
  if (!VORKA_STATIC_BINARIES) GTEST_SKIP() << "the entry's check is made in static binaries";
  try {
    findOnPath("prlimit");
  } catch (const std::exception&) {
    GTEST_SKIP() << "prlimit is not installed";
  }
  TemporaryDirectory directory;
  directory.write("a.zip", header("PK\x03\x04\x14"));
  const struct {
    const char* name;
    std::vector<std::string> command;
    int status;       // without the limit
    int outOfMemory;  // the status of memory that cannot be had
    bool onOutput;    // its words on standard output, else on standard error
    std::string words;
  } rows[] = {
      {"vorka-scan --version",
       {scanBinary(), "--version"},
       0,
       2,
       false,
       "vorka-scan: out of memory\n"},
      {"vorka a.zip",
       {vorkaBinary(), "a.zip"},
       0,
       255,
       true,
       "\r\nOut of memory in line 0 of module VORKA    at address 0001:0050\r\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Down from a limit that leaves room for the run, a page at a time,
    // until the kernel refuses to load the binary: the exec fails, and the
    // kernel ends the process by SIGSEGV before any of it runs.
    long limit = 3072;
    long answered = 0;
    bool ran = false;
    for (; limit > 0; limit -= 4) {
      const LimitedRun run = runUnderLimit(row.command, directory.path(), limit);
      if (run.end.signal == SIGSEGV && run.output.empty() && run.errors.empty()) break;
      SCOPED_TRACE("ulimit -v " + std::to_string(limit));
      ASSERT_EQ(run.end.signal, 0) << run.output << run.errors;
      if (run.end.status == row.status) {
        ran = true;
        continue;
      }
      ASSERT_EQ(run.end.status, row.outOfMemory) << run.output << run.errors;
      EXPECT_EQ(row.onOutput ? run.output : run.errors, row.words);
      EXPECT_EQ(row.onOutput ? run.errors : run.output, "");
      ++answered;
    }
    EXPECT_TRUE(ran);
    EXPECT_GT(answered, 0) << "no limit let the binary start without the room for its run";
    // Below that limit no program of this size starts: the C library's
    // start never ran, and no status of its own (127) comes back.
    for (long below = limit - 4; below > limit - 256 && below > 0; below -= 4) {
      const LimitedRun run = runUnderLimit(row.command, directory.path(), below);
      ASSERT_EQ(run.end.signal, SIGSEGV) << "ulimit -v " << below << ": " << run.errors;
    }
  }
}

}  // namespace
}  // namespace vorka::e2e
