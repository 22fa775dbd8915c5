// The progress line of the real binary: on a terminal it shows up once the
// run has lasted a second and is gone, leaving the records in place, when
// the run ends, by the end of its names or by a signal such as Ctrl-C (one
// the caller ignores stays ignored); in a pipe, or with --no-progress,
// there is none; with --progress it is drawn even into a file; with a list
// file it shows the share of it read and the time left. Each run
// reads its names from a pipe the test writes, and is held open by the test
// until the run sleeps in the kernel waiting for more; what is on screen or
// in a stream is polled under a deadline, so that no fixed wait decides an
// outcome.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/child_process.h"
#include "e2e/process.h"
#include "e2e/terminal_screen.h"
#include "scan_process.h"

namespace vorka::e2e {
namespace {

// How long a check waits for what it polls, or for a run to end.
constexpr std::chrono::seconds kDeadline{9};

// Where a standard stream of the run goes.
enum class Sink { Pipe, Terminal, File };

ChildDescriptor descriptorOf(int number, Sink sink, const std::string& file) {
  switch (sink) {
    case Sink::Pipe:
      return {.number = number, .stream = ChildStream::Pipe, .flow = Flow::OutOfChild};
    case Sink::Terminal:
      return {.number = number, .stream = ChildStream::Terminal, .flow = Flow::OutOfChild};
    case Sink::File:
      break;
  }
  return {.number = number, .stream = ChildStream::File, .flow = Flow::OutOfChild, .file = file};
}

// vorka-scan ARGUMENTS -f -, run in directory, reading names from a pipe
// the test writes; what it writes is collected as it comes.
class HeldScan {
 public:
  // ignored: the signals the run starts with set to be ignored, as nohup
  // sets SIGHUP.
  HeldScan(const std::vector<std::string>& arguments, Sink output, Sink errors,
           const std::string& directory, int columns = 80, int rows = 24,
           const std::vector<int>& ignored = {})
      : errorFile_(directory + "/.errors") {
    ChildSetup setup;
    setup.command = {scanBinary()};
    setup.command.insert(setup.command.end(), arguments.begin(), arguments.end());
    setup.command.insert(setup.command.end(), {"-f", "-"});
    setup.directory = directory;
    setup.terminalRows = rows;
    setup.terminalColumns = columns;
    setup.timeLimitSeconds = 20;
    setup.ignoredSignals = ignored;
    setup.descriptors = {
        {.number = STDIN_FILENO, .stream = ChildStream::Pipe, .flow = Flow::IntoChild},
        descriptorOf(STDOUT_FILENO, output, {}),
        descriptorOf(STDERR_FILENO, errors, errorFile_)};
    errorsInFile_ = errors == Sink::File;
    const ChildProcess child = startChild(setup);
    pid_ = child.pid;
    names_ = child.end(STDIN_FILENO);
    for (const auto& [handle, into] :
         {std::pair{child.end(STDOUT_FILENO), &output_},
          std::pair{child.end(STDERR_FILENO), &errors_}, std::pair{child.terminal, &terminal_}}) {
      if (handle < 0) continue;
      fcntl(handle, F_SETFL, fcntl(handle, F_GETFL) | O_NONBLOCK);
      reads_.push_back({handle, into});
    }
  }
  ~HeldScan() {
    if (!ended_) {
      ::kill(pid_, SIGKILL);
      waitForChild(pid_);
    }
    if (names_ >= 0) close(names_);
    for (const Read& read : reads_)
      close(read.handle);
  }
  HeldScan(const HeldScan&) = delete;
  HeldScan& operator=(const HeldScan&) = delete;

  // Writes names, each followed by a line feed, then waits until the run
  // sleeps waiting for more. False when it could not be written, or the
  // run ended instead.
  bool give(const std::vector<std::string>& names) {
    std::string bytes;
    for (const std::string& name : names)
      bytes += name + "\n";
    if (::write(names_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
      return false;
    }
    return waitUntilWaitingForBytes(pid_);
  }

  // Collects what has come, waiting on the run's streams until done()
  // holds or the deadline passes; false then, or when the run has ended.
  bool pollUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    for (;;) {
      collect();
      if (done()) return true;
      if (hasEnded(pid_) || std::chrono::steady_clock::now() > deadline) return false;
      waitForBytes();
    }
  }

  // Ends the names, and waits (up to the deadline) for the run to end,
  // collecting all it wrote. False, with the run killed, when it did not.
  bool finish() {
    close(names_);
    names_ = -1;
    return awaitEnd();
  }

