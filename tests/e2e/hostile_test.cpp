// Hostile surroundings for the real binary: output that cannot be written,
// huge names, huge and endless files, random names, memory checking, and
// proof from the kernel's own trace that nothing is written or created.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "e2e/process.h"
#include "support/expected_text.h"

namespace vorka::e2e {
namespace {

using testing::expectedReport;
using testing::header;

// The shell's command -v exits 0 only when it finds the tool, and any other result of system, a
// failure to run the shell included, counts as not having it. The name goes into the command line
// unquoted, so it must be a plain word.
bool have(const char* tool) {
  return system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

TEST(Hostile, OutputThatCannotBeWrittenKeepsTheStatus) {
  TemporaryDirectory directory;
  directory.write("demo.arj", header("\x60\xEA"));
  const std::pair<Output, const char*> outputs[] = {
      {Output::Closed, "closed"}, {Output::Full, "full"}, {Output::BrokenPipe, "broken pipe"}};
  for (const auto& [output, outputName] : outputs) {
    // Each status here was chosen without regard to the output, so the same four must come back
    // for all three broken outputs.
    for (const auto& [arguments, status] : std::vector<std::pair<std::vector<std::string>, int>>{
             {{}, 0}, {{"demo.arj"}, 11}, {{"missing"}, 99}, {{"nodir/x"}, 255}}) {
      SCOPED_TRACE(::testing::Message() << "output " << outputName << ", status " << status);
      RunOptions options;
      options.arguments = arguments;
      options.directory = directory.path();
      options.output = output;
      const RunResult run = runRedirected(options);
      // A program ended by SIGPIPE on the broken pipe would show its signal here.
      EXPECT_EQ(run.signal, 0);
      EXPECT_EQ(run.status, status);
    }
  }
}

// Splits name into arguments of at most 100,000 bytes, each joined to the
// next by the space the command line puts between them.
std::vector<std::string> asArguments(const std::string& name) {
  std::vector<std::string> arguments;
  // The step is one more than the piece: the byte between two pieces is dropped, and the joining
  // space takes its place, so the length stays the same. 2,000,000 bytes give 20 arguments, 19 of
  // 100,000 and one of 99,981, and with 19 spaces that is 2,000,000 again. The pieces stay below
  // the 128 KiB that Linux allows a single argument. An empty name gives no argument at all.
  for (std::size_t at = 0; at < name.size(); at += 100001)
    arguments.push_back(name.substr(at, 100000));
  return arguments;
}

TEST(Hostile, HugeNames) {
  const struct {
    const char* name;
    std::string typed;
  } rows[] = {
      {"100 KB in one part", std::string(100000, 'n')},
      {"2 MB in one part", std::string(2'000'000, 'n')},
      {"2 MB that passes the check and is too long for the kernel",
       [] {
         // Two bytes a turn make 1,000,000 turns, and the final x brings the name to 2,000,001
         // bytes.
         std::string name;
         while (name.size() < 2'000'000)
           name += "./";
         return name + "x";
       }()},
  };
  for (const auto& row : rows) {
    TemporaryDirectory directory;
    RunOptions options;
    options.arguments = asArguments(row.typed);
    options.directory = directory.path();
    // A quarter of the stack limit is the room for the command line, and a quarter of 64 MiB is
    // far more than these names take. With too little room the exec itself would fail and the
    // program would never see the name.
    options.stackLimit = 64L << 20;
    const RunResult run = runRedirected(options);
    EXPECT_EQ(run.status, 255) << row.name;
    EXPECT_EQ(run.output, expectedReport(64)) << row.name;
  }
}

TEST(Hostile, NoMemoryForAHugeNameIsAFailureNotACrash) {
  if (VORKA_SANITIZED || !have("prlimit")) GTEST_SKIP() << "needs prlimit and a plain build";
  TemporaryDirectory directory;
  RunOptions options;
  options.arguments = asArguments(std::string(2'000'000, 'n'));
  options.directory = directory.path();
  options.stackLimit = 64L << 20;
  // Address space for the program and its arguments, not for copies of them.
  options.commandPrefix = {"prlimit", "--as=6291456", "--"};
  // prlimit sets the limit on itself and then execs the binary, which inherits it. 6291456 bytes
  // are 6 MiB, about three times the name.
  const RunResult run = runRedirected(options);
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.status, 255);
  const std::string fatal = testing::expectedFatalReport("Out of memory", "0001:0050");
  // Memory may run out at different points, so either report is accepted, both with status 255.
  EXPECT_TRUE(run.output == fatal || run.output == expectedReport(7)) << run.output;
}

TEST(Hostile, HugeAndEndlessFiles) {
  TemporaryDirectory directory;
  const std::string sparse = directory.write("sparse.zip", header("PK\x03\x04\x14"));
  // Extending the file leaves its header in place and adds a hole that takes no disk space. The LL
  // matters: 4 << 30 does not fit an int.
  ASSERT_EQ(truncate(sparse.c_str(), 4LL << 30), 0);
  const struct {
    const char* name;
    std::string argument;
    int status;
    std::string output;
  } rows[] = {
      {"a 4 GB sparse file", "sparse.zip", 0, "PkZip 2.00 Or higher .ZIP'ed SPARSE.ZIP\r\n"},
      {"an empty device", "/dev/null", 98,
       "/DEV/NULL Is Not A PKZIP'ed file!\r\nFile Format Is: UnKnown!!\r\n"},
      {"an endless device", "/dev/zero", 98,
       "/DEV/ZERO Is Not A PKZIP'ed file!\r\nFile Format Is: UnKnown!!\r\n"},
  };
  for (const auto& row : rows) {
    RunOptions options;
    options.arguments = {row.argument};
    options.directory = directory.path();
    // Reading /dev/zero to its end would never finish, so a verdict on it shows that the reading
    // is bounded.
    const RunResult run = runRedirected(options);
    EXPECT_EQ(run.status, row.status) << row.name;
    EXPECT_EQ(run.output, row.output) << row.name;
  }
}

TEST(Hostile, RandomNamesCreateNothingAndNeverCrash) {
  TemporaryDirectory directory;
  directory.write("present.zip", header("PK\x03\x04\x14"));
  const auto before = directory.list();
  // The fixed seed gives the same names each time, so the run number in a failure message
  // identifies the name. Lengths are 1 to 40 and bytes 1 to 255; zero is left out because it would
  // end the argument early.
  std::mt19937 random(20261220);
  std::set<int> statuses;
  for (int i = 0; i < 2000; ++i) {
    std::string name(1 + random() % 40, ' ');
    for (char& c : name)
      c = static_cast<char>(1 + random() % 255);
    RunOptions options;
    options.arguments = {name};
    options.directory = directory.path();
    const RunResult run = runRedirected(options);
    ASSERT_EQ(run.signal, 0) << "run " << i;
    statuses.insert(run.status);
    ASSERT_TRUE(run.status == 0 || run.status == 1 || (run.status >= 10 && run.status <= 13) ||
                run.status == 98 || run.status == 99 || run.status == 255)
        << "run " << i << " status " << run.status;
  }
  EXPECT_EQ(directory.list(), before);
  // Guards the test itself: the names must have reached both a missing file and an error report,
  // not just one outcome 2000 times.
  EXPECT_TRUE(statuses.count(99) && statuses.count(255));
}

// The paths of a run: usage, a verdict, a missing file, the error report.
std::vector<std::pair<std::vector<std::string>, int>> mainPaths() {
  return {{{}, 0}, {{"demo.arj"}, 11}, {{"missing.zip"}, 99}, {{"nodir/x.zip"}, 255}};
}

TEST(Hostile, MemcheckFindsNoErrorOnAnyPath) {
  if (VORKA_SANITIZED || !have("valgrind")) GTEST_SKIP() << "needs valgrind and a plain build";
  TemporaryDirectory directory;
  directory.write("demo.arj", header("\x60\xEA"));
  for (const auto& [arguments, status] : mainPaths()) {
    RunOptions options;
    options.arguments = arguments;
    options.directory = directory.path();
    // Memcheck exits with 200 when it found an error, a status none of the paths expects, so the
    // one comparison below checks both the verdict and the memory use.
    options.commandPrefix = {"valgrind", "--tool=memcheck", "--error-exitcode=200", "-q"};
    options.binary = VORKA_DYNAMIC_BINARY;
    const RunResult run = runRedirected(options);
    EXPECT_EQ(run.status, status) << (arguments.empty() ? "usage" : arguments[0]);
  }
}

TEST(Hostile, KernelTraceShowsNothingWrittenOrCreated) {
  if (VORKA_SANITIZED || !have("strace")) {
    GTEST_SKIP() << "needs strace, and a build whose runtime makes no calls of its own";
  }
  TemporaryDirectory directory;
  directory.write("demo.arj", header("\x60\xEA"));
  // Calls that would create, change or remove anything in the file system.
  const std::set<std::string> changes = {
      "creat",     "unlink",   "unlinkat",  "rename",   "renameat",    "renameat2",
      "mkdir",     "mkdirat",  "rmdir",     "link",     "linkat",      "symlink",
      "symlinkat", "truncate", "ftruncate", "chmod",    "fchmod",      "fchmodat",
      "chown",     "fchown",   "fchownat",  "lchown",   "utime",       "utimes",
      "utimensat", "mknod",    "mknodat",   "setxattr", "removexattr", "fallocate"};
  const std::set<std::string> writes = {"write", "pwrite64", "writev", "pwritev", "pwritev2"};
  for (const auto& [arguments, status] : mainPaths()) {
    SCOPED_TRACE(::testing::Message() << "status " << status);
    // The trace goes beside the directory, not into it, or the count of entries at the end would
    // include it.
    const std::string trace = directory.path() + "/../trace-" + std::to_string(status);
    RunOptions options;
    options.arguments = arguments;
    options.directory = directory.path();
    options.commandPrefix = {"strace", "-f", "-qq", "-o", trace};
    const RunResult run = runRedirected(options);
    EXPECT_EQ(run.status, status);
    std::ifstream lines(trace);
    int traced = 0;
    int opened = 0;
    for (std::string line; std::getline(lines, line); ++traced) {
      // With -f each line starts with a process number: "4242 openat(AT_FDCWD, ..." becomes
      // "openat(AT_FDCWD, ...", and the call is the text before the parenthesis. A line without
      // one, such as a signal's, is kept whole and matches no call.
      line.erase(0, line.find_first_not_of("0123456789 "));  // the process number
      const std::string call = line.substr(0, line.find('('));
      if (call == "open" || call == "openat") ++opened;
      EXPECT_EQ(changes.count(call), 0u) << line;
      if (call == "open" || call == "openat") {
        EXPECT_NE(line.find("O_RDONLY"), std::string::npos) << line;
        EXPECT_EQ(line.find("O_CREAT"), std::string::npos) << line;
        EXPECT_EQ(line.find("O_TRUNC"), std::string::npos) << line;
      }
      if (writes.count(call) != 0) {
        // The three characters after the call's name must be "(1,", so a write to any descriptor
        // but standard output fails, 2 and 10 included.
        EXPECT_EQ(line.compare(call.size(), 3, "(1,"), 0) << line;
      }
    }
    // An empty or unreadable trace would pass the loop without a single check; these two counts
    // rule that out.
    EXPECT_GT(traced, 5);
    EXPECT_GT(opened, 0) << "the trace was read";
    std::remove(trace.c_str());
  }
  EXPECT_EQ(directory.list().size(), 1u);
}

}  // namespace
}  // namespace vorka::e2e
