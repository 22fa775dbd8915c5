// The real vorka-scan binary: the three record forms read back by real
// parsers, names from arguments, a list file and standard input, the exit
// statuses, output that cannot be written, descriptor limits, threads, and
// the kernel's trace of a run.
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "e2e/process.h"
#include "escape_decoding.h"
#include "scan_process.h"
#include "stream_reader.h"
#include "support/expected_text.h"

namespace vorka::e2e {
namespace {

using testing::header;

bool have(const char* tool) {
  return system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

std::vector<std::string> split(const std::string& text, char end) {
  std::vector<std::string> pieces;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t stop = text.find(end, at);
    if (stop == std::string::npos) stop = text.size();
    pieces.push_back(text.substr(at, stop - at));
    at = stop + 1;
  }
  return pieces;
}

// Names that each need the record forms to carry them exactly.
const std::vector<std::string> kOddNames = {
    "plain.zip",
    "tab\there.zip",
    "line\nfeed.zip",
    "back\\slash.zip",
    "esc\x1b[2J.zip",
    "del\x7f.zip",
    "bad\xff\xfe.zip",
    "c1\xc2\x9b.zip",
    "caf\xc3\xa9.zip",
    " lead.zip",
    "cr\r.zip",
    "quote\".zip",
    "rlo\xe2\x80\xaepiz.exe",
    "tag\xf3\xa0\x80\x81.zip",
};

// A directory holding one ZIP of the newer kind under each odd name.
struct OddFiles {
  TemporaryDirectory directory;
  OddFiles() {
    for (const std::string& name : kOddNames)
      directory.write(name, header("PK\x03\x04\x14"));
  }
  ScanOptionsForRun options(std::vector<std::string> arguments) const {
    ScanOptionsForRun run;
    run.arguments = std::move(arguments);
    run.directory = directory.path();
    return run;
  }
};

std::vector<std::string> withNames(std::vector<std::string> arguments) {
  arguments.push_back("--");
  arguments.insert(arguments.end(), kOddNames.begin(), kOddNames.end());
  return arguments;
}

TEST(ScanBinary, DefaultFormDecodesBackToTheNames) {
  OddFiles odd;
  const ScanResult run = runScanBinary(odd.options(withNames({})));
  const std::vector<std::string> lines = split(run.output, '\n');
  ASSERT_EQ(lines.size(), kOddNames.size()) << run.output;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    const std::vector<std::string> fields = split(lines[i], '\t');
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(testing::unescapeName(fields[2]), kOddNames[i]);
    for (const char c : lines[i])
      EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 && c != '\t');
    // No right-to-left override or tag character raw: both are escaped.
    EXPECT_EQ(lines[i].find("\xe2\x80\xae"), std::string::npos);
    EXPECT_EQ(lines[i].find("\xf3\xa0"), std::string::npos);
  }
}

// STATUS<TAB>FORMAT of each record of the default form.
std::vector<std::string> verdictsOf(const std::string& lines) {
  std::vector<std::string> verdicts;
  for (const std::string& line : split(lines, '\n')) {
    verdicts.push_back(line.substr(0, line.find('\t', line.find('\t') + 1)));
  }
  return verdicts;
}

TEST(ScanBinary, NullFormCarriesTheRawNames) {
  OddFiles odd;
  const std::vector<std::string> verdicts =
      verdictsOf(runScanBinary(odd.options(withNames({}))).output);
  const std::vector<std::string> records =
      split(runScanBinary(odd.options(withNames({"-0"}))).output, '\0');
  ASSERT_EQ(records.size(), kOddNames.size());
  ASSERT_EQ(verdicts.size(), kOddNames.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(records[i], verdicts[i] + "\t" + kOddNames[i]) << i;
  }
}