  // Sends signalNumber to the run.
  void send(int signalNumber) const { ::kill(pid_, signalNumber); }

  // Waits (up to the deadline) for the run to end, with the names still
  // open, collecting all it wrote. False, with the run killed, when it did
  // not.
  bool awaitEnd() {
    pollUntil([this] { return hasEnded(pid_); });
    if (!hasEnded(pid_)) return false;
    const ChildEnd end = waitForChild(pid_);
    status = end.status;
    endSignal = end.signal;
    ended_ = true;
    collect();
    return true;
  }

  // Standard error's bytes: from its pipe or its file.
  const std::string& errors() const { return errors_; }
  const std::string& output() const { return output_; }
  // What the run wrote to its terminal, both streams in the order written.
  const std::string& terminal() const { return terminal_; }
  int status = -1;    // -1 when a signal ended the run
  int endSignal = 0;  // the signal that ended it, 0 when it exited

 private:
  struct Read {
    int handle;
    std::string* into;
  };

  void collect() {
    for (const Read& read : reads_) {
      char buffer[65536];
      ssize_t got;
      while ((got = ::read(read.handle, buffer, sizeof buffer)) > 0) {
        read.into->append(buffer, static_cast<std::size_t>(got));
      }
    }
    if (errorsInFile_) {
      std::ifstream file(errorFile_, std::ios::binary);
      errors_.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
  }
  // Waits a little for bytes on a stream of the run (a file has none to
  // wait for: the run's own pace then sets the polling's).
  void waitForBytes() {
    std::vector<pollfd> ends;
    for (const Read& read : reads_)
      ends.push_back({read.handle, POLLIN, 0});
    poll(ends.data(), ends.size(), 20);
  }

  std::string errorFile_;
  bool errorsInFile_ = false;
  pid_t pid_ = -1;
  int names_ = -1;
  bool ended_ = false;
  std::vector<Read> reads_;
  std::string output_, errors_, terminal_;
};

// The rows of screen, top to bottom.
std::vector<std::string> rowsOf(const TerminalScreen& screen, int rows) {
  std::vector<std::string> texts;
  for (int row = 0; row < rows; ++row)
    texts.push_back(screen.text(row));
  return texts;
}

// A ZIP file's first bytes.
const std::string kZip("PK\x03\x04\x14", 5);

// The terminal of the run that shows the line.
constexpr int kRows = 24, kColumns = 60;

// Checks that terminal, what a run wrote to its terminal, shows records
// alone: the same rows, no trace of a line after them, the cursor at the
// start of the row under the last record.
void expectRecordsAlone(const std::string& terminal, const std::string& records) {
  TerminalScreen after(kRows, kColumns), expected(kRows, kColumns);
  after.feed(terminal);
  expected.feed(records);
  EXPECT_EQ(rowsOf(after, kRows), rowsOf(expected, kRows)) << terminal;
  EXPECT_EQ(after.cursorRow(), expected.cursorRow());
  EXPECT_EQ(after.cursorColumn(), 0);
}

TEST(ProgressLine, OnATerminalItShowsWhileTheRunWaitsAndLeavesNoTrace) {
  TemporaryDirectory directory;
  // A directory longer than the line has room for, whose name ends in an
  // escape sequence that would clear the screen if it reached it.
  const std::string walked = "wide/" + std::string(60, 'd') + "/x\x1b[2J";
  const std::string walkedEscaped = "x\\033[2J";
  const std::vector<std::string> first = {walked + "/f1.zip", walked + "/f2.zip"};
  const std::vector<std::string> rest = {"second/g1.zip", "second/g2.zip"};
  std::string records;  // as the terminal gets them
  for (const std::string& name : first)
    directory.write(name, kZip);
  for (const std::string& name : rest)
    directory.write(name, kZip);
  const auto recordOf = [](const std::string& name) {
    std::string escaped = name;
    const std::string::size_type at = escaped.find('\x1b');
    if (at != std::string::npos) escaped.replace(at, 1, "\\033");
    return "0\tzip2\t" + escaped + "\r\n";
  };

  // One job: each record is written as its name is read. POSIX names: the
  // names are longer than DOS names may be.
  HeldScan run({"-j", "1", "--posix-names"}, Sink::Terminal, Sink::Terminal, directory.path(),
               kColumns, kRows);
  ASSERT_TRUE(run.give(first));
  for (const std::string& name : first)
    records += recordOf(name);
  TerminalScreen recordsAlone(kRows, kColumns);
  recordsAlone.feed(records);
  const int lineRow = recordsAlone.cursorRow();

  // What the run has written so far, rendered; whether row starts so.
  std::unique_ptr<TerminalScreen> screen;
  const auto rowStartsWith = [&](int row, std::string start) {
    return [&run, &screen, row, start = std::move(start)] {
      screen = std::make_unique<TerminalScreen>(kRows, kColumns);
      screen->feed(run.terminal());
      return screen->text(row).starts_with(start);
    };
  };

  // The line comes under the records, once the run has lasted a second.
  ASSERT_TRUE(run.pollUntil(rowStartsWith(lineRow, "2 files, "))) << run.terminal();
  const std::vector<std::string> shown = rowsOf(*screen, kRows);
  const std::vector<std::string> expectedAbove = rowsOf(recordsAlone, lineRow);
  EXPECT_TRUE(std::equal(expectedAbove.begin(), expectedAbove.end(), shown.begin()))
      << "the records above the line are not as written:\n"
      << run.terminal();
  const std::string& line = shown[lineRow];
  // Cut at its directory's start to the 59 cells it has, the directory's
  // end kept and escaped.
  EXPECT_EQ(line.size(), static_cast<std::size_t>(kColumns - 1)) << line;
  EXPECT_TRUE(line.ends_with(std::string(20, 'd') + "/" + walkedEscaped)) << line;
  EXPECT_NE(line.find(", ..."), std::string::npos) << line;
  for (int row = lineRow + 1; row < kRows; ++row)
    EXPECT_EQ(shown[row], "") << "row " << row;

  // The rest of the names: their records take the line's place, and it
  // comes back under them.
  ASSERT_TRUE(run.give(rest));
  for (const std::string& name : rest)
    records += recordOf(name);
  TerminalScreen allRecords(kRows, kColumns);
  allRecords.feed(records);
  ASSERT_TRUE(run.pollUntil(rowStartsWith(allRecords.cursorRow(), "4 files, "))) << run.terminal();

  // The end: the records in place, the line gone, the cursor under the
  // last record.
  ASSERT_TRUE(run.finish());
  EXPECT_EQ(run.status, 0);
  expectRecordsAlone(run.terminal(), records);
}

TEST(ProgressLine, WithAListFileItShowsTheShareReadAndTheTimeLeft) {
  TemporaryDirectory directory;
  // Names of one length, none there (each a quick record of its own), in
  // a directory whose name would clear the screen if it reached it.
  constexpr std::size_t kNames = 6000, kNameBytes = 100;
  const std::string held = "held\x1b[2J";
  std::string list;
  for (std::size_t i = 0; i < kNames; ++i) {
    std::string name = held + "/" + std::to_string(100000 + i);
    name.resize(kNameBytes, 'n');
    list += name + "\n";
  }
  directory.write("list", list);

  // Standard output a pipe the test leaves unread until the end: the run
  // stops at a write once it and the run's buffer are full (64 KiB each,
  // some 1,200 records), well inside the list, while its line
  // goes on being drawn on the terminal. One job: the names taken from the
  // list are those examined, or one more.
  ChildSetup setup;
  setup.command = {scanBinary(), "-j", "1", "--posix-names", "-f", "list"};
  setup.directory = directory.path();
  setup.terminalRows = kRows;
  setup.terminalColumns = kColumns;
  setup.timeLimitSeconds = 20;
  setup.descriptors = {
      {.number = STDIN_FILENO, .stream = ChildStream::Null, .flow = Flow::IntoChild},
      descriptorOf(STDOUT_FILENO, Sink::Pipe, {}),
      descriptorOf(STDERR_FILENO, Sink::Terminal, {})};
  const ChildProcess child = startChild(setup);
  const int records = child.end(STDOUT_FILENO);
  fcntl(child.terminal, F_SETFL, fcntl(child.terminal, F_GETFL) | O_NONBLOCK);
  std::string terminal;
  const auto collect = [&] {
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(child.terminal, buffer, sizeof buffer)) > 0) {
      terminal.append(buffer, static_cast<std::size_t>(got));
    }
  };

