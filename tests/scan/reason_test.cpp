// The reasons of the real vorka-scan binary: the JSON "reason" of a failed
// record says which name rule refused the name and the part it refused, or
// the system's words and errno name of a refused open or read; and a run
// some of whose names the rules refused ends with their count by rule on
// standard error.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/process.h"
#include "scan_process.h"
#include "support/expected_text.h"

namespace vorka::e2e {
namespace {

using testing::header;

// A tree of names that fail each in its own way: by a rule, or by the
// system's refusal of the open or the read.
struct ReasonTree {
  TemporaryDirectory directory;
  int socketHandle = -1;

  ReasonTree() {
    const std::string& root = directory.path();
    for (const char* name :
         {"plain.zip", "f.zip", ".cache/a.zip", "backup.2024.zip", "x.y.z", "1.2.3", ".git/b",
          "esc\x1b.zip", "a,b.zip", "locked.zip", "locked/x.zip"}) {
      directory.write(name, header("PK\x03\x04\x14"));
    }
    std::filesystem::create_directories(root + "/dir");
    chmod((root + "/locked.zip").c_str(), 0);
    chmod((root + "/locked").c_str(), 0);
    EXPECT_EQ(symlink("loop2", (root + "/loop1").c_str()), 0);
    EXPECT_EQ(symlink("loop1", (root + "/loop2").c_str()), 0);
    // A socket: its open is refused with ENXIO.
    socketHandle = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    (root + "/sock").copy(address.sun_path, sizeof address.sun_path - 1);
    EXPECT_EQ(bind(socketHandle, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  }
  ~ReasonTree() {
    chmod((directory.path() + "/locked").c_str(), 0755);
    close(socketHandle);
  }
};

// The "reason" member of each JSON record of output, as its JSON text.
std::vector<std::string> reasonsOf(const std::string& output) {
  std::vector<std::string> reasons;
  std::size_t at = 0;
  while (at < output.size()) {
    const std::size_t end = output.find('\n', at);
    const std::string line = output.substr(at, end - at);
    // The reason is followed by the last member, "extension".
    const std::size_t member = line.rfind(",\"reason\":");
    const std::size_t next = line.rfind(",\"extension\":");
    reasons.push_back(member == std::string::npos || next == std::string::npos || next < member
                          ? line
                          : line.substr(member + 10, next - member - 10));
    at = end == std::string::npos ? output.size() : end + 1;
  }
  return reasons;
}

// Whether the run may be one that the mode of a file refuses: as root only
// without the capabilities that read past it, which setpriv drops.
bool canBeRefusedByMode() {
  return geteuid() != 0 ||
         std::system("setpriv --bounding-set=-all --inh-caps=-all true >/dev/null 2>&1") == 0;
}

// The line after the records when the rules refused names: count (rules).
std::string refusedLine(const std::string& count, const std::string& rules) {
  return "vorka-scan: " + count + " refused by vorka's name rules (" + rules +
         "); --posix-names examines them\n";
}

const std::vector<std::string> kRefusedNames = {
    ".cache/a.zip", "backup.2024.zip", "x.y.z", "1.2.3", ".git/b", "esc\x1b.zip", "a,b.zip"};
const std::vector<std::string> kRefusedReasons = {
    R"j("a hidden directory: \".cache\"")j",
    R"j("a part with two dots: \"backup.2024.zip\"")j",
    R"j("a part with two dots: \"x.y.z\"")j",
    R"j("a part with two dots: \"1.2.3\"")j",
    R"j("a hidden directory: \".git\"")j",
    R"j("a control character (0x1B): \"esc\\u001b.zip\"")j",
    R"j("a character the rules refuse (','): \"a,b.zip\"")j",
};
// The line after the records when one name was a directory, without -r.
const std::string kOneDirectory =
    "vorka-scan: 1 name is a directory (error-75); use -r to walk it\n";

// The most first; rules of the same count in the order of the rule table.
const std::string kRefusedCount =
    refusedLine("7 names",
                "3 a part with two dots, 2 a hidden directory, 1 a control character, "
                "1 a character the rules refuse");

