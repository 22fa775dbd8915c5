// The options of the file VORKA_SCAN_CONFIG names, put before the command
// line's: each row a file (or none), a command line, and what the run is
// then asked to do, or why it cannot be.
#include "scan/names/option_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "support/fake_system.h"

namespace vorka {
namespace {

using testing::FakeFile;

// The options a row checks, in a few words: "posix deep j4 never
// names=a,b lists=l", or "usage: PROBLEM", "help", "version".
std::string summaryOf(const ScanOptions& options) {
  switch (options.action) {
    case ScanAction::UsageError:
      return "usage: " + options.problem;
    case ScanAction::Help:
      return "help";
    case ScanAction::Version:
      return "version";
    case ScanAction::Scan:
      break;
  }
  std::string summary;
  const auto word = [&summary](const std::string& text) {
    summary += summary.empty() ? "" : " ";
    summary += text;
  };
  if (options.posixNames) word("posix");
  if (options.examination == Examination::Confirming) word("deep");
  if (options.recursive) word("r");
  if (options.maxDepth != kEveryDepth) word("depth" + std::to_string(options.maxDepth));
  if (options.jobs != 0) word("j" + std::to_string(options.jobs));
  if (options.progress == ProgressLine::Always) word("always");
  if (options.progress == ProgressLine::Never) word("never");
  for (const auto& [label, views] :
       {std::pair{"names=", &options.names}, std::pair{"lists=", &options.lists},
        std::pair{"excludes=", &options.excludes}}) {
    if (views->empty()) continue;
    std::string joined = label;
    for (std::size_t i = 0; i < views->size(); ++i) {
      joined += (i > 0 ? "," : "") + std::string((*views)[i]);
    }
    word(joined);
  }
  return summary;
}

const std::string kFile = "/data/options";
const std::string kRefused = "usage: VORKA_SCAN_CONFIG '/data/options': ";

struct FileRow {
  const char* name;
  std::string variable;          // the variable's value ("": unset or empty)
  std::optional<FakeFile> file;  // what kFile is; none: it is missing
  std::vector<std::string> arguments;
  std::string summary;           // of the options, when the file could be read
  std::string readFailure = {};  // the line the run ends with when it could not
};

FakeFile erring(int openError, int readError) {
  FakeFile file{"--deep\n"};
  file.openError = openError;
  file.readError = readError;
  return file;
}

const FileRow kRows[] = {
    // Read or not.
    {"no variable: the command line alone", "", FakeFile{"--deep\n"}, {"a"}, "names=a"},
    {"the file's options, then the command line's names",
     kFile,
     FakeFile{"--posix-names\n--deep\n"},
     {"a", "b"},
     "posix deep names=a,b"},
    {"--no-config leaves it unread", kFile, std::nullopt, {"--no-config", "a"}, "names=a"},
    {"--no-config abbreviated, after the names", kFile, std::nullopt, {"a", "--no-c"}, "names=a"},
    {"--help leaves it unread", kFile, std::nullopt, {"--help"}, "help"},
    {"--version leaves it unread", kFile, std::nullopt, {"--version"}, "version"},
    {"a usage error of the command line comes first, the file unread",
     kFile,
     std::nullopt,
     {"--bogus"},
     "usage: unrecognized option '--bogus'"},
    // What a line is.
    {"blank lines, comments and the blanks around a line left out",
     kFile,
     FakeFile{"\n# the keeper's\n  --deep \r\n\t# indented\n-j\n4\r\n\n"},
     {},
     "deep j4"},
    {"a line is one argument: no splitting, no quoting",
     kFile,
     FakeFile{"-j 4\n"},
     {},
     kRefused + "invalid number of jobs ' 4' (1 to 256)"},
    {"a value on the line after its option is no name",
     kFile,
     FakeFile{"-r\n--exclude\n*.bak\n-f\nlist"},
     {},
     "r lists=list excludes=*.bak"},
    {"a last line without its line feed", kFile, FakeFile{"--deep"}, {}, "deep"},
    {"an empty file", kFile, FakeFile{""}, {"a"}, "names=a"},
    // The command line's word is the last.
    {"the command line's options after the file's",
     kFile,
     FakeFile{"--progress\n-j4\n"},
     {"--no-progress", "-j8"},
     "j8 never"},
    {"walk controls in the file, -r on the command line",
     kFile,
     FakeFile{"--max-depth=2\n"},
     {"-r", "d"},
     "r depth2 names=d"},
    {"a clash of the file's and the command line's forms names the file",
     kFile,
     FakeFile{"--json\n"},
     {"--csv"},
     kRefused + "--json and --csv cannot be given together"},
    {"a clash of the file's own forms",
     kFile,
     FakeFile{"--count\n-l\n"},
     {"a"},
     kRefused + "--count and --names cannot be given together"},
    {"a clash of the command line's own is its own",
     kFile,
     FakeFile{"--deep\n"},
     {"--json", "--csv"},
     "usage: --json and --csv cannot be given together"},
    {"walk controls in the file, no -r: left out",
     kFile,
     FakeFile{"--exclude=.git/\n--max-depth=2\n--one-file-system\n--deep\n"},
     {"a"},
     "deep names=a"},
    {"a walk control of the command line without -r is refused still",
     kFile,
     FakeFile{"--exclude=.git/\n"},
     {"--max-depth=2", "a"},
     "usage: --max-depth needs -r"},
    {"walk controls of both with -r",
     kFile,
     FakeFile{"--exclude=.git/\n"},
     {"-r", "--exclude=*.bak", "d"},
     "r names=d excludes=.git/,*.bak"},
    // Refused: the file holds options only.
    {"a name in the file",
     kFile,
     FakeFile{"--deep\nold.zip\n"},
     {},
     kRefused + "'old.zip' is no option: the file holds options only"},
    {"a line -- (the command line's options would be names)",
     kFile,
     FakeFile{"--\n"},
     {"-r"},
     kRefused + "'--' is no option: the file holds options only"},
    {"--help in the file",
     kFile,
     FakeFile{"--help\n"},
     {},
     kRefused + "--help belongs on the "
                "command line"},
    {"--version in the file",
     kFile,
     FakeFile{"--vers\n"},
     {},
     kRefused + "--version belongs on the command line"},
    {"--no-config in the file",
     kFile,
     FakeFile{"--no-config\n"},
     {},
     kRefused + "--no-config belongs on the command line"},
    {"an option without its value at the end of the file",
     kFile,
     FakeFile{"--max-depth\n"},
     {"3", "-r", "d"},
     kRefused + "option '--max-depth' requires an argument"},
    {"an unknown option, escaped",
     kFile,
     FakeFile{"--b\x1b[2J\n"},
     {},
     kRefused + "unrecognized option '--b\\033[2J'"},
    {"a NUL byte",
     kFile,
     FakeFile{std::string("--deep\0\n", 8)},
     {},
     kRefused + "holds a NUL byte"},
    {"64 KiB, the most it may hold",
     kFile,
     FakeFile{"--deep\n#" + std::string(65536 - 8, 'x')},
     {},
     "deep"},
    // Cannot be read: the run ends with a line of its own.
    {"one byte over 64 KiB",
     kFile,
     FakeFile{"--deep\n#" + std::string(65536 - 7, 'x')},
     {},
     "",
     "vorka-scan: VORKA_SCAN_CONFIG '/data/options': cannot read options: larger than 64 KiB\n"},
    {"a megabyte: read no further than 64 KiB",
     kFile,
     FakeFile{std::string(1 << 20, '\n')},
     {},
     "",
     "vorka-scan: VORKA_SCAN_CONFIG '/data/options': cannot read options: larger than 64 "
     "KiB\n"},
    {"missing, the name escaped",
     "/data/o\x1b[2J",
     std::nullopt,
     {},
     "",
     "vorka-scan: VORKA_SCAN_CONFIG '/data/o\\033[2J': cannot read options: No such file or "
     "directory (ENOENT)\n"},
    {"not to be opened",
     kFile,
     erring(EACCES, 0),
     {},
     "",
     "vorka-scan: VORKA_SCAN_CONFIG '/data/options': cannot read options: Permission denied "
     "(EACCES)\n"},
    {"a directory",
     kFile,
     erring(0, EISDIR),
     {"--deep"},
     "",
     "vorka-scan: VORKA_SCAN_CONFIG '/data/options': cannot read options: Is a directory "
     "(EISDIR)\n"},
    // No regular file: a FIFO without a writer or a terminal would never
    // end, and is not read.
    {"a FIFO",
     kFile,
     FakeFile{"--deep\n", FileKind::Other},
     {"a"},
     "",
     "vorka-scan: VORKA_SCAN_CONFIG '/data/options': cannot read options: not a regular file\n"},
    {"a device",
     kFile,
     FakeFile{"--deep\n", FileKind::CharacterDevice},
     {"a"},
     "",
     "vorka-scan: VORKA_SCAN_CONFIG '/data/options': cannot read options: not a regular file\n"},
    {"a directory that opens",
     "/data",
     std::nullopt,
     {"a"},
     "",
     "vorka-scan: VORKA_SCAN_CONFIG '/data': cannot read options: Is a directory (EISDIR)\n"},
};

TEST(OptionFile, EachRow) {
  for (const FileRow& row : kRows) {
    testing::CallLog log;
    testing::FakeFileSystem files(log);
    if (row.file) files.files[kFile] = *row.file;
    std::vector<const char*> argv = {"vorka-scan"};
    for (const std::string& argument : row.arguments)
      argv.push_back(argument.c_str());
    const ConfiguredOptions configured(static_cast<int>(argv.size()), argv.data(), row.variable,
                                       files);
    EXPECT_EQ(configured.readFailure(), row.readFailure) << row.name;
    if (row.readFailure.empty()) {
      EXPECT_EQ(summaryOf(configured.options()), row.summary) << row.name;
    }
    EXPECT_EQ(files.openCount(), 0u) << row.name << ": the file left open";
    // Never read in more than the most it may hold and a byte.
    for (const std::string& call : log) {
      if (call.starts_with("read ")) {
        EXPECT_LE(std::stoul(call.substr(5)), 65537u) << row.name;
      }
    }
  }
}

}  // namespace
}  // namespace vorka
