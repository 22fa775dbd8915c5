// vorka-scan on a fake system: the records and their order, what is asked
// of the system for each name, the walk, lists, the exit statuses and
// output that cannot be written.
#include "scan/scan_run.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "failures/run_time_error.h"
#include "fake_scan_console.h"
#include "scan/engine/scan_pool.h"
#include "support/expected_text.h"
#include "support/fake_system.h"
#include "system/forwarding_file_system.h"

namespace vorka {
namespace {

using testing::CallLog;
using testing::DirectoryEntry;
using testing::FakeFile;
using testing::FakeFileSystem;
using testing::FakeScanConsole;
using testing::header;

// A fake system, a fake console and the run of a command line on them.
struct ScanFixture {
  CallLog log;
  FakeFileSystem files{log};
  FakeScanConsole console;

  int run(std::vector<std::string> arguments) {
    std::vector<const char*> argv = {"vorka-scan"};
    for (const std::string& argument : arguments)
      argv.push_back(argument.c_str());
    // Each worker's file system passes its calls on to the one fake, which
    // the run's own thread reads the lists from while the workers examine
    // names. Without -j, one thread: the calls each name makes are those of
    // one.
    const MakeFileSystem makeFiles = [this] {
      return std::make_unique<ForwardingFileSystem>(files);
    };
    return runScan(parseScanOptions(static_cast<int>(argv.size()), argv.data()), files, makeFiles,
                   1, console);
  }
  long count(const std::string& call) const { return std::count(log.begin(), log.end(), call); }
};

TEST(ScanRun, RecordsInOrderEachFileClosedBeforeTheNext) {
  ScanFixture scan;
  scan.files.files["a.zip"] = FakeFile{header("PK\x03\x04\x14")};
  scan.files.files["b.arj"] = FakeFile{header("\x60\xEA")};
  scan.files.files["short"] = FakeFile{"PK"};
  EXPECT_EQ(scan.run({"a.zip", "b.arj", "short", "gone.zip", "nodir/x", "a.b.c", "KYBD:", "  "}),
            1);
  EXPECT_EQ(scan.console.output,
            "0\tzip2\ta.zip\n"
            "11\tarj\tb.arj\n"
            "1\tzip1\tshort\n"
            "99\tmissing\tgone.zip\n"
            "255\terror-76\tnodir/x\n"
            "255\terror-64\ta.b.c\n"
            "255\terror-54\tKYBD:\n"
            "0\tusage\t  \n");
  // The current directory is asked once, and again after a name that is
  // not found; every file is opened, read and closed before the next is
  // opened; the records are one write.
  EXPECT_EQ(scan.count("getcwd"), 3);
  EXPECT_EQ(scan.log,
            (CallLog{"getcwd", "open a.zip", "read 45", "close", "open b.arj", "read 45", "close",
                     "open short", "read 45", "read 43", "close", "open gone.zip", "stat .",
                     "getcwd", "open nodir/x", "stat nodir", "getcwd"}))
      << "a.b.c, KYBD: and the blank name ask nothing of the system";
  EXPECT_EQ(scan.files.openCount(), 0u);
  EXPECT_EQ(scan.console.writes, (std::vector<std::size_t>{scan.console.output.size()}));
}

TEST(ScanRun, PosixNamesAreOpenedExactlyAsGiven) {
  ScanFixture scan;
  scan.files.files["backup.2024.arj"] = FakeFile{header("\x60\xEA")};
  scan.files.files[" edge.zip "] = FakeFile{header("PK\x03\x04\x14")};
  scan.files.files["lpt1:"] = FakeFile{header("PK\x03\x04\x0A")};
  scan.files.files["back\\slash.lzh"] = FakeFile{header("\x24\x1A-lh5-")};
  scan.files.files["  "] = FakeFile{"text"};
  scan.files.files[".hidden/a+b.arj"] = FakeFile{header("\x60\xEA")};
  EXPECT_EQ(scan.run({"--posix-names", "backup.2024.arj", " edge.zip ",
                      "lpt1:", "COM1:", "back\\slash.lzh", "  ", ".hidden/a+b.arj", "edge.zip"}),
            1);
  EXPECT_EQ(scan.console.output,
            "11\tarj\tbackup.2024.arj\n"
            "0\tzip2\t edge.zip \n"
            "1\tzip1\tlpt1:\n"
            "99\tmissing\tCOM1:\n"
            "10\tlzh\tback\\\\slash.lzh\n"
            "98\tunknown\t  \n"
            "11\tarj\t.hidden/a+b.arj\n"
            "99\tmissing\tedge.zip\n");
  // Each name is opened as it is, spaces and backslashes kept; no device
  // word, no other candidate and no current directory is asked for; the
  // open's answers are the examination's (a missing name's directory is
  // asked whether it exists).
  EXPECT_EQ(scan.log, (CallLog{"open backup.2024.arj",
                               "read 45",
                               "close",
                               "open  edge.zip ",
                               "read 45",
                               "close",
                               "open lpt1:",
                               "read 45",
                               "close",
                               "open COM1:",
                               "stat .",
                               "open back\\slash.lzh",
                               "read 45",
                               "close",
                               "open   ",
                               "read 45",
                               "read 41",
                               "close",
                               "open .hidden/a+b.arj",
                               "read 45",
                               "close",
                               "open edge.zip",
                               "stat ."}));
  EXPECT_EQ(scan.files.openCount(), 0u);
}

TEST(ScanRun, PosixNamesFromAList) {
  // A NUL in a line names no path: error 64, nothing opened for it; an
  // empty line is still the usage record.
  ScanFixture scan;
  scan.files.files["list"] = FakeFile{std::string("nul\0byte.zip\n\n", 14)};
  scan.files.files["nul"] = FakeFile{header("\x60\xEA")};
  EXPECT_EQ(scan.run({"--posix-names", "-f", "list"}), 1);
  EXPECT_EQ(scan.console.output, "255\terror-64\tnul\\000byte.zip\n0\tusage\t\n");
  EXPECT_EQ(scan.log, (CallLog{"open list", "poll", "read 65536", "poll", "read 65536", "close"}));
}

TEST(ScanRun, ExitStatusTable) {
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    int status;
  } rows[] = {
      {"every name a verdict", {"a.zip", "u.bin"}, 0},
      {"a missing file", {"a.zip", "gone"}, 1},
      {"a failure", {"a.zip", "a.b.c"}, 1},
      {"a blank name", {"a.zip", ""}, 1},
      {"no names from an empty list", {"-f", "empty"}, 0},
      {"an unknown option, nothing examined", {"a.zip", "--bogus"}, 2},
  };
  for (const auto& row : rows) {
    ScanFixture scan;
    scan.files.files["a.zip"] = FakeFile{header("PK\x03\x04\x14")};
    scan.files.files["u.bin"] = FakeFile{"text"};
    scan.files.files["empty"] = FakeFile{""};
    EXPECT_EQ(scan.run(row.arguments), row.status) << row.name;
    if (row.status == 2) {
      EXPECT_EQ(scan.count("open a.zip"), 0) << row.name;
    }
  }
}

TEST(ScanRun, ArgumentsThenEachList) {
  ScanFixture scan;
  scan.files.files["a.zip"] = FakeFile{header("PK\x03\x04\x0A")};
  scan.files.files["one"] = FakeFile{"a.zip\nx y\n"};
  scan.files.files["two"] = FakeFile{"a.zip\n\n"};
  EXPECT_EQ(scan.run({"-f", "one", "gone", "-f", "two"}), 1);
  EXPECT_EQ(scan.console.output,
            "99\tmissing\tgone\n"
            "1\tzip1\ta.zip\n"
            "99\tmissing\tx y\n"
            "1\tzip1\ta.zip\n"
            "0\tusage\t\n");
  // Each list is closed after it is read.
  EXPECT_EQ(scan.files.openCount(), 0u);
}

TEST(ScanRun, ListsThatCannotBeRead) {
  const struct {
    const char* name;
    int openError;
    int readError;
    std::string complaint;
  } rows[] = {
      {"missing list", ENOENT, 0,
       "vorka-scan: cannot read names from 'l\\033st': No such file or directory (ENOENT)\n"},
      {"list that cannot be read", 0, EIO,
       "vorka-scan: cannot read names from 'l\\033st': Input/output error (EIO)\n"},
  };
  for (const auto& row : rows) {
    ScanFixture scan;
    scan.files.files["a.zip"] = FakeFile{header("PK\x03\x04\x14")};
    FakeFile list{"a.zip\n"};
    list.openError = row.openError;
    list.readError = row.readError;
    scan.files.files["l\x1bst"] = list;
    // The names before the list keep their records; nothing after it is examined.
    EXPECT_EQ(scan.run({"a.zip", "-f", "l\x1bst", "-f", "a.zip"}), 2) << row.name;
    EXPECT_EQ(scan.console.output, "0\tzip2\ta.zip\n") << row.name;
    EXPECT_EQ(scan.console.errors, row.complaint) << row.name;
    EXPECT_EQ(scan.files.openCount(), 0u) << row.name;
  }
}

TEST(ScanRun, NoNamesFromATerminal) {
  ScanFixture scan;
  scan.console.inputTerminal = true;
  EXPECT_EQ(scan.run({"--json"}), 2);
  EXPECT_EQ(scan.console.output, "");
  EXPECT_EQ(std::count(scan.console.errors.begin(), scan.console.errors.end(), '\n'), 1);
  EXPECT_TRUE(scan.console.errors.starts_with("Usage: vorka-scan ")) << scan.console.errors;
  EXPECT_TRUE(scan.log.empty());
}

TEST(ScanRun, RecursiveWithNoNamesFromATerminalWalksTheCurrentDirectory) {
  // As a recursive grep does: the walk of "." itself, its records named
  // as those of "vorka-scan -r ." are; a list, even standard input's, is a
  // name source of its own and walks nothing more.
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    std::string output;
  } rows[] = {
      {"-r alone", {"-r"}, "0\tzip2\t./a.zip\n11\tarj\t./sub/b.arj\n"},
      {"with the walk's controls", {"-r", "--max-depth=1", "-j", "3"}, "0\tzip2\t./a.zip\n"},
      {"a list instead", {"-r", "-f", "list"}, "11\tarj\tsub/b.arj\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ScanFixture scan;
    scan.console.inputTerminal = true;
    scan.files.listings["."] = {DirectoryEntry{"sub", EntryKind::Directory},
                                DirectoryEntry{"a.zip", EntryKind::Regular}};
    scan.files.listings["./sub"] = {DirectoryEntry{"b.arj", EntryKind::Regular}};
    scan.files.files["./a.zip"] = FakeFile{header("PK\x03\x04\x14")};
    scan.files.files["./sub/b.arj"] = FakeFile{header("\x60\xEA")};
    scan.files.files["sub/b.arj"] = FakeFile{header("\x60\xEA")};
    scan.files.files["list"] = FakeFile{"sub/b.arj\n"};
    EXPECT_EQ(scan.run(row.arguments), 0);
    EXPECT_EQ(scan.console.output, row.output);
    EXPECT_EQ(scan.console.errors, "");
  }
}

TEST(ScanRun, OutputInBlocksAndOutputThatFails) {
  // Enough names for many blocks.
  std::string list;
  for (int i = 0; i < 20000; ++i)
    list += "missing-file-number-" + std::to_string(i) + "\n";
  const std::pair<int, const char*> errors[] = {
      {0, ""}, {ENOSPC, "ENOSPC"}, {EPIPE, "EPIPE"}, {EBADF, "EBADF"}};
  for (const auto& [error, errorName] : errors) {
    ScanFixture scan;
    scan.files.files["list"] = FakeFile{list};
    scan.console.outputError = error;
    const int status = scan.run({"-f", "list"});
    ASSERT_FALSE(scan.console.writes.empty());
    for (const std::size_t size : scan.console.writes)
      EXPECT_LE(size, 65536u) << error;
    if (error == 0) {
      EXPECT_EQ(status, 1);
      EXPECT_GE(scan.console.writes.size(), 10u);
      EXPECT_EQ(scan.console.errors, "");
      continue;
    }
    // The first failed write ends the run: one write, and the names after
    // that block are never examined.
    EXPECT_EQ(status, 2) << error;
    EXPECT_EQ(scan.console.writes.size(), 1u) << error;
    EXPECT_LT(scan.count("stat ."), 5000) << error;
    // A reader that has gone (EPIPE) ends the run without a word.
    EXPECT_EQ(scan.console.errors, error == EPIPE
                                       ? std::string()
                                       : std::string("vorka-scan: cannot write standard output: ") +
                                             std::strerror(error) + " (" + errorName + ")\n");
  }
}

TEST(ScanRun, EveryWriteEndsAtARecordsEnd) {
  // Names of many lengths, for records that straddle every block's end,
  // and one of 70,000 bytes, whose record is longer than a block. To a
  // pipe the blocks are PIPE_BUF bytes, to anything else 64 KiB.
  std::vector<std::string> names;
  for (int i = 0; i < 6000; ++i)
    names.push_back("gone-" + std::string(i % 53, 'n') + ".zip");
  names.insert(names.begin() + 3000, std::string(70000, 'x'));
  const struct {
    const char* form;
    std::vector<std::string> arguments;
    char end;  // the byte every record ends with
  } rows[] = {
      {"lines", {}, '\n'},
      {"-0", {"-0"}, '\0'},
      {"--json", {"--json"}, '\n'},
      {"--csv", {"--csv"}, '\n'},
      {"-l", {"-l"}, '\n'},
      {"-l -0", {"-l", "-0"}, '\0'},
      {"--count", {"--count"}, '\n'},
  };
  for (const auto& row : rows) {
    for (const bool pipe : {false, true}) {
      SCOPED_TRACE(std::string(row.form) + (pipe ? ", to a pipe" : ", to a file"));
      const std::size_t block = pipe ? 4096 : 65536;
      std::string list;
      for (const std::string& name : names)
        list += name + (row.end == '\0' ? '\0' : '\n');
      ScanFixture scan;
      scan.files.files["list"] = FakeFile{list};
      scan.console.outputPipe = pipe;
      std::vector<std::string> arguments = row.arguments;
      arguments.insert(arguments.end(), {"-f", "list"});
      scan.run(arguments);
      ASSERT_FALSE(scan.console.writes.empty());
      std::size_t at = 0;
      for (const std::size_t size : scan.console.writes) {
        ASSERT_GT(size, 0u);
        at += size;
        ASSERT_EQ(scan.console.output[at - 1], row.end) << "a write ends at byte " << at;
        // Only a record longer than a block makes a longer write, by itself.
        if (size > block) {
          EXPECT_EQ(std::count(scan.console.output.begin() + static_cast<long>(at - size),
                               scan.console.output.begin() + static_cast<long>(at), row.end),
                    1);
        }
      }
      EXPECT_EQ(at, scan.console.output.size());
      if (row.arguments != std::vector<std::string>{"--count"}) {
        EXPECT_NE(scan.console.output.find(std::string(70000, 'x')), std::string::npos);
      }
    }
  }
}

TEST(ScanRun, RecordsAreWrittenBeforeAWaitAndOneByOneOnATerminal) {
  const std::string kFirst = "0\tzip2\ta.zip\n11\tarj\tb.arj\n";
  const std::string kAll = kFirst + "98\tunknown\tslow\n";
  const struct {
    const char* name;
    bool terminal;
    std::vector<std::string> arguments;
    std::vector<std::size_t> writes;
  } rows[] = {
      {"a stream that waits: what came before is out first",
       false,
       {"a.zip", "b.arj", "slow"},
       {kFirst.size(), kAll.size() - kFirst.size()}},
      {"on a terminal: one record a write", true, {"a.zip", "b.arj", "plain"}, {13, 13, 17}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ScanFixture scan;
    scan.console.outputTerminal = row.terminal;
    scan.files.files["a.zip"] = FakeFile{header("PK\x03\x04\x14")};
    scan.files.files["b.arj"] = FakeFile{header("\x60\xEA")};
    scan.files.files["plain"] = FakeFile{header("text")};
    scan.files.files["slow"] = FakeFile{"text"};
    scan.files.files["slow"].waitsBefore = {0};
    scan.run(row.arguments);
    EXPECT_EQ(scan.console.writes, row.writes);
  }
}

TEST(ScanRun, AListThatWaitsForEachNameHasEveryRecordOutAtEachWait) {
  // Three names, each read of the list after one of them waiting: at each
  // wait the records of the names before it are written, on standard input
  // (whose reads wait from the start) as on a list opened by -f, with one
  // thread and with several.
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    bool standardInput;
    char separator;
  } rows[] = {
      {"names on standard input", {}, true, '\n'},
      {"-f -", {"-f", "-"}, true, '\n'},
      {"-f LIST", {"-f", "list"}, false, '\n'},
      {"-0 -f -", {"-0", "-f", "-"}, true, '\0'},
  };
  for (const auto& row : rows) {
    for (const char* jobs : {"1", "4"}) {
      SCOPED_TRACE(std::string(row.name) + ", -j " + jobs);
      ScanFixture scan;
      scan.files.files["a.zip"] = FakeFile{header("PK\x03\x04\x14")};
      scan.files.files["b.arj"] = FakeFile{header("\x60\xEA")};
      scan.files.files["c.zip"] = FakeFile{header("PK\x03\x04\x14")};
      const char separator = row.separator;
      FakeFile list{std::string("a.zip") + separator + "b.arj" + separator + "c.zip" + separator};
      list.pieces = {6, 6, 6};
      list.waitsBefore = {1, 2, 3};
      if (row.standardInput) {
        scan.files.giveStandardInput(list);
      } else {
        scan.files.files["list"] = list;
      }
      std::vector<std::string> seenAtEachWait;
      scan.files.whileWaiting = [&] { seenAtEachWait.push_back(scan.console.output); };
      std::vector<std::string> arguments = {"-j", jobs};
      arguments.insert(arguments.end(), row.arguments.begin(), row.arguments.end());
      EXPECT_EQ(scan.run(arguments), 0);
      const std::string a = std::string("0\tzip2\ta.zip") + separator;
      const std::string b = std::string("11\tarj\tb.arj") + separator;
      const std::string c = std::string("0\tzip2\tc.zip") + separator;
      EXPECT_EQ(seenAtEachWait, (std::vector<std::string>{a, a + b, a + b + c}));
      EXPECT_EQ(scan.console.output, a + b + c);
    }
  }
}

TEST(ScanRun, ClosedOutputExaminesNothing) {
  ScanFixture scan;
  scan.console.outputOpen = false;
  EXPECT_EQ(scan.run({"a.zip"}), 2);
  EXPECT_TRUE(scan.log.empty());
  EXPECT_EQ(scan.console.errors,
            "vorka-scan: cannot write standard output: Bad file descriptor (EBADF)\n");
}

TEST(ScanRun, HelpAndVersion) {
  for (const auto& [option, first] :
       {std::pair<std::string, std::string>{"--help", "Usage: vorka-scan [OPTION]... [NAME]...\n"},
        {"--version", "vorka-scan (VORKA) 0.96\n"}}) {
    ScanFixture scan;
    EXPECT_EQ(scan.run({option, "a.zip"}), 0) << option;
    EXPECT_TRUE(scan.console.output.starts_with(first)) << option;
    EXPECT_TRUE(scan.log.empty()) << option;
    ScanFixture full;
    full.console.outputError = ENOSPC;
    EXPECT_EQ(full.run({option}), 2) << option;
  }
}

// A tree: /data/tree with files, a subdirectory, links and a directory that
// refuses its listing.
void plantTree(FakeFileSystem& files) {
  const auto entry = [](std::string name, EntryKind kind) {
    return DirectoryEntry{std::move(name), kind};
  };
  files.listings["tree"] = {
      entry("z.arj", EntryKind::Regular),    entry("sub", EntryKind::Directory),
      entry("A.ZIP", EntryKind::Regular),    entry("link", EntryKind::SymbolicLink),
      entry("fifo", EntryKind::Other),       entry("locked", EntryKind::Directory),
      entry("\xc3\xa9", EntryKind::Regular), entry("a b", EntryKind::Regular),
      entry("swapped", EntryKind::Regular),  entry("now-fifo", EntryKind::Regular)};
  files.listings["tree/sub"] = {entry("m.lzh", EntryKind::Regular),
                                entry("deeper", EntryKind::Directory)};
  files.listings["tree/sub/"] = files.listings["tree/sub"];
  files.listings["tree/sub/deeper"] = {};
  files.listErrors["tree/locked"] = EACCES;
  files.directories.insert("tree/locked");
  files.files["tree/z.arj"] = FakeFile{header("\x60\xEA")};
  files.files["tree/A.ZIP"] = FakeFile{header("PK\x03\x04\x14")};
  files.files["tree/\xc3\xa9"] = FakeFile{"text"};
  files.files["tree/a b"] = FakeFile{"text"};
  // Listed as a regular file, a symbolic link by the time it is opened.
  files.files["tree/swapped"] = FakeFile{header("\x60\xEA")};
  files.files["tree/swapped"].symbolicLink = true;
  // Listed as a regular file, a FIFO without a writer by the time it is
  // read: its read would wait.
  files.files["tree/now-fifo"] = FakeFile{""};
  files.files["tree/now-fifo"].waitsBefore = {0};
  files.files["tree/sub/m.lzh"] = FakeFile{header("\x24\x1A-lh5-")};
  files.files["plain.arj"] = FakeFile{header("\x60\xEA")};
}

TEST(ScanRun, RecursiveWalk) {
  // As POSIX paths, the same tree gives the same records, each entry
  // opened without following a link just the same; and so it does with
  // threads, the walk on a thread of its own.
  for (const char* rules : {"--", "--posix-names"}) {
    for (const char* jobs : {"1", "3"}) {
      SCOPED_TRACE(std::string(rules) + " -j " + jobs);
      ScanFixture scan;
      plantTree(scan.files);
      EXPECT_EQ(scan.run({"-j", jobs, "-r", rules, "tree", "plain.arj", "tree/sub/", "gone"}), 1);
      // In byte order within each directory, a directory walked where its
      // name falls; links and other kinds passed over; a directory that
      // refuses its listing examined as vorka examines it.
      EXPECT_EQ(scan.console.output,
                "0\tzip2\ttree/A.ZIP\n"
                "98\tunknown\ttree/a b\n"
                "255\terror-75\ttree/locked\n"
                "10\tlzh\ttree/sub/m.lzh\n"
                "11\tarj\ttree/z.arj\n"
                "98\tunknown\ttree/\xc3\xa9\n"
                "11\tarj\tplain.arj\n"
                "10\tlzh\ttree/sub/m.lzh\n"
                "99\tmissing\tgone\n");
      // Each entry found is opened without following a link: one that
      // became a link gets no record, as a link does.
      for (const char* other : {"link", "fifo"}) {
        EXPECT_EQ(scan.count(std::string("open tree/") + other), 0) << other;
        EXPECT_EQ(scan.count(std::string("open-entry tree/") + other), 0) << other;
      }
      EXPECT_EQ(scan.count("open-entry tree/swapped"), 1);
      EXPECT_EQ(scan.count("open-entry tree/now-fifo"), 1);
      EXPECT_EQ(scan.count("wait"), 0) << "no read of a walk entry waits";
      EXPECT_EQ(scan.count("open-entry tree/z.arj"), 1);
      EXPECT_EQ(scan.count("open plain.arj"), 1);
      EXPECT_EQ(scan.count("list tree/sub/deeper"), 2);
      EXPECT_EQ(scan.files.openCount(), 0u);
    }
  }
}

// Something that happens once, that a test can wait for.
class Happening {
 public:
  void happen() {
    {
      const std::lock_guard<std::mutex> hold(lock_);
      happened_ = true;
    }
    came_.notify_all();
  }
  // Whether it happens within ten seconds (it does at once, or never).
  bool await() {
    std::unique_lock<std::mutex> hold(lock_);
    return came_.wait_for(hold, std::chrono::seconds(10), [&] { return happened_; });
  }

