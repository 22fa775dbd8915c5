// vorka-scan against the real vorka binary: over real archives, crafted
// headers and odd names, every record says what `vorka NAME` exits with
// and, for status 255, the error number its report prints.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/process.h"
#include "escape_decoding.h"
#include "scan_process.h"
#include "support/expected_text.h"

namespace vorka::e2e {
namespace {

using testing::header;

struct Record {
  int status = -1;
  std::string format;
  std::string name;
};

// Splits NUL-ended records into their fields.
std::vector<Record> nullRecords(const std::string& output) {
  std::vector<Record> records;
  std::size_t at = 0;
  while (at < output.size()) {
    const std::size_t end = output.find('\0', at);
    const std::string record = output.substr(at, end - at);
    const std::size_t tab1 = record.find('\t');
    const std::size_t tab2 = record.find('\t', tab1 + 1);
    records.push_back({std::stoi(record.substr(0, tab1)), record.substr(tab1 + 1, tab2 - tab1 - 1),
                       record.substr(tab2 + 1)});
    at = end == std::string::npos ? output.size() : end + 1;
  }
  return records;
}

// What vorka says of name, run with that one argument from directory: its
// exit status and, for 255, the error number its report prints.
std::pair<int, int> vorkaSays(const std::string& directory, const std::string& name) {
  RunOptions options;
  options.arguments = {name};
  options.directory = directory;
  const RunResult run = runRedirected(options);
  int number = 0;
  if (run.status == 255) {
    const std::size_t mark = run.output.find("Error #");
    EXPECT_NE(mark, std::string::npos) << name << ": " << run.output;
    if (mark != std::string::npos) number = std::stoi(run.output.substr(mark + 7));
    EXPECT_EQ(run.output, testing::expectedReport(number)) << name;
  }
  return {run.status, number};
}

std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// A tree of real archives, crafted headers and odd names, and the names to
// ask about (the tree's own and more).
struct OddTree {
  TemporaryDirectory directory;
  std::vector<std::string> names;