TEST(ScanBinary, JsonLinesReadByPython) {
  if (!have("python3")) GTEST_SKIP() << "python3 is not installed";
  OddFiles odd;
  std::vector<std::string> names = {"gone.zip", "nodir/x"};  // before the "--" of withNames
  names.insert(names.end(), kOddNames.begin(), kOddNames.end());
  const std::vector<std::string> verdicts =
      verdictsOf(runScanBinary(odd.options(withNames({"gone.zip", "nodir/x"}))).output);
  const ScanResult run = runScanBinary(odd.options(withNames({"--json", "gone.zip", "nodir/x"})));
  EXPECT_EQ(run.status, 1);
  // Each line is parsed on its own; the exact bytes of each name come back
  // from "name_base64" when it is there, else from "name" in UTF-8.
  odd.directory.write("records.jsonl", run.output);
  odd.directory.write(
      "read.py",
      "import base64, json\n"
      "for line in open('records.jsonl', 'rb').read().split(b'\\n')[:-1]:\n"
      "    o = json.loads(line)\n"
      "    raw = base64.b64decode(o['name_base64']) if 'name_base64' in o else o['name'].encode()\n"
      "    error = '' if o['error'] is None else '-%d' % o['error']\n"
      "    reason = '' if o['reason'] is None else ' (%s)' % o['reason']\n"
      "    print('%s %d\\t%s %s%s' % (raw.hex(), o['status'], o['format'], error, reason))\n");
  std::string read;
  EXPECT_EQ(pythonOutputIn(odd.directory.path(), "read.py", read), 0);
  ASSERT_EQ(verdicts.size(), names.size());
  // The reason of each failed name: the system's words, or the rule that
  // refused the name with the part quoted as JSON quotes it.
  const std::map<std::string, std::string> reasons = {
      {"nodir/x", " (No such file or directory (ENOENT))"},
      {"tab\there.zip", " (a control character (0x09): \"tab\\there.zip\")"},
      {"line\nfeed.zip", " (a control character (0x0A): \"line\\nfeed.zip\")"},
      {"esc\x1b[2J.zip", " (a control character (0x1B): \"esc\\u001b[2J.zip\")"},
      {"cr\r.zip", " (a control character (0x0D): \"cr\\r.zip\")"},
      {"quote\".zip", " (a character the rules refuse ('\"'): \"quote\\\".zip\")"}};
  std::string expected;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // The error field is the number of an error-NN format, or null, and
    // the reason is there with it.
    const std::size_t error = verdicts[i].find("error");
    const std::string number = error == std::string::npos ? "" : verdicts[i].substr(error + 5);
    expected += hexOf(names[i]) + " " + verdicts[i] + " " + number +
                (number.empty() ? "" : reasons.at(names[i])) + "\n";
  }
  EXPECT_EQ(read, expected);
}

TEST(ScanBinary, NamesFromAListFileAndStandardInput) {
  OddFiles odd;
  const ScanResult fromArguments = runScanBinary(odd.options(withNames({"-0"})));
  std::string list;
  for (const std::string& name : kOddNames)
    list += name + '\0';
  odd.directory.write("list", list);
  ScanOptionsForRun fromFile = odd.options({"-0", "-f", "list"});
  ScanOptionsForRun fromDash = odd.options({"-0", "--files-from=-"});
  fromDash.input = list;
  ScanOptionsForRun fromInput = odd.options({"--null"});
  fromInput.input = list;
  const std::pair<const char*, const ScanOptionsForRun&> rows[] = {
      {"a list file", fromFile}, {"-f -", fromDash}, {"standard input", fromInput}};
  for (const auto& [name, options] : rows) {
    SCOPED_TRACE(name);
    const ScanResult run = runScanBinary(options);
    EXPECT_EQ(run.output, fromArguments.output);
    EXPECT_EQ(run.status, 1);  // the CR name is refused
  }
  // Lines: a CR before the line end is part of the name, as in a file name.
  ScanOptionsForRun lines = odd.options({});
  lines.input = "plain.zip\ncr\r.zip\n";
  EXPECT_EQ(runScanBinary(lines).output, "0\tzip2\tplain.zip\n255\terror-64\tcr\\015.zip\n");
}

TEST(ScanBinary, ExitStatuses) {
  OddFiles odd;
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    std::string input;
    bool terminal;
    int status;
    std::string errorsStart;
  } rows[] = {
      {"every name a verdict", {"plain.zip", "caf\xc3\xa9.zip"}, "", false, 0, ""},
      {"a missing name", {"plain.zip", "gone"}, "", false, 1, ""},
      {"a refused name",
       {"plain.zip", "a.b.c"},
       "",
       false,
       1,
       "vorka-scan: 1 name refused by vorka's name rules (1 a part with two dots); "
       "--posix-names examines them\n"},
      {"a blank name", {"plain.zip", " "}, "", false, 1, ""},
      {"an empty list on standard input", {}, "", false, 0, ""},
      {"an unknown option",
       {"--bogus", "plain.zip"},
       "",
       false,
       2,
       "vorka-scan: unrecognized option '--bogus'\nTry 'vorka-scan --help'"},
      {"a list that cannot be read",
       {"-f", "no-such-list"},
       "",
       false,
       2,
       "vorka-scan: cannot read names from 'no-such-list': No such file or directory (ENOENT)\n"},
      {"a list that is a directory",
       {"-f", "."},
       "",
       false,
       2,
       "vorka-scan: cannot read names from '.': Is a directory (EISDIR)\n"},
      {"no names from a terminal", {"--json"}, "", true, 2, "Usage: vorka-scan "},
      {"names named, standard input a terminal", {"plain.zip"}, "", true, 0, ""},
  };
  for (const auto& row : rows) {
    ScanOptionsForRun options = odd.options(row.arguments);
    options.input = row.input;
    options.inputTerminal = row.terminal;
    const ScanResult run = runScanBinary(options);
    EXPECT_EQ(run.status, row.status) << row.name;
    EXPECT_EQ(run.errors.substr(0, row.errorsStart.size()), row.errorsStart) << row.name;
    if (row.errorsStart.empty()) {
      EXPECT_EQ(run.errors, "") << row.name;
    }
  }
}