 private:
  std::mutex lock_;
  std::condition_variable came_;
  bool happened_ = false;
};

// A worker's files, telling when one path has been opened and closed.
class TellingFiles final : public ForwardingFileSystem {
 public:
  TellingFiles(std::unique_ptr<FileSystem> files, std::string path, Happening& examined)
      : ForwardingFileSystem(*files),
        own_(std::move(files)),
        path_(std::move(path)),
        examined_(examined) {}
  OpenAnswer openEntryBeneath(int directory, const char* relative) override {
    const OpenAnswer answer = system_.openEntryBeneath(directory, relative);
    if (relative == path_) opened_ = answer.handle;
    return answer;
  }
  void close(int handle) override {
    system_.close(handle);
    if (handle == opened_) examined_.happen();
  }

 private:
  std::unique_ptr<FileSystem> own_;
  std::string path_;
  Happening& examined_;
  int opened_ = -1;
};

// The run's files, whose listing of one directory waits for a happening.
class ListingAfter final : public ForwardingFileSystem {
 public:
  ListingAfter(FileSystem& files, std::string directory, Happening& happening)
      : ForwardingFileSystem(files), directory_(std::move(directory)), happening_(happening) {}
  int listDirectoryBeneath(int directory, const char* relative, DirectoryListing& into,
                           bool withDevice) override {
    if (relative == directory_) happened = happening_.await();
    return system_.listDirectoryBeneath(directory, relative, into, withDevice);
  }
  std::atomic<bool> happened{false};

