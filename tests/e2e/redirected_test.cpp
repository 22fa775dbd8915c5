// The real binary with its output redirected: the bytes it writes and the
// status it ends with.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "e2e/process.h"
#include "support/expected_text.h"

namespace vorka::e2e {
namespace {

using testing::expectedPreamble;
using testing::expectedReport;
using testing::header;
using testing::kExpectedUsagePanel;

// The directory becomes the child's working directory, so plain names in arguments are looked up
// there and not where the test itself was started. The other options keep their defaults, so the
// output comes back through a pipe.
RunResult runIn(const TemporaryDirectory& directory, std::vector<std::string> arguments) {
  RunOptions options;
  options.arguments = std::move(arguments);
  options.directory = directory.path();
  return runRedirected(options);
}

TEST(Redirected, UsagePanelIs237Bytes) {
  TemporaryDirectory directory;
  // No argument, one of two spaces, and two of one space each must all give the panel: a command
  // line of blanks counts as an empty one. The trace prints the number of arguments (0, 1 or 2),
  // since the blanks themselves would not tell the rows apart.
  for (const auto& arguments : {std::vector<std::string>{}, {"  "}, {" ", " "}}) {
    SCOPED_TRACE(::testing::Message() << arguments.size() << " arguments");
    const RunResult run = runIn(directory, arguments);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, kExpectedUsagePanel);
    EXPECT_EQ(run.output.size(), 237u);
  }
}

// The PK rows place the limit in the fifth byte: 0x13 (19) gives status 1, while 0x14 (20) and
// 0x2D (45) give 0. The plain text follows the same path, its fifth byte 's' being 0x73. In both
// LZH rows the letters "lh" stand at offsets 3 and 4, which is why the five bytes "xxxlh" are
// already enough for status 10.
TEST(Redirected, VerdictTable) {
  const struct {
    const char* name;
    std::string bytes;
    int status;
    std::string output;
  } rows[] = {
      {"Z2", header("PK\x03\x04\x14"), 0, "PkZip 2.00 Or higher .ZIP'ed DEMO.BIN\r\n"},
      {"Z2 at version 45", header("PK\x03\x04\x2D"), 0,
       "PkZip 2.00 Or higher .ZIP'ed DEMO.BIN\r\n"},
      {"Z1 at version 19", header("PK\x03\x04\x13"), 1, "PkZip 1.10 Or lower .ZIP'ed DEMO.BIN\r\n"},
      {"a text starting with P", "Please read me\n", 0,
       "PkZip 2.00 Or higher .ZIP'ed DEMO.BIN\r\n"},
      {"LZH", header(std::string("\x20\x00-lh5-", 7)), 10,
       expectedPreamble("DEMO.BIN") + "LHArc (.LZH)\r\n"},
      {"ARJ", header("\x60\xEA"), 11, expectedPreamble("DEMO.BIN") + "ARJ 2.xx (.ARJ)\r\n"},
      {"PKA",
       header("\x1A\x08"
              "ABCDEFGHIJ$$$\x83"),
       12, expectedPreamble("DEMO.BIN") + "PkWare's .ARC\r\n"},
      {"A6", header("\x1A\x08"), 13,
       expectedPreamble("DEMO.BIN") + "ARC Version 6.0 .ARC File\r\n"},
      {"UNK", header("GIF89a"), 98, expectedPreamble("DEMO.BIN") + "UnKnown!!\r\n"},
      {"empty file", "", 98, expectedPreamble("DEMO.BIN") + "UnKnown!!\r\n"},
      {"1 byte", "P", 1, "PkZip 1.10 Or lower .ZIP'ed DEMO.BIN\r\n"},
      {"4 bytes", "\x60\xEAxx", 11, expectedPreamble("DEMO.BIN") + "ARJ 2.xx (.ARJ)\r\n"},
      {"5 bytes", "xxxlh", 10, expectedPreamble("DEMO.BIN") + "LHArc (.LZH)\r\n"},
      {"44 bytes", std::string("\x1A\x08", 2) + std::string(42, 'x'), 13,
       expectedPreamble("DEMO.BIN") + "ARC Version 6.0 .ARC File\r\n"},
      {"45 bytes then more", header("PK\x03\x04\x14") + std::string(100000, 'Q'), 0,
       "PkZip 2.00 Or higher .ZIP'ed DEMO.BIN\r\n"},
  };
  for (const auto& row : rows) {
    // The directory lasts for one row, so each file can have the same name, demo.bin, which the
    // expected texts show as DEMO.BIN.
    TemporaryDirectory directory;
    directory.write("demo.bin", row.bytes);
    const RunResult run = runIn(directory, {"demo.bin"});
    // A failed EXPECT lets the loop go on, so one run reports every row that differs; the name
    // says which.
    EXPECT_EQ(run.status, row.status) << row.name;
    EXPECT_EQ(run.output, row.output) << row.name;
  }
}

TEST(Redirected, NamesAsTypedAndAsShown) {
  TemporaryDirectory directory;
  // One file serves several rows. Typed as two arguments with a backslash it is found, and the
  // trailing spaces only show in the output. With the wrong case in the last part it is a missing
  // file, and with the wrong case in the directory part it is error 76.
  directory.write("Sub/My Demo.zip", header("PK\x03\x04\x14"));
  // The words before the name take 29 columns of 80, which leaves 51. With ".zip" the first name
  // has 47 + 4 = 51 bytes and just fits; the second has 52 and moves to the next line.
  const std::string name47(47, 'n'), name48(48, 'n');
  directory.write(name47 + ".zip", header("PK\x03\x04\x14"));
  directory.write(name48 + ".zip", header("PK\x03\x04\x14"));
  directory.write(std::string(90, 'w'), header("PK\x03\x04\x14"));
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    std::string output;
  } rows[] = {
      {"arguments joined, backslash separates, trailing spaces echoed",
       {"  Sub\\My", "Demo.zip  "},
       "PkZip 2.00 Or higher .ZIP'ed SUB\\MY DEMO.ZIP  \r\n"},
      {"51 bytes stay on the line",
       {name47 + ".zip"},
       "PkZip 2.00 Or higher .ZIP'ed " + std::string(47, 'N') + ".ZIP\r\n"},
      {"52 bytes start the next line",
       {name48 + ".zip"},
       "PkZip 2.00 Or higher .ZIP'ed \r\n" + std::string(48, 'N') + ".ZIP\r\n"},
      {"a name wider than the line",
       {std::string(90, 'w')},
       "PkZip 2.00 Or higher .ZIP'ed \r\n" + std::string(90, 'W') + "\r\n\r\n"},
      {"the case is kept for the open", {"Sub/MY DEMO.ZIP"}, "Unable to find SUB/MY DEMO.ZIP\r\n"},
      {"a directory part in the wrong case does not exist",
       {"SUB/My Demo.zip"},
       expectedReport(76)},
  };
  for (const auto& row : rows) {
    const RunResult run = runIn(directory, row.arguments);
    EXPECT_EQ(run.output, row.output) << row.name;
  }
}