  // "C files, R/s, E, P%, T left, DIRECTORY" on the top row.
  std::string line;
  const auto deadline = std::chrono::steady_clock::now() + kDeadline;
  while (line.find(" left, ") == std::string::npos && std::chrono::steady_clock::now() < deadline &&
         !hasEnded(child.pid)) {
    pollfd end{child.terminal, POLLIN, 0};
    poll(&end, 1, 20);
    collect();
    TerminalScreen screen(kRows, kColumns);
    screen.feed(terminal);
    line = screen.text(0);
  }
  const bool shown = line.find(" left, ") != std::string::npos;
  // The rest of the records, then the end of the run.
  std::string output;
  {
    char buffer[65536];
    ssize_t got;
    while ((got = ::read(records, buffer, sizeof buffer)) > 0) {
      output.append(buffer, static_cast<std::size_t>(got));
    }
  }
  close(records);
  const ChildEnd end = waitForChild(child.pid);
  collect();
  close(child.terminal);
  ASSERT_TRUE(shown) << terminal;

  unsigned long long count = 0, rate = 0, percent = 0;
  unsigned minutes = 0, seconds = 0, leftMinutes = 0, leftSeconds = 0;
  int used = 0;
  // The figures without the commas that group their thousands.
  std::string figures;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] != ',' || i + 1 == line.size() || line[i + 1] == ' ') figures += line[i];
  }
  ASSERT_EQ(
      std::sscanf(figures.c_str(), "%llu files, %llu/s, %u:%u, %llu%%, %u:%u left, %n", &count,
                  &rate, &minutes, &seconds, &percent, &leftMinutes, &leftSeconds, &used),
      7)
      << line;
  ASSERT_GT(count, 0u) << line;
  ASSERT_LT(count, kNames) << line;
  // The share is that of the names taken so far, whole percents rounded
  // down; the time left the time so far (in whole seconds as shown, so
  // up to a second more) times the bytes left over those read.
  const double elapsed = minutes * 60.0 + seconds, left = leftMinutes * 60.0 + leftSeconds;
  const auto fits = [&](unsigned long long names) {
    const double read = static_cast<double>(names * (kNameBytes + 1));
    const double rest = static_cast<double>(list.size()) - read;
    const auto share = static_cast<unsigned long long>(read * 100 / list.size());
    return share == percent && left >= elapsed * rest / read - 1 &&
           left <= (elapsed + 1) * rest / read + 1;
  };
  EXPECT_TRUE(fits(count) || fits(count + 1)) << line;
  // The directory escaped, the whole line within the 59 cells it has.
  EXPECT_EQ(figures.substr(static_cast<std::size_t>(used)), "held\\033[2J") << line;
  EXPECT_LE(line.size(), static_cast<std::size_t>(kColumns - 1)) << line;
  // Every name got its record, and the line is gone at the end.
  EXPECT_EQ(end.status, 1);
  EXPECT_EQ(static_cast<std::size_t>(std::count(output.begin(), output.end(), '\n')), kNames);
  TerminalScreen after(kRows, kColumns);
  after.feed(terminal);
  EXPECT_EQ(after.text(0), "") << terminal;
}