 private:
  std::string directory_;
  Happening& happening_;
};

TEST(ScanRun, WorkersWithDescriptorTablesOfTheirOwnGiveWhatOneThreadGives) {
  // Each worker takes a table of its own where the system lets it: a
  // stream it parks reaches the run's own thread's table, a walk entry is
  // opened beneath the walk's directory opened again in the worker's (a
  // directory given twice, or another, opened anew as the walk's changes); no
  // handle is used in a table it is not in, and every file is closed. Where
  // the system refuses, the workers share the table, as they do with -j 1's
  // records too.
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    long handOvers;  // streams handed over to the run's own thread
  } rows[] = {
      {"given names, two streams parked", {"a.zip", "slow", "b.arj", "late", "c.zip"}, 2},
      {"a walk", {"-r", "tree", "plain.arj", "tree/sub/", "gone"}, 0},
  };
  for (const auto& row : rows) {
    const auto plant = [](FakeFileSystem& files) {
      plantTree(files);
      files.files["a.zip"] = FakeFile{header("PK\x03\x04\x14")};
      files.files["b.arj"] = FakeFile{header("\x60\xEA")};
      files.files["c.zip"] = FakeFile{header("PK\x03\x04\x14")};
      FakeFile slow(header("\x60\xEA"), FileKind::Other);
      slow.pieces = {2, 100};
      slow.waitsBefore = {1};
      files.files["slow"] = slow;
      FakeFile late(header("PK\x03\x04\x14"), FileKind::Other);
      late.waitsBefore = {0};
      late.writerLate = true;
      files.files["late"] = late;
    };
    ScanFixture one;
    plant(one.files);
    std::vector<std::string> arguments = {"-j", "1"};
    arguments.insert(arguments.end(), row.arguments.begin(), row.arguments.end());
    const int status = one.run(arguments);
    for (const bool ownTables : {true, false}) {
      SCOPED_TRACE(std::string(row.name) + (ownTables ? ", tables of their own" : ", one table"));
      ScanFixture scan;
      plant(scan.files);
      scan.files.ownTables = ownTables;
      arguments[1] = "4";
      EXPECT_EQ(scan.run(arguments), status);
      EXPECT_EQ(scan.console.output, one.console.output);
      EXPECT_EQ(scan.files.foreignHandles.load(), 0);
      EXPECT_EQ(scan.files.openCount(), 0u);
      EXPECT_EQ(scan.count("unshare") > 0, ownTables);
      EXPECT_EQ(scan.count("hand-over"), ownTables ? row.handOvers : 0);
      EXPECT_EQ(scan.count("take-over"), ownTables ? row.handOvers : 0);
      // A stream is opened once in all: opened again it would be another
      // reader of a FIFO, without the bytes the first read.
      EXPECT_EQ(scan.count("open slow"), one.count("open slow"));
      EXPECT_EQ(scan.count("open late"), one.count("open late"));
    }
  }
}