  OddTree() {
    const std::string& root = directory.path();
    for (const char* fixture : {"stored.zip", "deflated.zip", "piped.zip", "words.arj",
                                "words.arc", "short.arc", "words.lzh"}) {
      directory.write(std::string("real/") + fixture,
                      fileBytes(std::string(VORKA_FIXTURES) + "/" + fixture));
    }
    directory.write("made/pka.arc", header("\x1A\x08xxxxxxxxxx$$$\x83"));
    directory.write("made/a6.arc", header("\x1A\x08"));
    directory.write("made/z19.zip", header("PK\x03\x04\x13"));
    directory.write("made/lh.lzh", header("\x24\x1A-lh5-"));
    directory.write("made/arj1.arj", header("x\x60\xEA"));
    directory.write("made/empty", "");
    directory.write("made/p", "P");
    directory.write("odd/trail.zip ", header("PK\x03\x04\x14"));
    directory.write("odd/lead.zip", header("\x60\xEA"));
    directory.write("odd/bad\xff.zip", header("PK\x03\x04\x0A"));
    directory.write("odd/caf\xc3\xa9.lzh", header("\x24\x1A-lh5-"));
    directory.write("odd/cr\r.zip", header("PK\x03\x04\x14"));
    directory.write("odd/Mixed.Zip", header("PK\x03\x04\x14"));
    directory.write("odd/x.tar.gz", header("PK\x03\x04\x14"));
    directory.write("odd/.hidden", header("PK\x03\x04\x14"));
    std::filesystem::create_directories(root + "/odd/dir/sub");
    directory.write("odd/dir/sub/deep.arj", header("\x60\xEA"));
    symlink("lead.zip", (root + "/odd/link.zip").c_str());
    symlink("nothing", (root + "/odd/dangling.zip").c_str());
    symlink("dir", (root + "/odd/dirlink").c_str());
    mkfifo((root + "/odd/fifo").c_str(), 0644);
    std::filesystem::create_directories(root + "/odd/locked");
    chmod((root + "/odd/locked").c_str(), 0);

    names = {
        "real/stored.zip", "real/deflated.zip", "real/piped.zip", "real/words.arj",
        "real/words.arc", "real/short.arc", "real/words.lzh", "real\\words.lzh",
        "made/pka.arc", "made/a6.arc", "made/z19.zip", "made/lh.lzh", "made/arj1.arj",
        "made/empty", "made/p", root + "/made/p",
        "odd/trail.zip ", "odd/trail.zip", "  odd/lead.zip", "odd/lead.zip   ", "odd/bad\xff.zip",
        "odd/caf\xc3\xa9.lzh", "odd/cr\r.zip", "odd/mixed.zip", "odd/Mixed.Zip", "odd/x.tar.gz",
        "odd/.hidden", "odd/dir", "odd/dir/", "odd/dir/sub/deep.arj", "odd/link.zip",
        "odd/dangling.zip", "odd/dirlink", "odd/locked", "odd/locked/x.zip",
        "gone.zip", "nodir/x.zip", "made/p/x", "..", ".", "/", "/dev/null",
        "KYBD:", "scrn:", "CONS:", "LPT1:", "LPT3:x", "PIPE:", "COM1:", "COM2:9600,N,8,1",
        "COM1:bogus", "a+b", "a;b", "a=b", "a[b]", "a|b", "a\"b", "a<b", "wild*", "wild?.zip",
        "tab\there", "esc\x1b[2J", std::string(5000, 'n'),
    };
  }
  ~OddTree() { chmod((directory.path() + "/odd/locked").c_str(), 0755); }
};

// The same run with -j 1 and with -j 3: the records are those of the run
// by default, byte for byte, whatever the number of threads.
void expectTheSameWithAnyThreads(ScanOptionsForRun options, const ScanResult& byDefault) {
  for (const char* jobs : {"1", "3"}) {
    SCOPED_TRACE(std::string("-j ") + jobs);
    ScanOptionsForRun withJobs = options;
    withJobs.arguments.insert(withJobs.arguments.begin(), {"-j", jobs});
    const ScanResult run = runScanBinary(withJobs);
    EXPECT_EQ(run.status, byDefault.status);
    EXPECT_TRUE(run.output == byDefault.output);
  }
}

TEST(Differential, EveryNameAsVorkaSaysIt) {
  OddTree tree;
  ScanOptionsForRun options;
  options.arguments = {"-0", "--"};
  options.arguments.insert(options.arguments.end(), tree.names.begin(), tree.names.end());
  options.directory = tree.directory.path();
  const ScanResult scan = runScanBinary(options);
  EXPECT_EQ(scan.status, 1);
  EXPECT_EQ(scan.errors, "");
  const std::vector<Record> records = nullRecords(scan.output);
  ASSERT_EQ(records.size(), tree.names.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    const Record& record = records[i];
    SCOPED_TRACE(::testing::Message() << "name " << i << ": " << tree.names[i].substr(0, 60));
    EXPECT_EQ(record.name, tree.names[i]);
    const auto [status, number] = vorkaSays(tree.directory.path(), tree.names[i]);
    EXPECT_EQ(record.status, status);
    if (status == 255) {
      EXPECT_EQ(record.format, "error-" + std::to_string(number));
    } else {
      EXPECT_EQ(record.format.rfind("error-", 0), std::string::npos) << record.format;
    }
  }
  expectTheSameWithAnyThreads(options, scan);
}

TEST(Differential, EveryFileOfTheWalkAsVorkaSaysIt) {
  OddTree tree;
  ScanOptionsForRun options;
  options.arguments = {"-0", "-r", "real", "made", "odd", "odd/dirlink", "odd/dirlink/"};
  options.directory = tree.directory.path();
  const ScanResult scan = runScanBinary(options);
  EXPECT_EQ(scan.errors, "");
  const std::vector<Record> records = nullRecords(scan.output);
  std::vector<std::string> names;
  for (const Record& record : records) {
    names.push_back(record.name);
    SCOPED_TRACE(record.name);
    const auto [status, number] = vorkaSays(tree.directory.path(), record.name);
    EXPECT_EQ(record.status, status);
    if (status == 255) {
      EXPECT_EQ(record.format, "error-" + std::to_string(number));
    }
  }
  // Regular files only, in byte order within each directory; no link
  // followed inside the walk; a link named on the command line examined as
  // a name unless it ends in a slash; a directory that cannot be listed is
  // a record of its own.
  std::vector<std::string> expected = {
      "real/deflated.zip", "real/piped.zip", "real/short.arc", "real/stored.zip",
      "real/words.arc", "real/words.arj", "real/words.lzh",
      "made/a6.arc", "made/arj1.arj", "made/empty", "made/lh.lzh", "made/p", "made/pka.arc",
      "made/z19.zip",
      "odd/.hidden", "odd/Mixed.Zip", "odd/bad\xff.zip", "odd/caf\xc3\xa9.lzh", "odd/cr\r.zip",
      "odd/dir/sub/deep.arj", "odd/lead.zip", "odd/trail.zip ", "odd/x.tar.gz",
      "odd/dirlink", "odd/dirlink/sub/deep.arj"};
  if (geteuid() != 0) {
    expected.insert(expected.begin() + 21, "odd/locked");
  }
  EXPECT_EQ(names, expected);
  expectTheSameWithAnyThreads(options, scan);
}

}  // namespace
}  // namespace vorka::e2e