TEST(ScanBinary, RecursiveWithNoNameWalksTheCurrentDirectoryFromATerminal) {
  // Standard input a pseudo-terminal: -r walks "."; a pipe: its lines are
  // the names, as without -r, a directory among them walked.
  TemporaryDirectory directory;
  directory.write("a.zip", header("PK\x03\x04\x14"));
  directory.write("sub/b.arj", header("\x60\xEA"));
  const struct {
    const char* name;
    bool terminal;
    std::string input;
    std::string output;
  } rows[] = {
      {"a terminal", true, "", "0\tzip2\t./a.zip\n11\tarj\t./sub/b.arj\n"},
      {"a pipe", false, "sub\n", "11\tarj\tsub/b.arj\n"},
  };
  for (const auto& row : rows) {
    for (const char* jobs : {"-j1", "-j4"}) {
      SCOPED_TRACE(std::string(row.name) + " " + jobs);
      ScanOptionsForRun options;
      options.arguments = {"-r", jobs};
      options.directory = directory.path();
      options.inputTerminal = row.terminal;
      options.input = row.input;
      const ScanResult run = runScanBinary(options);
      EXPECT_EQ(run.output, row.output);
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(run.errors, "");
    }
  }
}

TEST(ScanBinary, AListThatIsTheOutputIsNotRead) {
  // Standard output appending to the list it reads (>> list): each record
  // would be a name again, the list growing without end. The list is
  // refused, whether named or on standard input, and stays as it was; a
  // list beside the output file is read.
  const struct {
    const char* name;
    const char* shell;  // runs the binary, $0, with its arguments, "$@"
    std::vector<std::string> arguments;
    int status;
    std::string errors;
    std::string listAfter;
  } rows[] = {
      {"a list named",
       "exec \"$0\" \"$@\" >> list",
       {"-f", "list"},
       2,
       "vorka-scan: cannot read names from 'list': it is the file standard output writes to\n",
       "gone.zip\nplain.zip\n"},
      {"the list on standard input",
       "exec \"$0\" \"$@\" < list >> list",
       {"-f", "-"},
       2,
       "vorka-scan: cannot read names from '-': it is the file standard output writes to\n",
       "gone.zip\nplain.zip\n"},
      {"another file", "exec \"$0\" \"$@\" >> out", {"-f", "list"}, 1, "", "gone.zip\nplain.zip\n"},
  };
  for (const auto& row : rows) {
    OddFiles odd;
    odd.directory.write("list", "gone.zip\nplain.zip\n");
    ScanOptionsForRun options = odd.options(row.arguments);
    options.commandPrefix = {"/bin/sh", "-c", row.shell};
    const ScanResult run = runScanBinary(options);
    EXPECT_EQ(run.status, row.status) << row.name;
    EXPECT_EQ(run.errors, row.errors) << row.name;
    std::ifstream list(odd.directory.path() + "/list", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(list), {}), row.listAfter) << row.name;
  }
}

TEST(ScanBinary, HelpAndVersion) {
  ScanOptionsForRun options;
  options.arguments = {"--version"};
  const ScanResult version = runScanBinary(options);
  EXPECT_EQ(version.output,
            "vorka-scan (VORKA) 0.96\n"
            "Copyright (C) 2026 The VORKA authors\n"
            "License MIT: <https://opensource.org/license/mit>\n"
            "This is free software: you are free to change and redistribute it.\n"
            "There is NO WARRANTY, to the extent permitted by law.\n");
  EXPECT_EQ(version.status, 0);
  options.arguments = {"--help"};
  const ScanResult help = runScanBinary(options);
  EXPECT_EQ(help.output.rfind("Usage: vorka-scan [OPTION]... [NAME]...\n", 0), 0u);
  EXPECT_NE(help.output.find("--files-from=FILE"), std::string::npos);
  EXPECT_EQ(help.status, 0);
}