TEST(ScanRun, AWalkThatFallsBehindListsSeveralDirectoriesAtOnce) {
  // Slow storage: every listing blocks its thread for two milliseconds, so
  // the workers, done with a directory's few files at once, wait for the
  // walk. It then has the directories it enters next listed ahead, several
  // at once, on threads of their own: each of the tree's 100
  // subdirectories, the last as well as the first, but the first few it
  // lists before it knows it is behind (a few on an idle machine, a dozen
  // on a loaded one). The records are those of one thread, in the same
  // order.
  struct SlowListings final : ForwardingFileSystem {
    using ForwardingFileSystem::ForwardingFileSystem;
    std::atomic<int> listing{0};
    std::atomic<int> mostAtOnce{0};
    std::mutex lock;
    std::map<std::string, std::thread::id> listers;  // each listing's thread
    int listDirectoryBeneath(int directory, const char* relative, DirectoryListing& into,
                             bool withDevice) override {
      {
        const std::lock_guard<std::mutex> hold(lock);
        listers[relative] = std::this_thread::get_id();
      }
      const int now = ++listing;
      for (int most = mostAtOnce.load();
           now > most && !mostAtOnce.compare_exchange_weak(most, now);) {
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      const int answer =
          ForwardingFileSystem::listDirectoryBeneath(directory, relative, into, withDevice);
      --listing;
      return answer;
    }
  };
  const auto entry = [](std::string name, EntryKind kind) {
    return DirectoryEntry{std::move(name), kind};
  };
  std::string expected;
  const auto plant = [&](FakeFileSystem& files) {
    expected.clear();
    for (int d = 0; d < 100; ++d) {
      const std::string dir = "d" + std::to_string(100 + d);
      files.listings["tree"].push_back(entry(dir, EntryKind::Directory));
      for (int f = 0; f < 3; ++f) {
        const std::string name = "f" + std::to_string(f) + ".arj";
        files.listings["tree/" + dir].push_back(entry(name, EntryKind::Regular));
        files.files["tree/" + dir + "/" + name] = FakeFile{header("\x60\xEA")};
        expected += "11\tarj\ttree/" + dir + "/" + name + "\n";
      }
    }
  };
  for (const char* jobs : {"1", "8"}) {
    SCOPED_TRACE(std::string("-j ") + jobs);
    CallLog log;
    FakeFileSystem fake(log);
    plant(fake);
    SlowListings slow(fake);
    const MakeFileSystem makeFiles = [&] { return std::make_unique<ForwardingFileSystem>(fake); };
    FakeScanConsole console;
    const char* const argv[] = {"vorka-scan", "-j", jobs, "-r", "tree"};
    EXPECT_EQ(runScan(parseScanOptions(5, argv), slow, makeFiles, 1, console), 0);
    EXPECT_EQ(console.output, expected);
    // One thread lists one directory at a time; with the walk aside, it
    // lists ahead.
    EXPECT_EQ(slow.mostAtOnce.load() >= 2, std::string(jobs) == "8") << slow.mostAtOnce.load();
    if (std::string(jobs) == "1") continue;
    // The walk's own listings are the tree and its first subdirectories,
    // one after the other (the map holds them in byte order, the walk's).
    ASSERT_EQ(slow.listers.size(), 101u);
    const std::thread::id walk = slow.listers.at("");
    std::vector<std::string> listedByTheWalk;
    for (const auto& [relative, thread] : slow.listers) {
      if (thread == walk && !relative.empty()) listedByTheWalk.push_back(relative);
    }
    for (std::size_t at = 0; at < listedByTheWalk.size(); ++at) {
      EXPECT_EQ(listedByTheWalk[at], "d" + std::to_string(100 + at))
          << "the walk listed " << listedByTheWalk.size() << " itself, the last "
          << listedByTheWalk.back();
    }
  }
}

TEST(ScanRun, AWalkPassesItsPathsOnBeforeItListsAgain) {
  // With threads the walk runs ahead on a thread of its own; the paths it
  // has found go to the workers before it lists the next directory, which
  // may take long (a cold disk, a network file system): tree/first.zip is
  // examined while tree/later is being listed.
  CallLog log;
  FakeFileSystem files(log);
  files.listings["tree"] = {DirectoryEntry{"first.zip", EntryKind::Regular},
                            DirectoryEntry{"later", EntryKind::Directory}};
  files.listings["tree/later"] = {DirectoryEntry{"last.arj", EntryKind::Regular}};
  files.files["tree/first.zip"] = FakeFile{header("PK\x03\x04\x14")};
  files.files["tree/later/last.arj"] = FakeFile{header("\x60\xEA")};
  Happening examined;
  const MakeFileSystem makeFiles = [&] {
    return std::make_unique<TellingFiles>(std::make_unique<ForwardingFileSystem>(files),
                                          "first.zip", examined);
  };
  ListingAfter runFiles(files, "later", examined);
  FakeScanConsole console;
  const char* const argv[] = {"vorka-scan", "-j", "3", "-r", "tree"};
  EXPECT_EQ(runScan(parseScanOptions(5, argv), runFiles, makeFiles, 1, console), 0);
  EXPECT_TRUE(runFiles.happened);
  EXPECT_EQ(console.output, "0\tzip2\ttree/first.zip\n11\tarj\ttree/later/last.arj\n");
}

TEST(ScanRun, AWalkStopsWhenTheOutputFails) {
  // 200 directories of 500 names: once the first block of records cannot
  // be written, the walk lists no more than the names in flight need (the
  // workers' window, the paths the walk runs ahead, and the 64 listings it
  // may have asked for ahead of those: about 135 directories).
  ScanFixture scan;
  std::vector<DirectoryEntry> top;
  for (int d = 0; d < 200; ++d) {
    const std::string directory = "d" + std::to_string(100 + d);
    top.push_back(DirectoryEntry{directory, EntryKind::Directory});
    std::vector<DirectoryEntry>& entries = scan.files.listings["big/" + directory];
    for (int f = 0; f < 500; ++f)
      entries.push_back(DirectoryEntry{"f" + std::to_string(1000 + f), EntryKind::Regular});
  }
  scan.files.listings["big"] = top;
  scan.console.outputError = EPIPE;
  EXPECT_EQ(scan.run({"-j", "3", "-r", "big"}), 2);
  long listings = 0;
  for (const std::string& call : scan.log)
    listings += call.starts_with("list big/");
  EXPECT_LT(listings, 150) << listings;
  EXPECT_EQ(scan.console.writes.size(), 1u);
}

TEST(ScanRun, WithoutRecursionADirectoryIsAName) {
  ScanFixture scan;
  plantTree(scan.files);
  scan.files.directories.insert("tree");
  EXPECT_EQ(scan.run({"tree"}), 1);
  EXPECT_EQ(scan.console.output, "255\terror-75\ttree\n");
  EXPECT_EQ(scan.count("list tree"), 0);
}

// The fake system, with calls that find no memory, or raise a failure,
// where a test says.
class TroubledFileSystem final : public FakeFileSystem {
 public:
  using FakeFileSystem::FakeFileSystem;

  bool openOutOfMemory = false;
  bool listingOutOfMemory = false;
  bool listingRaises = false;  // a failure other than memory: PathNotFound

  OpenAnswer openForReading(const char* path) override {
    if (openOutOfMemory) throw std::bad_alloc();
    return FakeFileSystem::openForReading(path);
  }
  int listDirectoryBeneath(int directory, const char* relative, DirectoryListing& into,
                           bool withDevice) override {
    if (listingOutOfMemory) throw std::bad_alloc();
    if (listingRaises) raiseError(ErrorNumber::PathNotFound, RaiseSite::Open);
    return FakeFileSystem::listDirectoryBeneath(directory, relative, into, withDevice);
  }
};

TEST(ScanRun, MemoryThatCannotBeHadEndsTheRunWithStatus2) {
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    bool openOutOfMemory = false;
    bool listingOutOfMemory = false;
    bool listingRaises = false;
    bool outputOutOfMemory = false;
    bool threadOutOfMemory = false;
    int status;
    std::string output;
    std::string errors;
  } rows[] = {
      {"a directory's listing in the walk",
       {"a.zip", "-r", "tree"},
       false,
       true,
       false,
       false,
       false,
       2,
       "",
       "vorka-scan: out of memory\n"},
      {"the write of standard output",
       {"--version"},
       false,
       false,
       false,
       true,
       false,
       2,
       "",
       "vorka-scan: out of memory\n"},
      {"the write of the records",
       {"a.zip"},
       false,
       false,
       false,
       true,
       false,
       2,
       "",
       "vorka-scan: out of memory\n"},
      {"a thread's file system with -j",
       {"-j", "3", "a.zip", "b.zip"},
       false,
       false,
       false,
       false,
       true,
       2,
       "",
       "vorka-scan: out of memory\n"},
      {"a failure of another kind from a listing",
       {"-r", "tree"},
       false,
       false,
       true,
       false,
       false,
       2,
       "",
       "vorka-scan: failure: Path not found\n"},
      // With threads the walk lists on a thread of its own: its failure ends
      // the run just the same.
      {"a listing on the walk's thread",
       {"-j", "3", "a.zip", "-r", "tree"},
       false,
       true,
       false,
       false,
       false,
       2,
       "",
       "vorka-scan: out of memory\n"},
      {"a failure of another kind on the walk's thread",
       {"-j", "3", "-r", "tree"},
       false,
       false,
       true,
       false,
       false,
       2,
       "",
       "vorka-scan: failure: Path not found\n"},
      // Inside the examination it is the name's failure, as for vorka.
      {"the open of a name",
       {"a.zip"},
       true,
       false,
       false,
       false,
       false,
       1,
       "255\terror-7\ta.zip\n",
       ""},
  };
  for (const auto& row : rows) {
    CallLog log;
    TroubledFileSystem files(log);
    files.files["a.zip"] = FakeFile{header("PK\x03\x04\x14")};
    files.files["b.zip"] = FakeFile{header("PK\x03\x04\x14")};
    files.listings["tree"] = {DirectoryEntry{"a.zip", EntryKind::Regular}};
    files.openOutOfMemory = row.openOutOfMemory;
    files.listingOutOfMemory = row.listingOutOfMemory;
    files.listingRaises = row.listingRaises;
    FakeScanConsole console;
    console.outputOutOfMemory = row.outputOutOfMemory;
    const MakeFileSystem makeFiles = [&]() -> std::unique_ptr<FileSystem> {
      if (row.threadOutOfMemory) throw std::bad_alloc();
      return std::make_unique<ForwardingFileSystem>(files);
    };
    std::vector<const char*> argv = {"vorka-scan"};
    for (const std::string& argument : row.arguments)
      argv.push_back(argument.c_str());
    // Nothing is thrown out of the run, whatever ran short.
    ForwardingFileSystem runFiles(files);
    const int status = runScanGuarded(static_cast<int>(argv.size()), argv.data(), "", runFiles,
                                      makeFiles, 1, console);
    EXPECT_EQ(status, row.status) << row.name;
    EXPECT_EQ(console.output, row.output) << row.name;
    EXPECT_EQ(console.errors, row.errors) << row.name;
    EXPECT_EQ(files.openCount(), 0u) << row.name;
  }
}

