// The real vorka-scan binary walking with --max-depth, --exclude and
// --one-file-system: the records of a table of runs, on one thread and on
// several; a tree wide enough that the walk falls behind its workers and
// has directories listed ahead; and a tmpfs mounted inside the tree.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/process.h"
#include "scan_process.h"
#include "support/expected_text.h"

namespace vorka::e2e {
namespace {

using testing::header;

const std::string kArj = header("\x60\xEA");
const std::string kZip = header("PK\x03\x04\x14");
const std::string kLzh = header("\x24\x1A-lh5-");

bool have(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs vorka-scan in directory with -j jobs before arguments.
ScanResult runWithJobs(const TemporaryDirectory& directory, const char* jobs,
                       const std::vector<std::string>& arguments,
                       const std::vector<std::string>& commandPrefix = {}) {
  ScanOptionsForRun options;
  options.arguments = {"-j", jobs};
  options.arguments.insert(options.arguments.end(), arguments.begin(), arguments.end());
  options.directory = directory.path();
  options.commandPrefix = commandPrefix;
  return runScanBinary(options);
}

struct WalkRun {
  const char* name;
  std::vector<std::string> arguments;  // after -j N
  std::string output;
  int status = 0;
  std::string errors = {};
};

const WalkRun kWalkRuns[] = {
    {"every file, the hidden one refused by the name check",
     {"-r", "t"},
     "255\terror-64\tt/.hid.zip\n11\tarj\tt/a.arj\n0\tzip2\tt/deep/b.zip\n"
     "10\tlzh\tt/deep/deeper/c.lzh\n11\tarj\tt/skip/s.arj\n11\tarj\tt/skip/sub/u.arj\n"
     "11\tarj\tt/z.bak\n",
     1},
    {"--max-depth 1: the entries of the name alone",
     {"-r", "--max-depth", "1", "t"},
     "255\terror-64\tt/.hid.zip\n11\tarj\tt/a.arj\n11\tarj\tt/z.bak\n",
     1},
    {"--max-depth 2",
     {"-r", "--max-depth=2", "--posix-names", "t"},
     "0\tzip2\tt/.hid.zip\n11\tarj\tt/a.arj\n0\tzip2\tt/deep/b.zip\n11\tarj\tt/skip/s.arj\n"
     "11\tarj\tt/z.bak\n"},
    {"--max-depth 0: each name examined as without -r",
     {"-r", "--max-depth=0", "t", "t/a.arj"},
     "255\terror-75\tt\n11\tarj\tt/a.arj\n",
     1},
    {"--exclude of a directory, and of the hidden names",
     {"-r", "--exclude=skip", "--exclude", ".*", "t"},
     "11\tarj\tt/a.arj\n0\tzip2\tt/deep/b.zip\n10\tlzh\tt/deep/deeper/c.lzh\n11\tarj\tt/z.bak\n"},
    {"--exclude of files by their extension, at every depth",
     {"-r", "--exclude=*.arj", "t"},
     "255\terror-64\tt/.hid.zip\n0\tzip2\tt/deep/b.zip\n10\tlzh\tt/deep/deeper/c.lzh\n"
     "11\tarj\tt/z.bak\n",
     1},
    {"--exclude never excludes a name given",
     {"-r", "--exclude=deep*", "t/deep", "t/deep/"},
     "0\tzip2\tt/deep/b.zip\n0\tzip2\tt/deep/b.zip\n"},
    {"--exclude of everything: no record", {"-r", "--exclude=*", "t"}, ""},
    {"--exclude of a path below the name, and of directories alone by a trailing slash",
     {"-r", "--exclude", "deep/deeper", "--exclude=skip/", "--exclude", "z.bak/", "t"},
     "255\terror-64\tt/.hid.zip\n11\tarj\tt/a.arj\n0\tzip2\tt/deep/b.zip\n11\tarj\tt/z.bak\n",
     1},
    {"--exclude of the path as the records name it",
     {"-r", "--exclude=t/deep", "--exclude", "t/skip/*", "t"},
     "255\terror-64\tt/.hid.zip\n11\tarj\tt/a.arj\n11\tarj\tt/z.bak\n",
     1},
    {"--exclude of slashes alone",
     {"-r", "--exclude=//", "t"},
     "",
     2,
     "vorka-scan: invalid glob '//' for --exclude (slashes alone)\n"
     "Try 'vorka-scan --help' for more information.\n"},
    {"--max-depth without -r",
     {"--max-depth=1", "t"},
     "",
     2,
     "vorka-scan: --max-depth needs -r\nTry 'vorka-scan --help' for more information.\n"},
    {"--exclude without -r",
     {"--exclude=x", "--one-file-system", "t"},
     "",
     2,
     "vorka-scan: --exclude needs -r\nTry 'vorka-scan --help' for more information.\n"},
};

TEST(WalkRulesBinary, Table) {
  TemporaryDirectory directory;
  directory.write("t/a.arj", kArj);
  directory.write("t/.hid.zip", kZip);
  directory.write("t/z.bak", kArj);
  directory.write("t/deep/b.zip", kZip);
  directory.write("t/deep/deeper/c.lzh", kLzh);
  directory.write("t/skip/s.arj", kArj);
  directory.write("t/skip/sub/u.arj", kArj);
  ASSERT_EQ(symlink("deep", (directory.path() + "/t/link").c_str()), 0);
  for (const WalkRun& row : kWalkRuns) {
    for (const char* jobs : {"1", "8"}) {
      SCOPED_TRACE(std::string(row.name) + ", -j " + jobs);
      const ScanResult run = runWithJobs(directory, jobs, row.arguments);
      EXPECT_EQ(run.output, row.output);
      EXPECT_EQ(run.status, row.status);
      EXPECT_EQ(withoutEndCounts(run.errors), row.errors);
    }
  }
}

TEST(WalkRulesBinary, AWideWalkListsAheadOnlyWhatItEnters) {
  // 400 directories of a file each, an excluded directory and one too deep
  // beside it: with eight threads the workers outrun the walk, which has
  // the directories it enters next listed ahead. The records are those of
  // one thread, and no directory passed over is opened, by the walk or
  // ahead of it.
  TemporaryDirectory directory;
  std::string expected;
  for (int d = 1000; d < 1400; ++d) {
    const std::string dir = "t/d" + std::to_string(d);
    directory.write(dir + "/f.arj", kArj);
    directory.write(dir + "/skip/s.arj", kArj);
    directory.write(dir + "/deep/deeper/y.arj", kArj);
    directory.write(dir + "/deep/x.arj", kZip);
    expected += "0\tzip2\t" + dir + "/deep/x.arj\n11\tarj\t" + dir + "/f.arj\n";
  }
  const std::vector<std::string> arguments = {"-r", "--exclude", "skip", "--max-depth=3", "t"};
  for (const char* jobs : {"1", "8"}) {
    SCOPED_TRACE(std::string("-j ") + jobs);
    const ScanResult run = runWithJobs(directory, jobs, arguments);
    EXPECT_EQ(run.output, expected);
    EXPECT_EQ(run.status, 0) << run.errors;
  }
  if (VORKA_SANITIZED) GTEST_SKIP() << "a sanitized build makes calls of its own";
  if (!have("strace")) GTEST_SKIP() << "strace is not installed";
  const ScanResult traced = runWithJobs(
      directory, "8", arguments,
      {"strace", "-f", "-o", "trace", "-qq", "-e", "signal=none", "-e", "trace=openat,openat2"});
  EXPECT_EQ(traced.output, expected);
  std::ifstream trace(directory.path() + "/trace");
  long opens = 0;
  for (std::string line; std::getline(trace, line);) {
    ++opens;
    EXPECT_EQ(line.find("skip"), std::string::npos) << line;
    EXPECT_EQ(line.find("deeper"), std::string::npos) << line;
  }
  EXPECT_GT(opens, 800);
}

TEST(WalkRulesBinary, OneFileSystemStaysOffAMountedTmpfs) {
  // A tmpfs mounted at t/d1150/m, in a mount namespace of the run's own
  // (gone with it, whatever the test's end), in a tree wide enough that
  // with eight threads the mount point is listed ahead of the walk.
  if (geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root";
  if (!have("unshare")) GTEST_SKIP() << "unshare is not installed";
  TemporaryDirectory directory;
  std::string outside;
  std::string mounted;
  for (int d = 1000; d < 1300; ++d) {
    const std::string dir = "t/d" + std::to_string(d);
    directory.write(dir + "/f.arj", kArj);
    outside += "11\tarj\t" + dir + "/f.arj\n";
    if (d == 1150) {
      // Under the mount point, hidden by the tmpfs: never found.
      directory.write(dir + "/m/hidden.arj", kArj);
      mounted = "0\tzip2\tt/d1150/m/in/i.zip\n11\tarj\tt/d1150/m/m.arj\n";
      outside += mounted;
    }
  }
  const std::string all = outside;
  outside.erase(outside.find(mounted), mounted.size());
  directory.write("content/m.arj", kArj);
  directory.write("content/in/i.zip", kZip);
  const std::string probe = "cd '" + directory.path() +
                            "' && unshare -m sh -c 'mount -t tmpfs vorka t/d1150/m' 2>/dev/null";
  if (std::system(probe.c_str()) != 0) GTEST_SKIP() << "mounting a tmpfs was refused";
  const std::vector<std::string> mounting = {
      "unshare",
      "-m",
      "sh",
      "-c",
      "mount -t tmpfs vorka t/d1150/m && cp -R content/. t/d1150/m/ && exec \"$@\"",
      "sh"};
  struct Row {
    const char* name;
    std::vector<std::string> arguments;
    std::string output;
  };
  const Row rows[] = {
      {"without the option, the tmpfs walked too", {"-r", "t"}, all},
      {"the tmpfs passed over", {"-r", "--one-file-system", "t"}, outside},
      {"the tmpfs walked as the name given", {"-r", "--one-file-system", "t/d1150/m"}, mounted},
  };
  for (const Row& row : rows) {
    for (const char* jobs : {"1", "8"}) {
      SCOPED_TRACE(std::string(row.name) + ", -j " + jobs);
      const ScanResult run = runWithJobs(directory, jobs, row.arguments, mounting);
      EXPECT_EQ(run.output, row.output);
      EXPECT_EQ(run.status, 0) << run.errors;
    }
  }
}

}  // namespace
}  // namespace vorka::e2e