TEST(ScanBinary, DefaultOptionsFromTheFileTheVariableNames) {
  TemporaryDirectory directory;
  directory.write("a.zip", std::string("PK\x03\x04\x14", 5));
  const std::string options = directory.write("options", "# every run\n--json\n");
  const std::string missing = directory.path() + "/no\x1b[2J";
  const std::string missingEscaped = directory.path() + "/no\\033[2J";
  const std::string lines = "0\tzip2\ta.zip\n";
  const struct {
    const char* name;
    std::string variable;  // VORKA_SCAN_CONFIG=...; empty: unset
    std::vector<std::string> arguments;
    int status;
    std::string output;  // its start
    std::string errors;
  } rows[] = {
      {"the file's options first", "VORKA_SCAN_CONFIG=" + options, {"a.zip"}, 0, "{", ""},
      {"--no-config: none of them",
       "VORKA_SCAN_CONFIG=" + options,
       {"--no-config", "a.zip"},
       0,
       lines,
       ""},
      {"unset: none", "", {"a.zip"}, 0, lines, ""},
      {"empty: none", "VORKA_SCAN_CONFIG=", {"a.zip"}, 0, lines, ""},
      {"a missing file ends the run, its name escaped",
       "VORKA_SCAN_CONFIG=" + missing,
       {"a.zip"},
       2,
       "",
       "vorka-scan: VORKA_SCAN_CONFIG '" + missingEscaped +
           "': cannot read options: No such file or directory (ENOENT)\n"},
      {"--help whatever the file",
       "VORKA_SCAN_CONFIG=" + missing,
       {"--help"},
       0,
       "Usage: vorka-scan",
       ""},
  };
  for (const auto& row : rows) {
    ScanOptionsForRun run;
    run.arguments = row.arguments;
    run.directory = directory.path();
    if (!row.variable.empty()) run.environment = {row.variable};
    const ScanResult result = runScanBinary(run);
    EXPECT_EQ(result.status, row.status) << row.name;
    EXPECT_TRUE(result.output.starts_with(row.output)) << row.name << ": " << result.output;
    EXPECT_EQ(result.errors, row.errors) << row.name;
  }
  // A FIFO that no program writes is no file of options: the run refuses
  // it at once rather than wait for a writer. timeout ends a run that
  // waits, which then fails here.
  const std::string fifo = directory.path() + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ScanOptionsForRun waiting;
  waiting.arguments = {"a.zip"};
  waiting.directory = directory.path();
  waiting.environment = {"VORKA_SCAN_CONFIG=" + fifo};
  waiting.commandPrefix = {"timeout", "20"};
  const ScanResult fromFifo = runScanBinary(waiting);
  EXPECT_EQ(fromFifo.status, 2);
  EXPECT_EQ(fromFifo.output, "");
  EXPECT_EQ(fromFifo.errors, "vorka-scan: VORKA_SCAN_CONFIG '" + fifo +
                                 "': cannot read options: not a regular file\n");
  // vorka, the one-file command, reads no configuration.
  RunOptions one;
  one.arguments = {"a.zip"};
  one.directory = directory.path();
  const RunResult plain = runRedirected(one);
  one.environment.push_back("VORKA_SCAN_CONFIG=" + missing);
  const RunResult configured = runRedirected(one);
  EXPECT_EQ(configured.status, plain.status);
  EXPECT_EQ(configured.output, plain.output);
}

TEST(ScanBinary, OutputThatCannotBeWritten) {
  OddFiles odd;
  // Enough names for several blocks, so that writes fail mid-run too.
  std::string many;
  for (int i = 0; i < 5000; ++i)
    many += "plain.zip\n";
  const struct {
    const char* name;
    Output output;
    std::string input;
    std::string complaint;
  } rows[] = {
      {"closed", Output::Closed, "plain.zip\n", "Bad file descriptor (EBADF)"},
      {"full", Output::Full, "plain.zip\n", "No space left on device (ENOSPC)"},
      {"full, mid-run", Output::Full, many, "No space left on device (ENOSPC)"},
      // A reader that has gone is the end of a pipeline, not news.
      {"broken pipe", Output::BrokenPipe, "plain.zip\n", ""},
      {"broken pipe, mid-run", Output::BrokenPipe, many, ""},
  };
  for (const auto& row : rows) {
    ScanOptionsForRun options = odd.options({});
    options.input = row.input;
    options.output = row.output;
    const ScanResult run = runScanBinary(options);
    EXPECT_EQ(run.signal, 0) << row.name;
    EXPECT_EQ(run.status, 2) << row.name;
    EXPECT_EQ(run.errors, row.complaint.empty()
                              ? ""
                              : "vorka-scan: cannot write standard output: " + row.complaint + "\n")
        << row.name;
  }
}

TEST(ScanBinary, FewDescriptorsForManyNames) {
  // UndefinedBehaviorSanitizer probes memory through a pipe of its own: with
  // every descriptor taken by the threads it cannot have one, and reports a
  // valid object as one with an invalid vptr.
  if (!VORKA_LIMITS_TESTED) GTEST_SKIP() << "the sanitizers need descriptors the limit takes";
  OddFiles odd;
  // Each file is closed before the next is opened: six descriptors are
  // enough for 2000 names, and for a walk, and for threads.
  std::string list;
  for (int i = 0; i < 2000; ++i)
    list += "plain.zip\n";
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{}, {"-r", "."}, {"-j", "2"}}) {
    ScanOptionsForRun options = odd.options(arguments);
    options.input = arguments.empty() || arguments[0] == "-j" ? list : "";
    options.openFileLimit = 6;
    const ScanResult run = runScanBinary(options);
    // The walk finds the odd names that vorka's rules refuse.
    EXPECT_EQ(run.errors, arguments.empty() || arguments[0] == "-j"
                              ? ""
                              : "vorka-scan: 5 names refused by vorka's name rules (4 a control "
                                "character, 1 a character the rules refuse); --posix-names "
                                "examines them\n");
    EXPECT_EQ(run.output.find("error-75"), std::string::npos);  // no descriptor free
    EXPECT_GE(std::count(run.output.begin(), run.output.end(), '\n'), 12);
  }
}