TEST(ScanRun, ThreadsStartAsTheNamesNeedThem) {
  // A thread is started for the first name, and another only while names
  // wait that no thread has taken: one name, one thread, whatever -j says;
  // many names, never more than -j.
  const struct {
    int names;
    std::size_t fewest;
    std::size_t most;
  } rows[] = {{1, 1, 1}, {5000, 1, 8}};
  for (const auto& row : rows) {
    CallLog log;
    FakeFileSystem files(log);
    std::string list;
    for (int i = 0; i < row.names; ++i)
      list += "f" + std::to_string(i) + "\n";
    files.files["list"] = FakeFile{list};
    std::atomic<std::size_t> made{0};
    const MakeFileSystem makeFiles = [&] {
      ++made;
      return std::make_unique<ForwardingFileSystem>(files);
    };
    ForwardingFileSystem runFiles(files);
    FakeScanConsole console;
    const char* const argv[] = {"vorka-scan", "-j", "8", "-f", "list"};
    EXPECT_EQ(runScan(parseScanOptions(5, argv), runFiles, makeFiles, 1, console), 1);
    EXPECT_EQ(std::count(console.output.begin(), console.output.end(), '\n'), row.names);
    EXPECT_GE(made.load(), row.fewest) << row.names;
    EXPECT_LE(made.load(), row.most) << row.names;
  }
}

