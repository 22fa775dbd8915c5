// The real binary on the names and files where a careless program answers
// for the wrong file, waits, or loses its status: names with spaces at their
// ends or a carriage return, leases, FIFOs, pipes, device nodes, a file size
// limit, an interrupted read and a current directory beyond the path limit.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/process.h"
#include "support/expected_text.h"

namespace vorka::e2e {
namespace {

using testing::expectedPreamble;
using testing::expectedReport;
using testing::header;

const std::string kZip = header("PK\x03\x04\x14");
const std::string kArj = header("\x60\xEA");
const std::string kZipLine = "PkZip 2.00 Or higher .ZIP'ed ";

RunResult runIn(const std::string& directory, std::vector<std::string> arguments) {
  RunOptions options;
  options.arguments = std::move(arguments);
  options.directory = directory;
  return runRedirected(options);
}

TEST(NamesAndWaits, SpacesAtTheEndsOfAName) {
  // " x.zip" and "x.zip " are ZIP archives, "x.zip" an ARJ one.
  const struct {
    const char* name;
    std::vector<std::string> files;
    std::string typed;
    int status;
    std::string output;
  } rows[] = {
      {"both there: the exact name", {" x.zip", "x.zip"}, " x.zip", 0, kZipLine + "X.ZIP\r\n"},
      {"both there: a trailing space", {"x.zip ", "x.zip"}, "x.zip ", 0, kZipLine + "X.ZIP \r\n"},
      {"only the exact name", {" x.zip"}, " x.zip", 0, kZipLine + "X.ZIP\r\n"},
      {"only the trimmed name",
       {"x.zip"},
       " x.zip",
       11,
       expectedPreamble("X.ZIP") + "ARJ 2.xx (.ARJ)\r\n"},
      {"trailing spaces find the trimmed name",
       {"x.zip"},
       "x.zip   ",
       11,
       expectedPreamble("X.ZIP   ") + "ARJ 2.xx (.ARJ)\r\n"},
      {"neither", {}, " x.zip ", 99, "Unable to find X.ZIP \r\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TemporaryDirectory directory;
    for (const std::string& file : row.files)
      directory.write(file, file == "x.zip" ? kArj : kZip);
    const RunResult run = runIn(directory.path(), {row.typed});
    EXPECT_EQ(run.status, row.status);
    EXPECT_EQ(run.output, row.output);
  }
}

TEST(NamesAndWaits, ABackslashInTheNameOfAnExistingFile) {
  // "sub\z.zip" a ZIP archive; "sub/z.zip" an ARJ archive.
  const struct {
    const char* name;
    bool withBackslash;
    bool withSlash;
    int status;
  } rows[] = {
      {"both there: the file of that name", true, true, 0},
      {"only the file of that name", true, false, 0},
      {"no such file: the backslash is a slash", false, true, 11},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TemporaryDirectory directory;
    if (row.withBackslash) directory.write("sub\\z.zip", kZip);
    if (row.withSlash) directory.write("sub/z.zip", kArj);
    const RunResult run = runIn(directory.path(), {"sub\\z.zip"});
    EXPECT_EQ(run.status, row.status);
  }
}

TEST(NamesAndWaits, TheExactNameComesBeforeItsOtherForms) {
  // The typed name " s\x" has three forms: itself, " s/x" (the backslash a
  // slash) and "s/x" (the spaces gone too), each here a different format.
  // The first that exists is examined, and an entry that exists is one
  // even when it is a dangling symbolic link.
  const struct {
    const char* name;
    std::vector<std::string> zipFiles;  // a ZIP archive each
    std::vector<std::string> arjFiles;  // an ARJ archive each
    std::string danglingLink;
    int status;
    std::string output;
  } rows[] = {
      {"all three: the exact name", {" s\\x"}, {" s/x", "s/x"}, "", 0, kZipLine + "S\\X\r\n"},
      {"the slashed forms: spaces kept", {" s/x"}, {"s/x"}, "", 0, kZipLine + "S\\X\r\n"},
      {"a dangling link of the exact name",
       {},
       {"x.zip"},
       " x.zip",
       99,
       "Unable to find X.ZIP\r\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TemporaryDirectory directory;
    for (const std::string& file : row.zipFiles)
      directory.write(file, kZip);
    for (const std::string& file : row.arjFiles)
      directory.write(file, kArj);
    std::string typed = " s\\x";
    if (!row.danglingLink.empty()) {
      const std::string link = directory.path() + "/" + row.danglingLink;
      ASSERT_EQ(symlink("nowhere", link.c_str()), 0);
      typed = row.danglingLink;
    }
    const RunResult run = runIn(directory.path(), {typed});
    EXPECT_EQ(run.status, row.status);
    EXPECT_EQ(run.output, row.output);
  }
}

TEST(NamesAndWaits, ACarriageReturnIsRefusedLikeAnyControlByte) {
  const struct {
    const char* name;
    std::vector<std::string> arguments;
  } rows[] = {
      {"a name that starts with one", {"\rnotes"}},
      {"a name with one inside, though its start exists", {"abc\rdef"}},
      {"spaces and a carriage return are not blank", {"  \r "}},
      {"one in a later argument", {"abc", "\r"}},
  };
  TemporaryDirectory directory;
  directory.write("\rnotes", kZip);
  directory.write("abc", kZip);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const RunResult run = runIn(directory.path(), row.arguments);
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(run.output, expectedReport(64));
  }
}

TEST(NamesAndWaits, ALeaseHeldElsewhereIsRefusedAtOnce) {
  TemporaryDirectory directory;
  const std::string path = directory.write("leased.zip", kZip);
  // The lease holder is this test; the break the open starts signals it.
  signal(SIGIO, SIG_IGN);
  const int holder = open(path.c_str(), O_RDONLY);
  ASSERT_GE(holder, 0);
  if (fcntl(holder, F_SETLEASE, F_WRLCK) != 0) {
    close(holder);
    GTEST_SKIP() << "this file system takes no leases";
  }
  const RunResult run = runIn(directory.path(), {"leased.zip"});
  fcntl(holder, F_SETLEASE, F_UNLCK);
  close(holder);
  signal(SIGIO, SIG_DFL);
  // A waiting open would have had the file after the lease-break time and
  // given the verdict.
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(run.output, expectedReport(70));
}

TEST(NamesAndWaits, ASmallStackLimitEndsNoPath) {
  // Under `ulimit -s 16` a C program making the same calls runs; so must
  // vorka, on every path. Where the stack starts varies from run to run,
  // so each path runs several times.
  if (VORKA_SANITIZED) GTEST_SKIP() << "the sanitizers need a larger stack of their own";
  TemporaryDirectory directory;
  directory.write("demo.arj", kArj);
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    int status;
  } rows[] = {
      {"a verdict", {"demo.arj"}, 11},
      {"the usage panel", {}, 0},
      {"a missing file", {"gone.zip"}, 99},
      {"a refused name", {"a.b.c"}, 255},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    for (int run = 0; run < 10; ++run) {
      RunOptions options;
      options.arguments = row.arguments;
      options.directory = directory.path();
      options.stackLimit = 16 * 1024;
      const RunResult result = runRedirected(options);
      EXPECT_EQ(result.signal, 0);
      EXPECT_EQ(result.status, row.status);
    }
  }
}

TEST(NamesAndWaits, ADeviceWordIsReadBeforeAnyFileIsLookedFor) {
  // A file whose exact name is the typed name, spaces and all, does not
  // turn a device word into a file name.
  const struct {
    const char* name;
    std::string typed;
    int number;
  } rows[] = {
      {"a printer", " lpt1:", 54},
      {"a trailing space", "kybd: ", 54},
      {"the pipe", " pipe:", 68},
  };
  for (const auto& row : rows) {
    for (const bool fileThere : {false, true}) {
      SCOPED_TRACE(std::string(row.name) + (fileThere ? ", a file of that name there" : ""));
      TemporaryDirectory directory;
      if (fileThere) directory.write(row.typed, kZip);
      const RunResult run = runIn(directory.path(), {row.typed});
      EXPECT_EQ(run.status, 255);
      EXPECT_EQ(run.output, expectedReport(row.number));
    }
  }
}

TEST(NamesAndWaits, ProcessSubstitution) {
  TemporaryDirectory directory;
  const std::string archive = directory.write("demo.zip", kZip);
  RunOptions options;
  options.commandPrefix = {"bash", "-c", "exec \"$0\" <(cat \"$1\")"};
  options.arguments = {archive};
  options.directory = directory.path();
  // bash -c SCRIPT VORKA ARCHIVE: the binary is $0, the archive $1.
  const RunResult run = runRedirected(options);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output.rfind(kZipLine, 0), 0u) << run.output;
}

TEST(NamesAndWaits, DeviceNodesAreOpenedWithoutWaiting) {
  // No serial line is at hand to hold back a carrier; the kernel's trace
  // shows the open that cannot wait for one.
  TemporaryDirectory directory;
  const std::string trace = directory.path() + "/trace";
  RunOptions options;
  options.commandPrefix = {"strace", "-qq", "-e", "trace=openat", "-o", trace};
  options.arguments = {"/dev/null"};
  const RunResult run = runRedirected(options);
  EXPECT_EQ(run.status, 98);
  std::ifstream lines(trace);
  bool opened = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.find("\"/dev/null\"") == std::string::npos) continue;
    opened = true;
    // For reading only, never becoming the controlling terminal, without
    // waiting, and not handed on to any program.
    for (const char* flag : {"O_RDONLY", "O_NOCTTY", "O_NONBLOCK", "O_CLOEXEC"}) {
      EXPECT_NE(line.find(flag), std::string::npos) << flag << " in " << line;
    }
  }
  EXPECT_TRUE(opened);
}