// Runs single (whose arguments begin "-j", "1") again with -j jobs, and
// expects alone's records, status 0 and no complaint.
void expectTheRecordsWithJobs(const ScanOptionsForRun& single, const char* jobs,
                              const ScanResult& alone) {
  ScanOptionsForRun parallel = single;
  parallel.arguments[1] = jobs;
  const ScanResult run = runScanBinary(parallel);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(run.output, alone.output);
}

TEST(ScanBinary, ADescriptorLimitChangesNoRecordOfAParallelRun) {
  // UndefinedBehaviorSanitizer probes memory through a pipe of its own: with
  // every descriptor taken by the threads it cannot have one, and reports a
  // valid object as one with an invalid vptr.
  if (!VORKA_LIMITS_TESTED) GTEST_SKIP() << "the sanitizers need descriptors the limit takes";
  // Two or three descriptors beyond the standard streams, and many more
  // threads: an open refused for want of a descriptor while another
  // thread's file is open waits for it to close, so every record is the
  // one a single thread gives.
  TemporaryDirectory directory;
  std::vector<std::string> names;
  for (int i = 0; i < 200; ++i) {
    names.push_back("a" + std::to_string(i) + ".arj");
    directory.write(names.back(), header("\x60\xEA"));
  }
  // And a walk, whose listings need descriptors too: 30 directories of 10
  // files, each with a subdirectory of 10.
  for (int d = 0; d < 30; ++d) {
    for (int i = 0; i < 10; ++i) {
      const std::string file = "/f" + std::to_string(i) + ".arj";
      directory.write("tree/d" + std::to_string(d) + file, header("\x60\xEA"));
      directory.write("tree/d" + std::to_string(d) + "/s" + file, header("\x60\xEA"));
    }
  }
  for (const long limit : {5L, 6L}) {
    ScanOptionsForRun single;
    single.arguments = {"-j", "1", "-r", "tree", "--"};
    single.arguments.insert(single.arguments.end(), names.begin(), names.end());
    single.directory = directory.path();
    single.openFileLimit = limit;
    const ScanResult alone = runScanBinary(single);
    ASSERT_EQ(alone.status, 0) << limit << alone.output;
    ASSERT_EQ(std::count(alone.output.begin(), alone.output.end(), '\n'), 200 + 600);
    for (const char* jobs : {"8", "64"}) {
      SCOPED_TRACE(std::string("ulimit -n ") + std::to_string(limit) + ", -j " + jobs);
      expectTheRecordsWithJobs(single, jobs, alone);
    }
  }
}

TEST(ScanBinary, AListHoldsItsDescriptorAsForOneThread) {
  if (!VORKA_LIMITS_TESTED) GTEST_SKIP() << "the sanitizers need descriptors the limit takes";
  // A name, then a list of 300: under ulimit -n 4 one thread examines the
  // name, then holds the list's descriptor, the only one left, so that
  // every name of the list is refused (error-75); under 5 all are read.
  // Threads give the same records, whatever they hold when.
  TemporaryDirectory directory;
  directory.write("d/a.zip", header("PK\x03\x04\x14"));
  std::string list;
  for (int i = 0; i < 300; ++i) {
    directory.write("f" + std::to_string(i), header("PK\x03\x04\x14"));
    list += "f" + std::to_string(i) + "\n";
  }
  directory.write("list", list);
  directory.write("d/sub/b.zip", header("PK\x03\x04\x14"));
  // And a walk before the list instead: its directory, held while its
  // files are examined, and its listings count too.
  const std::vector<std::string> before[] = {{"d/a.zip"}, {"-r", "d"}};
  for (const long limit : {4L, 5L}) {
    for (const std::vector<std::string>& names : before) {
      ScanOptionsForRun single;
      single.arguments = {"-j", "1"};
      single.arguments.insert(single.arguments.end(), names.begin(), names.end());
      single.arguments.insert(single.arguments.end(), {"-f", "list"});
      single.directory = directory.path();
      single.openFileLimit = limit;
      const ScanResult alone = runScanBinary(single);
      // The walk's two files, or under 4 the directory refused as a name.
      const long lines = names.size() == 1 || limit == 4 ? 301 : 302;
      ASSERT_EQ(std::count(alone.output.begin(), alone.output.end(), '\n'), lines);
      ASSERT_EQ(alone.output.find("error-75") == std::string::npos, limit == 5) << alone.output;
      for (const char* jobs : {"2", "8"}) {
        SCOPED_TRACE("ulimit -n " + std::to_string(limit) + ", " + names.back() + ", -j " + jobs);
        ScanOptionsForRun parallel = single;
        parallel.arguments[1] = jobs;
        const ScanResult run = runScanBinary(parallel);
        EXPECT_EQ(run.status, alone.status);
        EXPECT_EQ(run.output, alone.output);
      }
    }
  }
}