TEST(ScanRun, ThePoolGrowsWhileItsWorkersWaitForTheirStorage) {
  // Each thread examines through a fake of its own, so that no lock of a
  // shared one makes a worker wait. Slow storage: every open of a name
  // blocks its thread for a millisecond, hundreds of times its CPU time.
  // Without -j the pool, started with 2 workers, grows; with -j, or with
  // opens that answer at once, it keeps to 2. It never grows past 256
  // workers, nor past half of the descriptors the limit leaves (less 64
  // reckoned open, and 4 for the run's own thread and the walk): under a
  // soft limit of 88, 10 workers.
  struct SlowOpens final : ForwardingFileSystem {
    using ForwardingFileSystem::ForwardingFileSystem;
    OpenAnswer openForReading(const char* path) override {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      return ForwardingFileSystem::openForReading(path);
    }
  };
  const struct {
    const char* what;
    bool slow;
    std::vector<const char*> options;
    int names;
    rlim_t descriptorLimit;  // 0: the limit as it is
    std::size_t fewest, most;
  } rows[] = {
      {"slow storage, no -j", true, {}, 600, 0, 4, 256},
      {"slow storage, -j 2", true, {"-j", "2"}, 600, 0, 1, 2},
      {"opens at once, no -j", false, {}, 600, 0, 1, 2},
      {"slow storage, enough names to pass 256", true, {}, 6000, 0, 33, 256},
      {"slow storage, a soft limit of 88 descriptors", true, {}, 600, 88, 4, 10},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    std::string list, expected;
    std::map<std::string, FakeFile> made;
    for (int i = 0; i < row.names; ++i) {
      const std::string name = "f" + std::to_string(i);
      list += name + "\n";
      made[name] = FakeFile(header("\x60\xEA"));
      expected += "11\tarj\t" + name + "\n";
    }
    made["list"] = FakeFile(list);
    std::mutex lock;
    std::vector<std::unique_ptr<CallLog>> logs;
    std::vector<std::unique_ptr<FakeFileSystem>> fakes;
    const auto fake = [&]() -> FakeFileSystem& {
      const std::lock_guard<std::mutex> hold(lock);
      logs.push_back(std::make_unique<CallLog>());
      fakes.push_back(std::make_unique<FakeFileSystem>(*logs.back()));
      fakes.back()->files = made;
      return *fakes.back();
    };
    std::atomic<std::size_t> workers{0};
    const MakeFileSystem makeFiles = [&]() -> std::unique_ptr<FileSystem> {
      ++workers;
      FakeFileSystem& own = fake();
      if (row.slow) return std::make_unique<SlowOpens>(own);
      return std::make_unique<ForwardingFileSystem>(own);
    };
    FakeFileSystem& runFiles = fake();
    FakeScanConsole console;
    std::vector<const char*> argv = {"vorka-scan"};
    argv.insert(argv.end(), row.options.begin(), row.options.end());
    argv.insert(argv.end(), {"-f", "list"});
    // The fakes open no descriptor: the limit only bounds the pool.
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    const rlimit before = limit;
    if (row.descriptorLimit != 0) {
      limit.rlim_cur = row.descriptorLimit;
      ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
    }
    const int status = runScan(parseScanOptions(static_cast<int>(argv.size()), argv.data()),
                               runFiles, makeFiles, 2, console);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &before), 0);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(console.output, expected);
    EXPECT_GE(workers.load(), row.fewest);
    EXPECT_LE(workers.load(), row.most);
  }
}

