// vorka-scan against the real vorka binary: over real archives, crafted
// headers and odd names, every record says what `vorka NAME` exits with
// and, for status 255, the error number its report prints.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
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
    for (const char* fixture : {"stored.zip", "deflated.zip", "piped.zip", "words.arj", "words.arc",
                                "short.arc", "words.lzh"}) {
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
    EXPECT_EQ(symlink("lead.zip", (root + "/odd/link.zip").c_str()), 0);
    EXPECT_EQ(symlink("nothing", (root + "/odd/dangling.zip").c_str()), 0);
    EXPECT_EQ(symlink("dir", (root + "/odd/dirlink").c_str()), 0);
    mkfifo((root + "/odd/fifo").c_str(), 0644);
    std::filesystem::create_directories(root + "/odd/locked");
    chmod((root + "/odd/locked").c_str(), 0);

    names = {
        "real/stored.zip",
        "real/deflated.zip",
        "real/piped.zip",
        "real/words.arj",
        "real/words.arc",
        "real/short.arc",
        "real/words.lzh",
        "real\\words.lzh",
        "made/pka.arc",
        "made/a6.arc",
        "made/z19.zip",
        "made/lh.lzh",
        "made/arj1.arj",
        "made/empty",
        "made/p",
        root + "/made/p",
        "odd/trail.zip ",
        "odd/trail.zip",
        "  odd/lead.zip",
        "odd/lead.zip   ",
        "odd/bad\xff.zip",
        "odd/caf\xc3\xa9.lzh",
        "odd/cr\r.zip",
        "odd/mixed.zip",
        "odd/Mixed.Zip",
        "odd/x.tar.gz",
        "odd/.hidden",
        "odd/dir",
        "odd/dir/",
        "odd/dir/sub/deep.arj",
        "odd/link.zip",
        "odd/dangling.zip",
        "odd/dirlink",
        "odd/locked",
        "odd/locked/x.zip",
        "gone.zip",
        "nodir/x.zip",
        "made/p/x",
        "..",
        ".",
        "/",
        "/dev/null",
        "KYBD:",
        "scrn:",
        "CONS:",
        "LPT1:",
        "LPT3:x",
        "PIPE:",
        "COM1:",
        "COM2:9600,N,8,1",
        "COM1:bogus",
        "a+b",
        "a;b",
        "a=b",
        "a[b]",
        "a|b",
        "a\"b",
        "a<b",
        "wild*",
        "wild?.zip",
        "tab\there",
        "esc\x1b[2J",
        std::string(5000, 'n'),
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

// The lines after the records of the tree's names: the directories among
// them, examined as files without -r; and those vorka's rules refuse,
// counted by rule.
const std::string kTreeDirectories =
    "vorka-scan: 7 names are directories (error-75); use -r to walk them\n";
const std::string kTreeNamesRefused =
    kTreeDirectories +
    "vorka-scan: 16 names refused by vorka's name rules (7 a character the rules refuse, "
    "3 a control character, 2 a wildcard in the last part, 1 a hidden file, 1 a part with two "
    "dots, 1 a path longer than 4095 bytes, 1 serial port settings the rules cannot read); "
    "--posix-names examines them\n";

TEST(Differential, EveryNameAsVorkaSaysIt) {
  OddTree tree;
  ScanOptionsForRun options;
  options.arguments = {"-0", "--"};
  options.arguments.insert(options.arguments.end(), tree.names.begin(), tree.names.end());
  options.directory = tree.directory.path();
  const ScanResult scan = runScanBinary(options);
  EXPECT_EQ(scan.status, 1);
  EXPECT_EQ(scan.errors, kTreeNamesRefused);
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
  EXPECT_EQ(scan.errors,
            "vorka-scan: 3 names refused by vorka's name rules (1 a control character, 1 a "
            "hidden file, 1 a part with two dots); --posix-names examines them\n");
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
  std::vector<std::string> expected = {"real/deflated.zip",
                                       "real/piped.zip",
                                       "real/short.arc",
                                       "real/stored.zip",
                                       "real/words.arc",
                                       "real/words.arj",
                                       "real/words.lzh",
                                       "made/a6.arc",
                                       "made/arj1.arj",
                                       "made/empty",
                                       "made/lh.lzh",
                                       "made/p",
                                       "made/pka.arc",
                                       "made/z19.zip",
                                       "odd/.hidden",
                                       "odd/Mixed.Zip",
                                       "odd/bad\xff.zip",
                                       "odd/caf\xc3\xa9.lzh",
                                       "odd/cr\r.zip",
                                       "odd/dir/sub/deep.arj",
                                       "odd/lead.zip",
                                       "odd/trail.zip ",
                                       "odd/x.tar.gz",
                                       "odd/dirlink",
                                       "odd/dirlink/sub/deep.arj"};
  if (geteuid() != 0) {
    expected.insert(expected.begin() + 21, "odd/locked");
  }
  EXPECT_EQ(names, expected);
  expectTheSameWithAnyThreads(options, scan);
}

// The records of vorka-scan run with arguments in directory, in the -0 form;
// expectedErrors is what the run writes to standard error.
std::vector<Record> scanRecords(std::vector<std::string> arguments, const std::string& directory,
                                int expectedStatus, const std::string& expectedErrors = "") {
  ScanOptionsForRun options;
  options.arguments = std::move(arguments);
  options.directory = directory;
  const ScanResult scan = runScanBinary(options);
  EXPECT_EQ(scan.status, expectedStatus);
  EXPECT_EQ(scan.errors, expectedErrors);
  return nullRecords(scan.output);
}

TEST(Differential, PosixNamesDifferOnlyWhereVorkasRulesReadTheName) {
  // The names that vorka's rules refuse, take for a device or rewrite
  // (spaces at the ends trimmed, a backslash as a slash, when the file of
  // the exact name is not there), with what they give as POSIX paths.
  // Every other name gives exactly the default's record, which the test
  // above holds to vorka's answer.
  const std::map<std::string, std::string> readDifferently = {
      {"real\\words.lzh", "99 missing"},
      {"  odd/lead.zip", "255 error-76"},
      {"odd/lead.zip   ", "99 missing"},
      {"odd/cr\r.zip", "0 zip2"},
      {"odd/x.tar.gz", "0 zip2"},
      {"odd/.hidden", "0 zip2"},
      {"KYBD:", "99 missing"},
      {"scrn:", "99 missing"},
      {"CONS:", "99 missing"},
      {"LPT1:", "99 missing"},
      {"LPT3:x", "99 missing"},
      {"PIPE:", "99 missing"},
      {"COM1:", "99 missing"},
      {"COM2:9600,N,8,1", "99 missing"},
      {"COM1:bogus", "99 missing"},
      {"a+b", "99 missing"},
      {"a;b", "99 missing"},
      {"a=b", "99 missing"},
      {"a[b]", "99 missing"},
      {"a|b", "99 missing"},
      {"a\"b", "99 missing"},
      {"a<b", "99 missing"},
      {"wild*", "99 missing"},
      {"wild?.zip", "99 missing"},
      {"tab\there", "99 missing"},
      {"esc\x1b[2J", "99 missing"},
  };
  OddTree tree;
  std::vector<std::string> arguments = {"-0", "--"};
  arguments.insert(arguments.end(), tree.names.begin(), tree.names.end());
  const std::vector<Record> byRules =
      scanRecords(arguments, tree.directory.path(), 1, kTreeNamesRefused);
  arguments.insert(arguments.begin(), "--posix-names");
  const std::vector<Record> asPaths =
      scanRecords(arguments, tree.directory.path(), 1, kTreeDirectories);
  ASSERT_EQ(byRules.size(), tree.names.size());
  ASSERT_EQ(asPaths.size(), tree.names.size());
  std::size_t differing = 0;
  for (std::size_t i = 0; i < tree.names.size(); ++i) {
    SCOPED_TRACE(::testing::Message() << "name " << i << ": " << tree.names[i].substr(0, 60));
    const Record& record = asPaths[i];
    EXPECT_EQ(record.name, tree.names[i]);
    const auto expected = readDifferently.find(tree.names[i]);
    if (expected == readDifferently.end()) {
      EXPECT_EQ(record.status, byRules[i].status);
      EXPECT_EQ(record.format, byRules[i].format);
    } else {
      ++differing;
      EXPECT_EQ(std::to_string(record.status) + " " + record.format, expected->second);
    }
  }
  EXPECT_EQ(differing, readDifferently.size()) << "a name of the table is not in the tree";
  // Threads examine POSIX paths just the same.
  arguments.insert(arguments.begin(), {"-j", "4"});
  const std::vector<Record> inThreads =
      scanRecords(arguments, tree.directory.path(), 1, kTreeDirectories);
  ASSERT_EQ(inThreads.size(), asPaths.size());
  for (std::size_t i = 0; i < asPaths.size(); ++i) {
    EXPECT_EQ(inThreads[i].format, asPaths[i].format) << asPaths[i].name;
  }
}

TEST(Differential, PosixNamesGiveEveryFileItsVerdict) {
  // "Every ARJ under this tree": by vorka's rules the names with two dots
  // or a plus sign, those under a hidden directory and a device word are
  // refused; as POSIX paths each file gets the verdict of what it holds,
  // given as a name or found by the walk.
  TemporaryDirectory directory;
  const std::vector<std::string> plain = {"tree/a.arj", "tree/sub/b.arj"};
  const std::vector<std::string> refused = {"tree/.git/objects/4f/9a1c0e",
                                            "tree/.hidden/secret.arj", "tree/a+b.arj",
                                            "tree/backup.2024.arj", "tree/lpt1:"};
  for (const std::vector<std::string>* names : {&plain, &refused}) {
    for (const std::string& name : *names)
      directory.write(name, header("\x60\xEA"));
  }
  directory.write("tree/ edge spaces.arj ", header("\x60\xEA"));
  const std::string& root = directory.path();

  std::set<std::string> refusedByRules;
  const std::string refusedByRule =
      "vorka-scan: 5 names refused by vorka's name rules (2 a character the rules refuse, 2 a "
      "hidden directory, 1 a part with two dots); --posix-names examines them\n";
  for (const Record& record : scanRecords({"-0", "-r", "tree"}, root, 1, refusedByRule)) {
    if (record.format == "error-64") refusedByRules.insert(record.name);
  }
  EXPECT_EQ(refusedByRules, std::set<std::string>(refused.begin(), refused.end()));

  std::vector<std::string> found;
  for (const Record& record : scanRecords({"-0", "-r", "--posix-names", "tree"}, root, 0)) {
    found.push_back(record.name);
    EXPECT_EQ(std::to_string(record.status) + " " + record.format, "11 arj") << record.name;
  }
  EXPECT_EQ(found,
            (std::vector<std::string>{"tree/ edge spaces.arj ", "tree/.git/objects/4f/9a1c0e",
                                      "tree/.hidden/secret.arj", "tree/a+b.arj", "tree/a.arj",
                                      "tree/backup.2024.arj", "tree/lpt1:", "tree/sub/b.arj"}));

  // Given as names, from the tree's own directory: a device word of vorka
  // and a name with spaces at its ends are files like any other.
  const std::vector<Record> given =
      scanRecords({"-0", "--posix-names", "--", "lpt1:", " edge spaces.arj ", "backup.2024.arj",
                   ".hidden/secret.arj", "a+b.arj"},
                  root + "/tree", 0);
  ASSERT_EQ(given.size(), 5u);
  for (const Record& record : given) {
    EXPECT_EQ(std::to_string(record.status) + " " + record.format, "11 arj") << record.name;
  }
  EXPECT_EQ(vorkaSays(root + "/tree", "lpt1:"), std::make_pair(255, 54));
}

}  // namespace
}  // namespace vorka::e2e