TEST(ScanBinary, ATreeDeeperThanTheDescriptorLimitIsWalked) {
  if (!VORKA_LIMITS_TESTED) GTEST_SKIP() << "the sanitizers need descriptors the limit takes";
  // 200 levels under ulimit -n 8: the walk holds no descriptor a level,
  // only its directory's and one listing's at a time.
  TemporaryDirectory directory;
  std::string path = "t";
  std::string records;
  for (int level = 0; level < 200; ++level) {
    path += "/d";
    if (level % 50 == 49) {
      directory.write(path + "/x.arj", header("\x60\xEA"));
      records = "11\tarj\t" + path + "/x.arj\n" + records;
    }
  }
  for (const char* jobs : {"1", "4"}) {
    SCOPED_TRACE(std::string("-j ") + jobs);
    ScanOptionsForRun options;
    options.arguments = {"-j", jobs, "-r", "t"};
    options.directory = directory.path();
    options.openFileLimit = 8;
    const ScanResult run = runScanBinary(options);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.output, records);
  }
}

TEST(ScanBinary, AnAddressSpaceLimitChangesNoRecordOfAParallelWalk) {
  // The sanitizers reserve terabytes of address space for their shadow.
  if (VORKA_SANITIZED) GTEST_SKIP() << "the sanitizers need more address space than the limit";
  if (!have("prlimit")) GTEST_SKIP() << "prlimit is not installed";
  // A walk of 5,000 directories of one file each, their names 206 bytes
  // long, fills the window of names in flight and the paths the walk runs
  // ahead. Under ulimit -v of 12 MiB one thread has room for it; eight must
  // leave it room too, and not take it for stacks of 8 MiB and memory
  // arenas of 64 MiB each.
  TemporaryDirectory directory;
  const std::string longName(200, 'x');
  for (int d = 0; d < 5000; ++d) {
    directory.write("tree/d" + std::to_string(10000 + d) + longName + "/x", "");
  }
  ScanOptionsForRun single;
  single.arguments = {"-j", "1", "-r", "tree"};
  single.directory = directory.path();
  single.commandPrefix = {"prlimit", "--as=" + std::to_string(12 << 20), "--"};
  const ScanResult alone = runScanBinary(single);
  ASSERT_EQ(alone.status, 0) << alone.errors;
  ASSERT_EQ(std::count(alone.output.begin(), alone.output.end(), '\n'), 5000);
  expectTheRecordsWithJobs(single, "8", alone);
}

TEST(ScanBinary, AnAddressSpaceLimitLeavesRoomForTheRunWhateverTheThreads) {
  if (VORKA_SANITIZED) GTEST_SKIP() << "the sanitizers need more address space than the limit";
  if (!have("prlimit")) GTEST_SKIP() << "prlimit is not installed";
  // 100,000 names of a list, which fill the window of names in flight:
  // where one thread has room for them, a run of many must not spend that
  // room on stacks, and so fail with "out of memory" (status 2).
  TemporaryDirectory directory;
  directory.write("a.arj", header("\x60\xEA"));
  std::string list;
  for (int i = 0; i < 100000; ++i)
    list += "a.arj\n";
  directory.write("list", list);
  struct Row {
    int mebibytes;
    const char* jobs;
  };
  const Row rows[] = {{4, "2"}, {16, "64"}, {64, "256"}};
  for (const Row& row : rows) {
    SCOPED_TRACE("ulimit -v " + std::to_string(row.mebibytes << 10) + ", -j " + row.jobs);
    ScanOptionsForRun single;
    single.arguments = {"-j", "1", "-f", "list"};
    single.directory = directory.path();
    single.commandPrefix = {"prlimit", "--as=" + std::to_string(row.mebibytes << 20), "--"};
    const ScanResult alone = runScanBinary(single);
    ASSERT_EQ(alone.status, 0) << alone.errors;
    ASSERT_EQ(std::count(alone.output.begin(), alone.output.end(), '\n'), 100000);
    expectTheRecordsWithJobs(single, row.jobs, alone);
  }
}

TEST(ScanBinary, AnAddressSpaceLimitChangesNoRecordOfAParallelDeepRun) {
  if (VORKA_SANITIZED) GTEST_SKIP() << "the sanitizers need more address space than the limit";
  if (!have("prlimit")) GTEST_SKIP() << "prlimit is not installed";
  // The confirming examination of every deep fixture, from the lowest
  // limits at which the run starts to those with room for a few threads.
  // Where one thread runs some examinations out of memory (error-7), four
  // must run the same ones out and no other: a thread whose stack took
  // the memory an examination needs made other names fail, limit by limit.
  const std::string fixtures = std::string(VORKA_FIXTURES) + "/deep";
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(fixtures)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  long different = 0;
  for (long kibibytes = 1700; kibibytes <= 4096; kibibytes += 8) {
    ScanOptionsForRun run;
    run.arguments = {"-j", "1", "--deep", "--"};
    run.arguments.insert(run.arguments.end(), names.begin(), names.end());
    run.directory = fixtures;
    run.commandPrefix = {"prlimit", "--as=" + std::to_string(kibibytes << 10), "--"};
    const ScanResult alone = runScanBinary(run);
    // Below the room the kernel needs to load the binary, no run starts:
    // there is nothing to compare.
    if (alone.signal != 0) continue;
    run.arguments[1] = "4";
    const ScanResult four = runScanBinary(run);
    const bool same = four.status == alone.status && four.output == alone.output &&
                      four.errors == alone.errors && four.signal == 0;
    if (!same) {
      ADD_FAILURE() << "ulimit -v " << kibibytes << ": -j 4 gave\n"
                    << four.output << four.errors << "where -j 1 gave\n"
                    << alone.output << alone.errors;
    }
    if (!same && ++different == 3) break;
  }
}