TEST(ScanRun, JobsKeepTheOrder) {
  // More names than the window of names in flight, so that each of its
  // slots is used again.
  const int kNames = static_cast<int>(2 * OrderedWindow::kSize + 1000);
  std::string list;
  std::string expected;
  for (int i = 0; i < kNames; ++i) {
    const std::string name = "f" + std::to_string(i);
    list += name + "\n";
    if (i % 3 == 0) {
      expected += "99\tmissing\t" + name + "\n";
    } else {
      expected += (i % 3 == 1 ? "11\tarj\t" : "0\tzip2\t") + name + "\n";
    }
  }
  for (const int jobs : {1, 2, 7}) {
    ScanFixture scan;
    for (int i = 0; i < kNames; ++i) {
      if (i % 3 == 0) continue;
      scan.files.files["f" + std::to_string(i)] =
          FakeFile{header(i % 3 == 1 ? "\x60\xEA" : "PK\x03\x04\x14")};
    }
    scan.files.files["list"] = FakeFile{list};
    EXPECT_EQ(scan.run({"-j", std::to_string(jobs), "-f", "list"}), 1) << jobs;
    EXPECT_EQ(scan.console.output, expected) << jobs;
    EXPECT_EQ(scan.files.openCount(), 0u) << jobs;
  }
}

// A tree whose directory a becomes a symbolic link (to a tree elsewhere
// that holds files of the same names) once its parent, or a itself, has
// been listed.
class TreeWithASwap final : public FakeFileSystem {
 public:
  TreeWithASwap(CallLog& log, std::string listedFirst)
      : FakeFileSystem(log), listedFirst_(std::move(listedFirst)) {
    listings["t"] = {DirectoryEntry{"a", EntryKind::Directory},
                     DirectoryEntry{"z.arj", EntryKind::Regular}};
    listings["t/a"] = {DirectoryEntry{"b", EntryKind::Directory},
                       DirectoryEntry{"f.arj", EntryKind::Regular}};
    listings["t/a/b"] = {DirectoryEntry{"g.arj", EntryKind::Regular}};
    for (const char* path : {"t/z.arj", "t/a/f.arj", "t/a/b/g.arj"}) {
      files[path] = FakeFile{header("\x60\xEA")};
    }
  }
  int listDirectoryBeneath(int directory, const char* relative, DirectoryListing& into,
                           bool withDevice) override {
    const int error = FakeFileSystem::listDirectoryBeneath(directory, relative, into, withDevice);
    if (relative == listedFirst_) {
      // Renamed away and replaced by a link: its paths now lead outside,
      // where a path open (which follows a link on the way) would find
      // files of the same names.
      linkedDirectories.insert("t/a");
    }
    return error;
  }

 private:
  std::string listedFirst_;
};

TEST(ScanRun, AWalkNeverLeavesItsTree) {
  // Each row: the listing after which t/a becomes a link. Nothing beneath
  // it is listed or opened after that; only what was found and examined
  // before the swap, and t/z.arj, have records.
  struct Row {
    const char* what;
    const char* listedFirst;
  };
  const Row rows[] = {{"after the tree's own listing", ""}, {"after a's listing", "a"}};
  for (const Row& row : rows) {
    for (const char* jobs : {"1", "3"}) {
      SCOPED_TRACE(std::string(row.what) + ", -j " + jobs);
      CallLog log;
      TreeWithASwap files(log, row.listedFirst);
      const MakeFileSystem makeFiles = [&] {
        return std::make_unique<ForwardingFileSystem>(files);
      };
      ForwardingFileSystem runFiles(files);
      FakeScanConsole console;
      const char* const argv[] = {"vorka-scan", "-j", jobs, "-r", "t"};
      runScan(parseScanOptions(5, argv), runFiles, makeFiles, 1, console);
      EXPECT_EQ(console.output, "11\tarj\tt/z.arj\n") << "a record of a file beneath the link";
      EXPECT_EQ(files.openCount(), 0u);
    }
  }
}

// The walk entries examined so far (opened and closed), by their path
// beneath the walk's directory, for a listing to wait for.
class Examinations {
 public:
  void examined(const std::string& relative) {
    {
      const std::lock_guard<std::mutex> hold(lock_);
      examined_.insert(relative);
    }
    came_.notify_all();
  }
  // Waits until relative has been examined: at once, or never (ten
  // seconds at the most; after a wait in vain, no more waits, so that a
  // walk that passes over what it should enter ends soon).
  void await(const std::string& relative) {
    std::unique_lock<std::mutex> hold(lock_);
    if (givenUp_) return;
    givenUp_ = !came_.wait_for(hold, std::chrono::seconds(10),
                               [&] { return examined_.count(relative) != 0; });
  }

 private:
  std::mutex lock_;
  std::condition_variable came_;
  std::set<std::string> examined_;
  bool givenUp_ = false;
};