// A signal sent to a run while its line is on the terminal.
struct SignalRow {
  const char* name;
  int signalNumber;
  bool ignored;  // set to be ignored before the run starts, as nohup does
};

TEST(ProgressLine, ASignalThatEndsTheRunErasesTheLineFirst) {
  const SignalRow rows[] = {
      {"SIGINT (Ctrl-C): the line erased, then the run dies of it", SIGINT, false},
      {"SIGTERM: the line erased, then the run dies of it", SIGTERM, false},
      {"SIGINT ignored by the caller: it stays ignored, the run goes on", SIGINT, true},
  };
  const auto recordOf = [](const std::string& name) { return "0\tzip2\t" + name + "\r\n"; };
  // One row; an ASSERT leaves the row, not the rows after it.
  const auto check = [&recordOf](const SignalRow& row) {
    TemporaryDirectory directory;
    for (const char* name : {"a.zip", "b.zip", "c.zip"})
      directory.write(name, kZip);
    // One job: each record is written as its name is read.
    HeldScan run({"-j", "1"}, Sink::Terminal, Sink::Terminal, directory.path(), kColumns, kRows,
                 row.ignored ? std::vector<int>{row.signalNumber} : std::vector<int>{});
    ASSERT_TRUE(run.give({"a.zip", "b.zip"}));
    std::string records = recordOf("a.zip") + recordOf("b.zip");
    // Whether the line, at count files, is on screen under the records.
    const auto lineShownAfter = [&run, &records](const std::string& count) {
      return [&run, &records, start = count + " files, "] {
        TerminalScreen recordsAlone(kRows, kColumns), screen(kRows, kColumns);
        recordsAlone.feed(records);
        screen.feed(run.terminal());
        return screen.text(recordsAlone.cursorRow()).starts_with(start);
      };
    };
    ASSERT_TRUE(run.pollUntil(lineShownAfter("2"))) << run.terminal();

    run.send(row.signalNumber);
    if (row.ignored) {
      // The run takes more names, and its line comes back under their
      // records; the end of the names ends it as ever.
      ASSERT_TRUE(run.give({"c.zip"})) << run.terminal();
      records += recordOf("c.zip");
      ASSERT_TRUE(run.pollUntil(lineShownAfter("3"))) << run.terminal();
      ASSERT_TRUE(run.finish()) << run.terminal();
      EXPECT_EQ(run.status, 0);
    } else {
      ASSERT_TRUE(run.awaitEnd()) << "the run goes on after the signal: " << run.terminal();
      EXPECT_EQ(run.endSignal, row.signalNumber) << "exit status " << run.status;
    }
    // The records in place, no trace of the line, the cursor under the
    // last record.
    expectRecordsAlone(run.terminal(), records);
  };
  for (const SignalRow& row : rows) {
    SCOPED_TRACE(row.name);
    check(row);
  }
}