TEST(ScanBinary, WalkEntriesAreOpenedWithoutFollowingALink) {
  if (VORKA_SANITIZED) GTEST_SKIP() << "a sanitized build makes calls of its own";
  if (!have("strace")) GTEST_SKIP() << "strace is not installed";
  // By vorka's rules and as POSIX paths alike.
  for (const char* rules : {"--", "--posix-names"}) {
    SCOPED_TRACE(rules);
    TemporaryDirectory directory;
    directory.write("tree/x.arj", header("\x60\xEA"));
    ScanOptionsForRun options;
    options.arguments = {"-r", rules, "tree"};
    options.directory = directory.path();
    options.commandPrefix = {
        "strace", "-f", "-o", "trace", "-qq", "-e", "signal=none", "-e", "trace=openat,openat2"};
    const ScanResult run = runScanBinary(options);
    EXPECT_EQ(run.output, "11\tarj\ttree/x.arj\n");
    std::ifstream trace(directory.path() + "/trace");
    bool opened = false;
    for (std::string line; std::getline(trace, line);) {
      // Beneath the walk's directory, no link followed at any part.
      if (line.find("\"x.arj\"") == std::string::npos) continue;
      opened = true;
      EXPECT_NE(line.find("O_NOFOLLOW"), std::string::npos) << line;
      // Part by part where the kernel has no openat2.
      if (line.find("openat2(") != std::string::npos) {
        EXPECT_NE(line.find("RESOLVE_NO_SYMLINKS"), std::string::npos) << line;
      }
    }
    EXPECT_TRUE(opened);
  }
}

TEST(ScanBinary, ThreadsKeepTheOrder) {
  TemporaryDirectory directory;
  const char* const headers[] = {"PK\x03\x04\x14", "PK\x03\x04\x0A", "\x60\xEA", "\x24\x1A-lh5-",
                                 "x"};
  std::string list;
  for (int i = 0; i < 6000; ++i) {
    const std::string name = "f" + std::to_string(i);
    if (i % 7 != 0) directory.write(name, header(headers[i % 5]));
    list += name + "\n";
  }
  std::string single;
  for (const char* jobs : {"1", "3", "16"}) {
    ScanOptionsForRun options;
    options.arguments = {"-j", jobs};
    options.directory = directory.path();
    options.input = list;
    const ScanResult run = runScanBinary(options);
    EXPECT_EQ(run.status, 1) << jobs;
    if (single.empty()) single = run.output;
    EXPECT_EQ(run.output, single) << jobs;
  }
  EXPECT_EQ(std::count(single.begin(), single.end(), '\n'), 6000);
}

TEST(ScanBinary, TheDefaultThreadsFollowTheCpusAllowed) {
  if (VORKA_SANITIZED) GTEST_SKIP() << "a sanitized build starts threads of its own";
  if (!have("taskset")) GTEST_SKIP() << "needs taskset";
  // Pinned to k CPUs, a run over many names, from a list on standard
  // input, has as many workers as the kernel shows threads beside its own
  // once it waits for more of the list: none on one CPU (the run's own
  // thread examines the names), two more than the CPUs on a few; the CPUs
  // of the affinity mask, not of the machine. A thread starts only while
  // names wait for one, so each name is made to take longer than its
  // giving: a text of 256 KiB read by the confirming examination at its
  // end and its first 72 KiB. The files answer from the page cache, so the
  // pool does not grow past them.
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
  std::vector<int> cpus;
  for (int cpu = 0; cpu < CPU_SETSIZE && cpus.size() < 4; ++cpu) {
    if (CPU_ISSET(cpu, &allowed)) cpus.push_back(cpu);
  }
  const struct {
    std::size_t cpus;
    long workers;
  } rows[] = {{1, 0}, {2, 4}, {3, 5}, {4, 6}};
  TemporaryDirectory directory;
  directory.write("a.txt", std::string(256 * 1024, 'x'));
  std::string list;
  for (int i = 0; i < 2000; ++i)
    list += "a.txt\n";
  for (const auto& row : rows) {
    const std::size_t k = row.cpus;
    if (k > cpus.size()) continue;
    SCOPED_TRACE(std::to_string(k) + " CPUs");
    std::string mask;
    for (std::size_t i = 0; i < k; ++i)
      mask += (i ? "," : "") + std::to_string(cpus[i]);
    StreamReader reader({.binary = "/usr/bin/taskset",
                         .arguments = {"-c", mask, scanBinary(), "--deep", "-f", "STREAM"},
                         .directory = directory.path()});
    ASSERT_TRUE(reader.write(list));
    // Every record before the wait is written out first: the workers have
    // done all they were given, and wait for more.
    ASSERT_TRUE(reader.waitUntilWaiting());
    long threads = 0;
    for (const auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(reader.pid()) + "/task")) {
      threads += task.is_directory();
    }
    reader.closeStream();
    EXPECT_TRUE(reader.finish());
    EXPECT_EQ(threads - 1, row.workers);
    EXPECT_EQ(std::count(reader.output.begin(), reader.output.end(), '\n'), 2000);
  }
}