TEST(Reasons, EachRecordsReasonAndTheCountOfTheRefused) {
  ReasonTree tree;
  const std::string longName(5000, 'n');
  const std::size_t longPath =
      std::filesystem::canonical(tree.directory.path()).string().size() + 1 + longName.size();
  const struct {
    const char* name;
    std::vector<std::string> arguments;  // the options, then the names
    std::string input;                   // names on standard input
    std::vector<std::string> reasons;    // of the JSON records in turn; none: not --json
    int status;
    std::string errors;
    bool refusedByMode = false;  // a file's mode refuses it: as root, without capabilities
  } rows[] = {
      {"the system's refusals: its words and the errno's name, and -r for a directory",
       {"--json", "--", "dir", "sock", "nodir/x", "f.zip/x", "loop1", "plain.zip"},
       "",
       {R"j("Is a directory (EISDIR); use -r to walk it")j",
        R"j("No such device or address (ENXIO)")j", R"j("No such file or directory (ENOENT)")j",
        R"j("Not a directory (ENOTDIR)")j", R"j("Too many levels of symbolic links (ELOOP)")j",
        "null"},
       1,
       kOneDirectory},
      {"directories in the default form: the line after the records alone",
       {"dir", "dir/", "plain.zip"},
       "",
       {},
       1,
       "vorka-scan: 2 names are directories (error-75); use -r to walk them\n"},
      {"a directory named in a list: the same line", {"--deep"}, "dir\n", {}, 1, kOneDirectory},
      {"with -r a directory examined as a name says nothing of -r",
       {"--json", "-r", "--max-depth=0", "dir"},
       "",
       {R"j("Is a directory (EISDIR)")j"},
       1,
       ""},
      {"a file of mode 000, and a file in a folder of mode 000",
       {"--json", "locked.zip", "locked/x.zip"},
       "",
       {R"j("Permission denied (EACCES)")j", R"j("Permission denied (EACCES)")j"},
       1,
       "",
       true},
      {"failures of no system call: the error number's words",
       {"--json", "PIPE:", "LPT1:"},
       "",
       {R"j("device unavailable, or no current directory")j", R"j("a device name, never opened")j"},
       1,
       ""},
      {"the rules' refusals: the rule and the part, and their count by rule",
       [] {
         std::vector<std::string> arguments = {"--json", "--"};
         arguments.insert(arguments.end(), kRefusedNames.begin(), kRefusedNames.end());
         arguments.push_back("plain.zip");
         return arguments;
       }(),
       "",
       [] {
         std::vector<std::string> reasons = kRefusedReasons;
         reasons.push_back("null");
         return reasons;
       }(),
       1, kRefusedCount},
      {"the same count in the default form, and from threads",
       [] {
         std::vector<std::string> arguments = {"-j", "3", "--"};
         arguments.insert(arguments.end(), kRefusedNames.begin(), kRefusedNames.end());
         return arguments;
       }(),
       "",
       {},
       1,
       kRefusedCount},
      {"records that --only passes over count too",
       [] {
         std::vector<std::string> arguments = {"--json", "--only", "zip2", "--"};
         arguments.insert(arguments.end(), kRefusedNames.begin(), kRefusedNames.end());
         arguments.push_back("plain.zip");
         return arguments;
       }(),
       "",
       {"null"},
       0,
       kRefusedCount},
      {"--posix-names refuses none: no count",
       [] {
         std::vector<std::string> arguments = {"--posix-names", "--"};
         arguments.insert(arguments.end(), kRefusedNames.begin(), kRefusedNames.end());
         return arguments;
       }(),
       "",
       {},
       0,
       ""},
      {"a path over the limit; a NUL byte, which no path holds, is not counted",
       {"--json", longName},
       std::string("a\0b\n/..\n", 8),
       {R"j("a path longer than 4095 bytes ()j" + std::to_string(longPath) +
            R"j( bytes from the top directory)")j",
        R"j("a NUL byte, which no path can hold: \"a\\u0000b\"")j",
        R"j("a \"..\" above the top directory: \"/..\"")j"},
       1,
       refusedLine("2 names",
                   "1 a \"..\" above the top directory, 1 a path longer than 4095 bytes")},
      {"one refused: one name",
       {"backup.2024.zip"},
       "",
       {},
       1,
       refusedLine("1 name", "1 a part with two dots")},
  };
  const bool modeRefuses = canBeRefusedByMode();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.refusedByMode && !modeRefuses) {
      std::printf("skipped \"%s\": root cannot drop its capabilities here\n", row.name);
      continue;
    }
    ScanOptionsForRun options;
    options.arguments = row.arguments;
    options.directory = tree.directory.path();
    options.input = row.input;
    if (!row.input.empty()) options.arguments.insert(options.arguments.begin(), {"-f", "-"});
    if (row.refusedByMode && geteuid() == 0) {
      options.commandPrefix = {"setpriv", "--bounding-set=-all", "--inh-caps=-all"};
    }
    const ScanResult run = runScanBinary(options);
    EXPECT_EQ(run.status, row.status);
    if (!row.reasons.empty()) {
      EXPECT_EQ(reasonsOf(run.output), row.reasons);
    }
    EXPECT_EQ(run.errors, row.errors);
  }
}

TEST(Reasons, AComplaintNamesTheErrno) {
  ReasonTree tree;
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    Output output;
    std::string errors;
  } rows[] = {
      {"a list that is a directory",
       {"-f", "dir"},
       Output::Pipe,
       "vorka-scan: cannot read names from 'dir': Is a directory (EISDIR)\n"},
      {"a list that is a socket",
       {"-f", "sock"},
       Output::Pipe,
       "vorka-scan: cannot read names from 'sock': No such device or address (ENXIO)\n"},
      // The records before an unreadable list are out: then the count.
      {"a refused name before a missing list",
       {"a,b.zip", "-f", "gone"},
       Output::Pipe,
       "vorka-scan: cannot read names from 'gone': No such file or directory (ENOENT)\n" +
           refusedLine("1 name", "1 a character the rules refuse")},
      // Records that are not out are not counted.
      {"a full disk",
       {"a,b.zip"},
       Output::Full,
       "vorka-scan: cannot write standard output: No space left on device (ENOSPC)\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ScanOptionsForRun options;
    options.arguments = row.arguments;
    options.directory = tree.directory.path();
    options.output = row.output;
    const ScanResult run = runScanBinary(options);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.errors, row.errors);
  }
}

}  // namespace
}  // namespace vorka::e2e