// Where a run's streams go, its options, and whether the line is drawn.
struct WhereRow {
  const char* name;
  std::vector<std::string> arguments;
  Sink output;
  Sink errors;
  bool drawn;
};

TEST(ProgressLine, DrawnOnlyWhereAskedFor) {
  // The runs that must not draw the line start first: once each run that
  // draws it shows two seconds gone, every run has lasted as long, and one
  // that drew it would have by then.
  const WhereRow rows[] = {
      {"standard error a pipe, by default: none", {}, Sink::Pipe, Sink::Pipe, false},
      {"standard output a terminal, standard error a pipe: none",
       {},
       Sink::Terminal,
       Sink::Pipe,
       false},
      {"--no-progress on a terminal: none",
       {"--no-progress"},
       Sink::Terminal,
       Sink::Terminal,
       false},
      {"standard error a terminal, by default: drawn", {}, Sink::Pipe, Sink::Terminal, true},
      {"--progress, standard error a file: drawn there",
       {"--progress"},
       Sink::Pipe,
       Sink::File,
       true},
  };
  const std::string record = "0\tzip2\ta.zip\n";
  std::vector<std::unique_ptr<TemporaryDirectory>> directories;
  std::vector<std::unique_ptr<HeldScan>> runs;
  for (const WhereRow& row : rows) {
    directories.push_back(std::make_unique<TemporaryDirectory>());
    directories.back()->write("a.zip", kZip);
    runs.push_back(std::make_unique<HeldScan>(row.arguments, row.output, row.errors,
                                              directories.back()->path()));
  }
  // What each run wrote to standard error: its pipe, file or terminal.
  const auto errorsOf = [&](std::size_t i) -> const std::string& {
    return rows[i].errors == Sink::Terminal ? runs[i]->terminal() : runs[i]->errors();
  };
  for (std::size_t i = 0; i < runs.size(); ++i) {
    ASSERT_TRUE(runs[i]->give({"a.zip"})) << rows[i].name;
  }
  for (std::size_t i = 0; i < runs.size(); ++i) {
    if (!rows[i].drawn) continue;
    EXPECT_TRUE(runs[i]->pollUntil([&] {
      return errorsOf(i).find(", 0:02\033[K") != std::string::npos;
    })) << rows[i].name
        << ": " << errorsOf(i);
  }
  for (std::size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(rows[i].name);
    ASSERT_TRUE(runs[i]->finish());
    EXPECT_EQ(runs[i]->status, 0);
    const std::string& errors = errorsOf(i);
    if (rows[i].drawn) {
      // The count may lag: the pool passes a record on when its name's
      // successor is read, or the names end.
      EXPECT_TRUE(errors.starts_with("\r")) << errors;
      EXPECT_NE(errors.find(", 0/s, 0:01\033[K"), std::string::npos) << errors;
      EXPECT_TRUE(errors.ends_with("\r\033[K")) << errors;
    } else if (rows[i].errors == Sink::Terminal) {
      EXPECT_EQ(errors, "0\tzip2\ta.zip\r\n");
    } else {
      EXPECT_EQ(errors, "");
    }
    if (rows[i].output == Sink::Pipe) {
      EXPECT_EQ(runs[i]->output(), record);
    }
  }
}

}  // namespace
}  // namespace vorka::e2e