TEST(Redirected, MissingFileCreatesNothing) {
  TemporaryDirectory directory;
  // With one file already there, the two listings would differ if the run removed something as
  // well as if it created something.
  directory.write("present", "x");
  const auto before = directory.list();
  const RunResult run = runIn(directory, {"demo.zip  "});
  EXPECT_EQ(run.status, 99);
  EXPECT_EQ(run.output, "Unable to find DEMO.ZIP  \r\n");
  EXPECT_EQ(directory.list(), before);
}

TEST(Redirected, DanglingLinkIsAMissingFile) {
  TemporaryDirectory directory;
  // The link's own name exists, but its target does not, so an open that follows the link fails as
  // for a missing file.
  ASSERT_EQ(symlink("nowhere", (directory.path() + "/link").c_str()), 0);
  const RunResult run = runIn(directory, {"link"});
  EXPECT_EQ(run.status, 99);
  EXPECT_EQ(run.output, "Unable to find LINK\r\n");
}

TEST(Redirected, ReadOnlyFileIsExamined) {
  TemporaryDirectory directory;
  const std::string path = directory.write("ro.arj", header("\x60\xEA"));
  // An ordinary user cannot open such a file for writing, so status 11 needs a program that is
  // content with reading.
  chmod(path.c_str(), 0444);
  EXPECT_EQ(runIn(directory, {"ro.arj"}).status, 11);
}

// A directory of nested parts making an absolute path of exactly length
// bytes to a file that does not exist.
std::string absolutePathOfLength(const TemporaryDirectory& directory, std::size_t length) {
  // Each turn adds 201 bytes and leaves room for a slash and at least one byte more. From a
  // 22-byte directory to 4095, twenty turns give 4042, then come the slash and 52 times 'f'. The
  // last part has at most 201 bytes, below the usual limit of 255 for one name. The length must
  // exceed the directory's path by two or more, or the final subtraction leaves no name or wraps
  // around.
  std::string path = directory.path();
  while (path.size() + 1 + 200 + 1 < length) {
    path += '/';
    path.append(200, 'd');
  }
  // Only the directories are made. Were they missing too, the run would end with error 76 for the
  // directory part and not with status 99 for the file.
  std::filesystem::create_directories(path);
  path += '/';
  path.append(length - path.size(), 'f');
  return path;
}