TEST(NamesAndWaits, AReadInterruptedOnceIsRetried) {
  TemporaryDirectory directory;
  directory.write("demo.arj", kArj);
  RunOptions options;
  // The first read of the named file (-P), not one of the loader's.
  options.commandPrefix = {
      "strace",   "-qq", "-o",         "/dev/null", "-P",
      "demo.arj", "-e",  "trace=read", "-e",        "inject=read:error=EINTR:when=1"};
  options.arguments = {"demo.arj"};
  options.directory = directory.path();
  const RunResult run = runRedirected(options);
  EXPECT_EQ(run.status, 11);
  EXPECT_EQ(run.output, expectedPreamble("DEMO.ARJ") + "ARJ 2.xx (.ARJ)\r\n");
}

TEST(NamesAndWaits, AFileSizeLimitLeavesTheStatus) {
  // As under `ulimit -f 0`: every write to the output file is refused.
  TemporaryDirectory directory;
  directory.write("demo.arj", kArj);
  for (const auto& [arguments, status] : std::vector<std::pair<std::vector<std::string>, int>>{
           {{}, 0}, {{"demo.arj"}, 11}, {{"missing"}, 99}, {{"nodir/x"}, 255}}) {
    SCOPED_TRACE(status);
    RunOptions options;
    options.arguments = arguments;
    options.directory = directory.path();
    options.output = Output::File;
    options.outputFile = directory.path() + "/out";
    options.fileSizeLimit = 0;
    const RunResult run = runRedirected(options);
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.status, status);
  }
}