TEST(ScanBinary, KernelTraceOfARun) {
  if (VORKA_SANITIZED) GTEST_SKIP() << "a sanitized build makes calls of its own";
  if (!have("strace")) GTEST_SKIP() << "strace is not installed";
  // One thread, so that the calls of a name come one after the other. One
  // getcwd, and one more after each name not found (was the directory
  // removed?); as POSIX paths, none.
  const struct {
    std::vector<std::string> arguments;
    long getcwds;
  } rows[] = {{{"-j", "1", "-f", "list"}, 1 + 1500},
              {{"-j", "1", "--posix-names", "-f", "list"}, 0}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.arguments[2]);
    OddFiles odd;
    std::string list;
    for (int i = 0; i < 3000; ++i)
      list += (i % 2 ? "plain.zip\n" : "gone.zip\n");
    odd.directory.write("list", list);
    ScanOptionsForRun options = odd.options(row.arguments);
    options.commandPrefix = {"strace", "-o",          "trace", "-qq",
                             "-e",     "signal=none", "-e",    "trace=!mmap,munmap,brk,mprotect"};
    const ScanResult run = runScanBinary(options);
    EXPECT_EQ(run.status, 1) << run.errors;
    std::ifstream trace(odd.directory.path() + "/trace");
    std::string line;
    long opens = 0, reads = 0, closes = 0, writes = 0, getcwds = 0;
    while (std::getline(trace, line)) {
      const std::string call = line.substr(0, line.find('('));
      SCOPED_TRACE(line);
      if (call == "openat" || call == "open") {
        ++opens;
        EXPECT_EQ(line.find("O_WRONLY"), std::string::npos);
        EXPECT_EQ(line.find("O_RDWR"), std::string::npos);
        EXPECT_EQ(line.find("O_CREAT"), std::string::npos);
      }
      reads += call == "read";
      closes += call == "close";
      writes += call == "write";
      getcwds += call == "getcwd";
      for (const char* forbidden : {"unlink", "rename", "mkdir", "rmdir", "truncate", "chmod",
                                    "chown", "link", "symlink", "utime"}) {
        EXPECT_NE(call.rfind(forbidden, 0), 0u) << call;
      }
    }
    // One open per name and one for the list; a read of the header per file
    // (the list's blocks besides); the records in few writes, each a full
    // block of the pipe's PIPE_BUF bytes but for the last.
    EXPECT_EQ(opens, 3001);
    EXPECT_EQ(closes, 1501);
    EXPECT_EQ(getcwds, row.getcwds);
    EXPECT_LE(reads, 1500 + 3);
    EXPECT_LE(writes, static_cast<long>(run.output.size() / (4096 - 32)) + 1);
  }
}

TEST(ScanBinary, AWalkNeverLeavesItsTreeWhileADirectoryIsSwappedForALink) {
  // A stress test, bounded: while the walk runs, t/a is renamed and a link
  // to a tree elsewhere put in its place, holding ZIP files under the same
  // names as t/a's ARJ files. A walk that opened its entries by their
  // paths gave records of the outside files, under the tree's paths, in
  // most rounds; beneath the walk's directory it never does.
  TemporaryDirectory directory;
  for (int i = 0; i < 3000; ++i) {
    const std::string name = "/b/f" + std::to_string(i);
    directory.write("t/a" + name, header("\x60\xEA"));
    directory.write("outside" + name, header("PK\x03\x04\x14"));
  }
  const std::string tree = directory.path() + "/t";
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ScanOptionsForRun options;
    options.arguments = {"-r", "t"};
    options.directory = directory.path();
    options.commandPrefix = {
        "sh", "-c", "\"$@\" & run=$!; mv t/a t/a.real && ln -s \"$PWD/outside\" t/a; wait $run",
        "sh"};
    const ScanResult run = runScanBinary(options);
    // 1 when an entry was looked for in the moment t/a was gone: missing.
    EXPECT_LE(run.status, 1) << run.errors;
    EXPECT_EQ(run.output.find("zip2"), std::string::npos) << "a record of a file outside the tree";
    ASSERT_EQ(unlink((tree + "/a").c_str()), 0);
    ASSERT_EQ(rename((tree + "/a.real").c_str(), (tree + "/a").c_str()), 0);
  }
}

}  // namespace
}  // namespace vorka::e2e