// Files of a run whose storage lists slowly: the walk's own listing of
// each directory dNN at its top waits until the last file of the one
// before, d(NN-1)/f.arj, has been examined, so that the workers, done with
// a directory's files, wait for the walk, and it has the directories it
// enters next listed ahead. (The listers never wait: listers waiting for
// files the walk has yet to reach could all be taken while the walk waits
// for a listing none makes.) The walk's thread is the one that lists its
// top. Tells each walk entry examined through it, and the threads that
// listed.
class ListingBehindTheWorkers final : public ForwardingFileSystem {
 public:
  ListingBehindTheWorkers(FileSystem& files, Examinations& examinations)
      : ForwardingFileSystem(files), examinations_(examinations) {}
  // A worker's, over files of its own.
  ListingBehindTheWorkers(std::unique_ptr<FileSystem> files, Examinations& examinations)
      : ForwardingFileSystem(*files), own_(std::move(files)), examinations_(examinations) {}

  int listDirectoryBeneath(int directory, const char* relative, DirectoryListing& into,
                           bool withDevice) override {
    const std::string path = relative;
    bool walks = false;
    {
      const std::lock_guard<std::mutex> hold(lock_);
      if (path.empty()) walker_ = std::this_thread::get_id();
      walks = walker_ == std::this_thread::get_id();
      listers_.insert(std::this_thread::get_id());
    }
    if (walks && path.size() == 3 && path[0] == 'd' && path != "d10") {
      examinations_.await("d" + std::to_string(std::stoi(path.substr(1)) - 1) + "/f.arj");
    }
    return system_.listDirectoryBeneath(directory, relative, into, withDevice);
  }
  OpenAnswer openEntryBeneath(int directory, const char* relative) override {
    const OpenAnswer answer = system_.openEntryBeneath(directory, relative);
    if (answer.handle >= 0) {
      const std::lock_guard<std::mutex> hold(lock_);
      opened_[answer.handle] = relative;
    }
    return answer;
  }
  void close(int handle) override {
    system_.close(handle);
    std::string relative;
    {
      const std::lock_guard<std::mutex> hold(lock_);
      const auto opened = opened_.find(handle);
      if (opened == opened_.end()) return;
      relative = opened->second;
      opened_.erase(opened);
    }
    examinations_.examined(relative);
  }
  std::size_t listers() {
    const std::lock_guard<std::mutex> hold(lock_);
    return listers_.size();
  }

 private:
  std::unique_ptr<FileSystem> own_;
  Examinations& examinations_;
  std::mutex lock_;
  std::map<int, std::string> opened_;
  std::thread::id walker_;
  std::set<std::thread::id> listers_;
};

TEST(ScanRun, TheWalkRulesHoldForTheListingsMadeAhead) {
  // 30 directories under tree, each holding
  //   deep/deeper/y.arj and deep/deeper/deepest/x.arj   (depth 4, and 5 below a directory at 4)
  //   f.arj
  //   mnt/m.arj and mnt/in/i.arj                         (another device)
  //   skip/s.arj and skip/sub/u.arj                      (excluded)
  // walked with --max-depth 4 --exclude skip --one-file-system. With
  // threads, the walk falls behind and has directories listed ahead: the
  // records are those of one thread; no directory the walk passes over is
  // ever listed, by the walk or ahead of it, but for each mnt, listed once
  // to learn its device and never taken.
  const auto entry = [](std::string name, EntryKind kind) {
    return DirectoryEntry{std::move(name), kind};
  };
  const auto plant = [&](FakeFileSystem& files) {
    std::string expected;
    for (int d = 10; d < 40; ++d) {
      const std::string dir = "tree/d" + std::to_string(d);
      files.listings["tree"].push_back(entry(dir.substr(5), EntryKind::Directory));
      files.listings[dir] = {entry("skip", EntryKind::Directory),
                             entry("f.arj", EntryKind::Regular), entry("mnt", EntryKind::Directory),
                             entry("deep", EntryKind::Directory)};
      files.listings[dir + "/deep"] = {entry("deeper", EntryKind::Directory)};
      files.listings[dir + "/deep/deeper"] = {entry("y.arj", EntryKind::Regular),
                                              entry("deepest", EntryKind::Directory)};
      files.listings[dir + "/deep/deeper/deepest"] = {entry("x.arj", EntryKind::Regular)};
      files.listings[dir + "/mnt"] = {entry("m.arj", EntryKind::Regular),
                                      entry("in", EntryKind::Directory)};
      files.listings[dir + "/mnt/in"] = {entry("i.arj", EntryKind::Regular)};
      files.listings[dir + "/skip"] = {entry("s.arj", EntryKind::Regular),
                                       entry("sub", EntryKind::Directory)};
      files.listings[dir + "/skip/sub"] = {entry("u.arj", EntryKind::Regular)};
      files.devices[dir + "/mnt"] = 2;
      for (const char* file : {"/deep/deeper/y.arj", "/deep/deeper/deepest/x.arj", "/f.arj",
                               "/mnt/m.arj", "/mnt/in/i.arj", "/skip/s.arj", "/skip/sub/u.arj"}) {
        files.files[dir + file] = FakeFile{header("\x60\xEA")};
      }
      expected += "11\tarj\t" + dir + "/deep/deeper/y.arj\n11\tarj\t" + dir + "/f.arj\n";
    }
    files.devices["tree"] = 1;
    return expected;
  };
  for (const char* jobs : {"1", "8"}) {
    SCOPED_TRACE(std::string("-j ") + jobs);
    CallLog log;
    FakeFileSystem fake(log);
    const std::string expected = plant(fake);
    Examinations examinations;
    ListingBehindTheWorkers runFiles(fake, examinations);
    const MakeFileSystem makeFiles = [&] {
      return std::make_unique<ListingBehindTheWorkers>(std::make_unique<ForwardingFileSystem>(fake),
                                                       examinations);
    };
    FakeScanConsole console;
    const char* const argv[] = {"vorka-scan",    "-j",        jobs,   "-r",
                                "--max-depth=4", "--exclude", "skip", "--one-file-system",
                                "tree"};
    EXPECT_EQ(runScan(parseScanOptions(9, argv), runFiles, makeFiles, 1, console), 0);
    EXPECT_EQ(console.output, expected);
    long mountsListed = 0;
    for (const std::string& call : log) {
      if (!call.starts_with("list ")) continue;
      EXPECT_EQ(call.find("/skip"), std::string::npos) << call;
      EXPECT_EQ(call.find("/deepest"), std::string::npos) << call;
      EXPECT_EQ(call.find("/mnt/"), std::string::npos) << call;
      mountsListed += call.ends_with("/mnt");
    }
    EXPECT_EQ(mountsListed, 30);
    // One thread lists one directory at a time; with the walk aside, its
    // listers list ahead of it.
    EXPECT_EQ(runFiles.listers() >= 2, std::string(jobs) == "8") << runFiles.listers();
    EXPECT_EQ(fake.openCount(), 0u);
  }
}

}  // namespace
}  // namespace vorka