// A chain of directories below base, 25 parts of 200 bytes: its path is
// longer than any path the kernel takes in one call, so it is made and
// removed one part at a time.
class DeepDirectory {
 public:
  explicit DeepDirectory(const std::string& base) : base_(base) {
    int parent = open(base.c_str(), O_DIRECTORY | O_RDONLY);
    for (int i = 0; i < kParts && parent >= 0; ++i) {
      mkdirat(parent, kPart.c_str(), 0755);
      const int next = openat(parent, kPart.c_str(), O_DIRECTORY | O_RDONLY);
      close(parent);
      parent = next;
      path_ += "/" + kPart;
    }
    if (parent >= 0) close(parent);
  }
  ~DeepDirectory() { removeBelow(open(base_.c_str(), O_DIRECTORY | O_RDONLY), 0); }
  DeepDirectory(const DeepDirectory&) = delete;
  DeepDirectory& operator=(const DeepDirectory&) = delete;

  // The deepest directory's full path.
  std::string path() const { return base_ + path_; }
  // The relative name that climbs from the deepest directory back to base.
  static std::string upToBase() {
    std::string ups;
    for (int i = 0; i < kParts; ++i)
      ups += "../";
    return ups;
  }

 private:
  static constexpr int kParts = 25;
  inline static const std::string kPart = std::string(200, 'd');

  static void removeBelow(int directory, int depth) {
    if (directory < 0) return;
    if (depth < kParts) {
      removeBelow(openat(directory, kPart.c_str(), O_DIRECTORY | O_RDONLY), depth + 1);
      unlinkat(directory, kPart.c_str(), AT_REMOVEDIR);
    }
    close(directory);
  }

  std::string base_;
  std::string path_;
};

TEST(NamesAndWaits, ACurrentDirectoryBeyondThePathLimit) {
  TemporaryDirectory directory;
  directory.write("demo.zip", kZip);
  const DeepDirectory deep(directory.path());
  ASSERT_GT(deep.path().size(), 4095u);
  const struct {
    const char* name;
    std::string typed;
    int status;
    std::string output;
  } rows[] = {
      {"a built path that fits is examined", DeepDirectory::upToBase() + "demo.zip", 0, kZipLine},
      {"a built path over the limit is refused", "demo.zip", 255, expectedReport(64)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const RunResult run = runIn(deep.path(), {row.typed});
    EXPECT_EQ(run.status, row.status);
    EXPECT_EQ(run.output.rfind(row.output, 0), 0u) << run.output;
  }
}

}  // namespace
}  // namespace vorka::e2e