TEST(Redirected, ErrorReports) {
  TemporaryDirectory directory;
  directory.write("file.txt", "text");
  std::filesystem::create_directory(directory.path() + "/adir");
  // Linux allows a path 4096 bytes including the terminating zero, so 4095 is the longest that can
  // be opened and 4096 is one too many.
  const std::string at4095 = absolutePathOfLength(directory, 4095);
  const std::string at4096 = absolutePathOfLength(directory, 4096);
  ASSERT_EQ(at4095.size(), 4095u);
  ASSERT_EQ(at4096.size(), 4096u);
  const struct {
    const char* name;
    std::string argument;
    int status;
    std::string output;
  } rows[] = {
      {"missing directory part", "nodir/demo.zip", 255, expectedReport(76)},
      {"a directory", "adir", 255, expectedReport(75)},
      {"the current directory", ".", 255, expectedReport(75)},
      {"a file used as a directory", "file.txt/x", 255, expectedReport(76)},
      {"a tab", "\t", 255, expectedReport(64)},
      {"a wildcard", "DEMO*.ZIP", 255, expectedReport(64)},
      {"a second dot", "demo.tar.gz", 255, expectedReport(64)},
      {"dot dot at the top", "/../etc/passwd", 255, expectedReport(64)},
      {"a printer", "LPT1:", 255, expectedReport(54)},
      {"the keyboard", "KYBD:X", 255, expectedReport(54)},
      {"a pipe", "PIPE:", 255, expectedReport(68)},
      {"bad serial settings", "COM1:9600,Q", 255, expectedReport(64)},
      {"a path of 4095 bytes is checked and opened", at4095, 99,
       "Unable to find \r\n" + std::string(at4095.size(), ' ') + "\r\n"},
      {"a path of 4096 bytes", at4096, 255, expectedReport(64)},
  };
  for (const auto& row : rows) {
    const RunResult run = runIn(directory, {row.argument});
    EXPECT_EQ(run.status, row.status) << row.name;
    // This path holds the random name of the temporary directory, so the row's spaces only stand
    // in for it and are not compared. Checked are the first 17 bytes (15 of text and the line end)
    // and the total: 17 + 4095 + 2 = 4114.
    if (row.status == 99) {
      EXPECT_EQ(run.output.substr(0, 17), "Unable to find \r\n") << row.name;
      EXPECT_EQ(run.output.size(), 17 + row.argument.size() + 2) << row.name;
    } else {
      EXPECT_EQ(run.output, row.output) << row.name;
    }
  }
}

TEST(Redirected, SocketFileIsUnavailable) {
  TemporaryDirectory directory;
  const int handle = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = directory.path() + "/sock";
  // The copy adds no terminator; the path ends in a zero because the structure starts zeroed and
  // its last byte is left alone.
  path.copy(address.sun_path, sizeof address.sun_path - 1);
  // Binding is what creates the socket file. Nothing listens on it, and closing the handle does
  // not remove it: that is left to the temporary directory.
  ASSERT_EQ(bind(handle, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const RunResult run = runIn(directory, {"sock"});
  close(handle);
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(run.output, expectedReport(68));
}

TEST(Redirected, UnreadableFileIsAnAccessError) {
  TemporaryDirectory directory;
  const std::string path = directory.write("secret.zip", header("PK\x03\x04\x14"));
  chmod(path.c_str(), 0);
  RunOptions options;
  options.arguments = {"secret.zip"};
  options.directory = directory.path();
  // Declared outside the branch because options.binary only points into this string, which must
  // live until the run is over.
  std::string copy;
  if (geteuid() == 0) {
    // Root reads everything: run as an unprivileged user instead, from a
    // copy of the binary that user may run wherever the build tree is.
    copy = directory.path() + "/vorka";
    std::filesystem::copy_file(vorkaBinary(), copy);
    chmod(copy.c_str(), 0755);
    options.binary = copy.c_str();
    // The file belongs to root and has no permission bits, so user 65534 is refused. That user can
    // still reach the copied binary, because TemporaryDirectory opens its directory to others with
    // mode 0755.
    options.commandPrefix = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
  }
  const RunResult run = runRedirected(options);
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(run.output, expectedReport(75));
}

TEST(Redirected, FifoDeliveringTheHeaderInPieces) {
  TemporaryDirectory directory;
  const std::string path = directory.path() + "/fifo";
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  // Opening a FIFO blocks until the other end is opened too, so the writer needs a thread of its
  // own while runIn starts the reader and waits for it.
  std::thread writer([&] {
    const int handle = open(path.c_str(), O_WRONLY);
    const std::string bytes = header("\x60\xEA");
    // Pieces of 10 bytes with a pause after each make it likely that a read returns less than the
    // whole header. The last piece is what remains: 45 bytes would go as four tens and a five.
    for (std::size_t at = 0; at < bytes.size(); at += 10) {
      const std::size_t size = std::min<std::size_t>(10, bytes.size() - at);
      if (write(handle, bytes.data() + at, size) < 0) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    close(handle);
  });
  const RunResult run = runIn(directory, {"fifo"});
  // The thread uses path by reference and must be joined before its object is destroyed.
  writer.join();
  EXPECT_EQ(run.status, 11);
  EXPECT_EQ(run.output, expectedPreamble("FIFO") + "ARJ 2.xx (.ARJ)\r\n");
}

}  // namespace
}  // namespace vorka::e2e
