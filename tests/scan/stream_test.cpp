// Streams read by the real binaries: a pipe on standard input, a /dev/fd
// name and a named FIFO, each delivering nothing, one piece or several,
// with the writer's end coming while the reader waits. Each piece and the
// end are given only once the reader sleeps in the kernel waiting for
// bytes, so that every case is the one its name says, whatever the timing.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/process.h"
#include "scan_process.h"
#include "stream_reader.h"
#include "support/expected_text.h"

namespace vorka::e2e {
namespace {

using testing::expectedPreamble;

constexpr StreamSource kSources[] = {StreamSource::StandardInput, StreamSource::DescriptorName,
                                     StreamSource::NamedFifo};

const char* sourceLabel(StreamSource source) {
  switch (source) {
    case StreamSource::StandardInput:
      return "a pipe on standard input";
    case StreamSource::DescriptorName:
      return "a /dev/fd name";
    case StreamSource::NamedFifo:
      break;
  }
  return "a named FIFO";
}

// The name as vorka shows it: a-z upper-cased.
std::string shown(std::string name) {
  for (char& byte : name) {
    if (byte >= 'a' && byte <= 'z') byte = static_cast<char>(byte - 'a' + 'A');
  }
  return name;
}

// Runs options on its stream, giving pieces one by one and then the end,
// each once the run waits for bytes. Returns false (the check has failed)
// when the run ended or stopped waiting too early, or waited after the end.
bool feed(StreamReader& reader, const std::vector<std::string>& pieces) {
  for (const std::string& piece : pieces) {
    if (!reader.waitUntilWaiting()) {
      ADD_FAILURE() << "the run did not wait for the piece " << ::testing::PrintToString(piece);
      reader.kill();
      return false;
    }
    if (!reader.write(piece)) {
      ADD_FAILURE() << "the piece could not be written";
      reader.kill();
      return false;
    }
  }
  if (!reader.waitUntilWaiting()) {
    ADD_FAILURE() << "the run did not wait for the end of the stream";
    reader.kill();
    return false;
  }
  reader.closeStream();
  if (!reader.finish()) {
    ADD_FAILURE() << "the run still waited after the end of the stream";
    return false;
  }
  return true;
}

// What a named stream delivers, and the verdict of those bytes.
struct DeliveryRow {
  const char* name;
  std::vector<std::string> pieces;
  int status;
  std::string format;       // vorka-scan's FORMAT field
  std::string verdictLine;  // vorka's output after the name, or after its preamble
  bool zipFamily;
};

const DeliveryRow kDeliveries[] = {
    {"nothing", {}, 98, "unknown", "UnKnown!!\r\n", false},
    {"one piece", {"PK\x03\x04\x14"}, 0, "zip2", "", true},
    {"several pieces", {"P", "K\x03\x04", "\x0A"}, 1, "zip1", "", true},
    {"several pieces of ARJ", {"\x60", "\xEA"}, 11, "arj", "ARJ 2.xx (.ARJ)\r\n", false},
};

std::string vorkaOutput(const DeliveryRow& row, const std::string& name) {
  if (!row.zipFamily) return expectedPreamble(shown(name)) + row.verdictLine;
  return (row.status == 0 ? "PkZip 2.00 Or higher .ZIP'ed " : "PkZip 1.10 Or lower .ZIP'ed ") +
         shown(name) + "\r\n";
}

// The record vorka-scan writes for the stream named name.
std::string scanRecord(const DeliveryRow& row, const std::string& name) {
  return std::to_string(row.status) + "\t" + row.format + "\t" + name + "\n";
}

TEST(Streams, EachCommandGivesTheAnswerOfWhatTheStreamDelivered) {
  // vorka ends with the verdict's status; vorka-scan with 0 (every name got
  // a verdict), the verdict in its record.
  const struct {
    const char* name;
    const char* binary;
    bool statusIsTheVerdict;
    std::string (*expectedOutput)(const DeliveryRow&, const std::string&);
  } commands[] = {
      {"vorka", vorkaBinary(), true, vorkaOutput},
      {"vorka-scan", scanBinary(), false, scanRecord},
  };
  for (const auto& command : commands) {
    for (const StreamSource source : kSources) {
      for (const DeliveryRow& row : kDeliveries) {
        SCOPED_TRACE(std::string(command.name) + ", " + sourceLabel(source) + ", " + row.name);
        TemporaryDirectory directory;
        StreamReader reader({.binary = command.binary,
                             .arguments = {"STREAM"},
                             .directory = directory.path(),
                             .source = source});
        if (!feed(reader, row.pieces)) continue;
        EXPECT_EQ(reader.status, command.statusIsTheVerdict ? row.status : 0);
        EXPECT_EQ(reader.output, command.expectedOutput(row, streamName(source)));
      }
    }
  }
}

TEST(Streams, ANameListIsReadToTheWritersEnd) {
  const std::string kZip = testing::header("PK\x03\x04\x14");
  const struct {
    const char* name;
    std::vector<std::string> options;
    std::vector<std::string> pieces;
    std::string records;
    int status;
  } rows[] = {
      {"nothing", {"-f"}, {}, "", 0},
      {"one piece, the last name without its line end",
       {"-f"},
       {"a.zip\nnope"},
       "0\tzip2\ta.zip\n99\tmissing\tnope\n",
       1},
      {"several pieces, names cut between them",
       {"-f"},
       {"a.z", "ip\nno", "pe\n"},
       "0\tzip2\ta.zip\n99\tmissing\tnope\n",
       1},
      {"NUL-separated, one piece",
       {"-0", "-f"},
       {std::string("a.zip\0nope", 10)},
       std::string("0\tzip2\ta.zip\0"
                   "99\tmissing\tnope\0",
                   29),
       1},
      {"NUL-separated, several pieces",
       {"-0", "-f"},
       {"a.", std::string("zip\0", 4), "nope"},
       std::string("0\tzip2\ta.zip\0"
                   "99\tmissing\tnope\0",
                   29),
       1},
  };
  for (const StreamSource source : kSources) {
    for (const auto& row : rows) {
      SCOPED_TRACE(std::string(sourceLabel(source)) + ", " + row.name);
      TemporaryDirectory directory;
      directory.write("a.zip", kZip);
      std::vector<std::string> arguments = row.options;
      arguments.push_back("STREAM");
      StreamReader reader({.binary = scanBinary(),
                           .arguments = arguments,
                           .directory = directory.path(),
                           .source = source});
      if (!feed(reader, row.pieces)) continue;
      EXPECT_EQ(reader.status, row.status);
      EXPECT_EQ(reader.output, row.records);
    }
  }
}

TEST(Streams, RecordsDecidedBeforeAWaitAreWrittenFirst) {
  const std::string kZip = testing::header("PK\x03\x04\x14");
  const std::string kArj = testing::header("\x60\xEA");
  // A hundred files before the FIFO, for the runs under a limit: the
  // records of them all come before the wait.
  std::vector<std::string> hundred = {"-j", "2"};
  std::string hundredRecords;
  for (int i = 10; i < 110; ++i) {
    hundred.push_back("f" + std::to_string(i) + ".zip");
    hundredRecords += "0\tzip2\t" + hundred.back() + "\n";
  }
  hundred.push_back("STREAM");
  std::vector<std::string> hundredByDefault(hundred.begin() + 2, hundred.end());
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    std::string before;  // the stream's bytes before the wait is looked at
    std::string after;   // and after it
    std::string beforeTheWait;
    std::string all;
    long openFileLimit = 0;  // 4: one descriptor beyond the standard streams
  } rows[] = {
      {"a FIFO among the names",
       {"-j", "1", "a.zip", "b.arj", "STREAM"},
       "",
       "",
       "0\tzip2\ta.zip\n11\tarj\tb.arj\n",
       "0\tzip2\ta.zip\n11\tarj\tb.arj\n98\tunknown\tfifo\n"},
      {"a list whose writer is slow",
       {"-f", "STREAM"},
       "a.zip\nb.a",
       "rj",
       "0\tzip2\ta.zip\n",
       "0\tzip2\ta.zip\n11\tarj\tb.arj\n"},
      {"a list whose writer is slow, one thread",
       {"-j", "1", "-f", "STREAM"},
       "a.zip\nb.a",
       "rj",
       "0\tzip2\ta.zip\n",
       "0\tzip2\ta.zip\n11\tarj\tb.arj\n"},
      {"a list whose writer is slow, threads",
       {"-j", "4", "-f", "STREAM"},
       "a.zip\nb.a",
       "rj",
       "0\tzip2\ta.zip\n",
       "0\tzip2\ta.zip\n11\tarj\tb.arj\n"},
      {"a FIFO among threads",
       {"-j", "4", "a.zip", "b.arj", "STREAM"},
       "",
       "",
       "0\tzip2\ta.zip\n11\tarj\tb.arj\n",
       "0\tzip2\ta.zip\n11\tarj\tb.arj\n98\tunknown\tfifo\n"},
      {"a FIFO after a hundred files, threads under a tight limit", hundred, "", "", hundredRecords,
       hundredRecords + "98\tunknown\tfifo\n", 4},
      {"a FIFO after a hundred files, the default threads under a tight limit", hundredByDefault,
       "", "", hundredRecords, hundredRecords + "98\tunknown\tfifo\n", 4},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.openFileLimit != 0 && !VORKA_LIMITS_TESTED) continue;  // the sanitizers' descriptors
    TemporaryDirectory directory;
    directory.write("a.zip", kZip);
    directory.write("b.arj", kArj);
    for (int i = 10; i < 110; ++i)
      directory.write("f" + std::to_string(i) + ".zip", kZip);
    StreamReader reader({.binary = scanBinary(),
                         .arguments = row.arguments,
                         .directory = directory.path(),
                         .source = StreamSource::NamedFifo,
                         .openFileLimit = row.openFileLimit});
    ASSERT_TRUE(reader.waitUntilWaiting());
    if (!row.before.empty()) {
      ASSERT_TRUE(reader.write(row.before));
      ASSERT_TRUE(reader.waitUntilWaiting());
    }
    EXPECT_EQ(reader.outputSoFar(), row.beforeTheWait);
    if (!row.after.empty()) {
      ASSERT_TRUE(reader.write(row.after));
      ASSERT_TRUE(reader.waitUntilWaiting());
    }
    reader.closeStream();
    ASSERT_TRUE(reader.finish());
    EXPECT_EQ(reader.output, row.all);
  }
}

// The descriptors open in the table of task tid of process pid, by number.
std::vector<std::string> descriptorsOf(pid_t pid, const std::string& tid) {
  std::vector<std::string> open;
  const std::string folder = "/proc/" + std::to_string(pid) + "/task/" + tid + "/fd";
  if (DIR* const listing = opendir(folder.c_str())) {
    while (const dirent* const entry = readdir(listing)) {
      if (entry->d_name[0] != '.') open.emplace_back(entry->d_name);
    }
    closedir(listing);
  }
  std::sort(open.begin(), open.end());
  return open;
}

TEST(Streams, AWorkerWithATableOfItsOwnHoldsNoneOfTheRunsDescriptors) {
  // While the run waits for a FIFO in its turn (parked by a worker and
  // handed over), a worker that took a table of its own holds neither the
  // FIFO nor the standard streams' copies but standard error: only its
  // socket. Every other thread shares the run's table.
  TemporaryDirectory directory;
  directory.write("a.zip", testing::header("PK\x03\x04\x14"));
  directory.write("b.arj", testing::header("\x60\xEA"));
  StreamReader reader({.binary = scanBinary(),
                       .arguments = {"-j", "4", "a.zip", "b.arj", "STREAM", "a.zip", "b.arj"},
                       .directory = directory.path(),
                       .source = StreamSource::NamedFifo});
  ASSERT_TRUE(reader.waitUntilWaiting());
  const std::vector<std::string> run = descriptorsOf(reader.pid(), std::to_string(reader.pid()));
  int ownTables = 0;
  const std::string tasks = "/proc/" + std::to_string(reader.pid()) + "/task";
  if (DIR* const listing = opendir(tasks.c_str())) {
    while (const dirent* const entry = readdir(listing)) {
      if (entry->d_name[0] == '.') continue;
      const std::vector<std::string> held = descriptorsOf(reader.pid(), entry->d_name);
      if (held == run) continue;
      ++ownTables;
      EXPECT_EQ(held.size(), 2u) << "task " << entry->d_name;
      EXPECT_EQ(std::count(held.begin(), held.end(), "2"), 1) << "task " << entry->d_name;
    }
    closedir(listing);
  }
  // The pool starts its workers as the names need them: at least one.
  if (!VORKA_ONE_DESCRIPTOR_TABLE) {
    EXPECT_GE(ownTables, 1);
  }
  reader.closeStream();
  ASSERT_TRUE(reader.finish());
  EXPECT_EQ(reader.output,
            "0\tzip2\ta.zip\n11\tarj\tb.arj\n98\tunknown\tfifo\n0\tzip2\ta.zip\n11\tarj\tb.arj\n");
}

TEST(Streams, ARemovedCurrentDirectoryIsAskedForAgain) {
  // vorka-scan has asked for its directory (for a.zip) when the directory
  // goes; b.zip, read from the list after that, gets vorka's answer from a
  // removed directory, not "missing".
  TemporaryDirectory base;
  const std::string gone = base.path() + "/gone";
  ASSERT_EQ(mkdir(gone.c_str(), 0755), 0);
  const std::string kZip = testing::header("PK\x03\x04\x14");
  std::ofstream(gone + "/a.zip", std::ios::binary) << kZip;
  StreamReader reader({.binary = scanBinary(),
                       .arguments = {"a.zip", "-f", "STREAM"},
                       .directory = gone,
                       .source = StreamSource::StandardInput});
  ASSERT_TRUE(reader.waitUntilWaiting());
  ASSERT_EQ(unlink((gone + "/a.zip").c_str()), 0);
  ASSERT_EQ(rmdir(gone.c_str()), 0);
  ASSERT_TRUE(reader.write("b.zip\n"));
  ASSERT_TRUE(reader.waitUntilWaiting());
  reader.closeStream();
  ASSERT_TRUE(reader.finish());
  EXPECT_EQ(reader.output, "0\tzip2\ta.zip\n255\terror-68\tb.zip\n");
  EXPECT_EQ(reader.status, 1);
}

TEST(Streams, AStreamThatWaitsUnderATightLimitHoldsNoRecordBack) {
  // One descriptor beyond the standard streams, eight threads, and a FIFO
  // after fifty files: the thread that has the FIFO open must not wait for
  // the records before it while another thread waits for its descriptor,
  // or the two wait for each other for ever, the writer come or not.
  if (!VORKA_LIMITS_TESTED) GTEST_SKIP() << "the sanitizers need descriptors the limit takes";
  TemporaryDirectory directory;
  std::vector<std::string> arguments = {"-j", "8"};
  std::string records;
  for (int i = 0; i < 50; ++i) {
    const std::string name = "a" + std::to_string(i) + ".zip";
    directory.write(name, testing::header("PK\x03\x04\x14"));
    arguments.push_back(name);
    records += "0\tzip2\t" + name + "\n";
  }
  arguments.push_back("STREAM");
  records += "98\tunknown\tfifo\n";
  directory.write("b.zip", testing::header("PK\x03\x04\x14"));
  arguments.push_back("b.zip");
  records += "0\tzip2\tb.zip\n";
  StreamReader reader({.binary = scanBinary(),
                       .arguments = arguments,
                       .directory = directory.path(),
                       .source = StreamSource::NamedFifo,
                       .openFileLimit = 4});
  ASSERT_TRUE(reader.waitUntilWaiting()) << "the thread with the FIFO never came to wait on it";
  reader.closeStream();
  ASSERT_TRUE(reader.finish());
  EXPECT_EQ(reader.status, 0);
  EXPECT_EQ(reader.output, records);
}

TEST(Streams, FifosFedInTurnUnderATightLimitEndWithEveryRecord) {
  // Twenty FIFOs that another program feeds one after another, each
  // writer's open waiting for a reader: a thread that held a later FIFO
  // and waited for it, while an earlier one's thread waited for its
  // descriptor, would wait for ever with the writer. No thread but the
  // run's own waits for a stream, and that one only for the stream whose
  // record leads, as one thread does. A hang ends by the time limit, with
  // status 124.
  if (!VORKA_LIMITS_TESTED) GTEST_SKIP() << "the sanitizers need descriptors the limit takes";
  TemporaryDirectory directory;
  std::vector<std::string> names;
  std::string records;
  for (int i = 10; i < 30; ++i) {
    names.push_back("q" + std::to_string(i));
    ASSERT_EQ(mkfifo((directory.path() + "/" + names.back()).c_str(), 0600), 0);
    records += "11\tarj\t" + names.back() + "\n";
  }
  // The writer feeds the FIFOs in turn, without the limit (the shell needs
  // descriptors of its own for a redirection), while the run has it and
  // twenty seconds to end.
  const auto feeding = [](long limit) {
    return "(for f in q1? q2?; do printf '\\140\\352%043d' 0 > $f; done) </dev/null >/dev/null"
           " 2>&1 & writer=$!; prlimit --nofile=" +
           std::to_string(limit) + ":" + std::to_string(limit) +
           " timeout 20 \"$@\"; status=$?; kill $writer 2>/dev/null; exit $status";
  };
  struct Row {
    long limit;
    std::vector<std::string> jobs;
  };
  const Row rows[] = {{4, {}}, {4, {"-j", "2"}}, {6, {"-j", "8"}}, {8, {"-j", "64"}}};
  for (const Row& row : rows) {
    SCOPED_TRACE("ulimit -n " + std::to_string(row.limit) +
                 (row.jobs.empty() ? "" : " -j " + row.jobs[1]));
    ScanOptionsForRun options;
    options.commandPrefix = {"sh", "-c", feeding(row.limit), "sh"};
    options.arguments = row.jobs;
    options.arguments.insert(options.arguments.end(), names.begin(), names.end());
    options.directory = directory.path();
    const ScanResult run = runScanBinary(options);
    EXPECT_EQ(run.status, 0) << "124: the run hung";
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(run.output, records);
  }
}

TEST(Streams, AFifoWhoseWriterIsThereTakesNoDescriptorFromTheNamesBeforeIt) {
  // A stress test, bounded: two files, then a FIFO whose writer is there at
  // once, under ulimit -n 4 with eight threads. A worker that opened the
  // FIFO early and kept it for its turn (its writer attached by then, so
  // that it can no longer be closed unnoticed) held the one descriptor the
  // files before it needed: they got error-75 in about a third of the runs.
  if (!VORKA_LIMITS_TESTED) GTEST_SKIP() << "the sanitizers need descriptors the limit takes";
  TemporaryDirectory directory;
  directory.write("r1.arj", testing::header("\x60\xEA"));
  directory.write("r2.arj", testing::header("\x60\xEA"));
  ASSERT_EQ(mkfifo((directory.path() + "/q1").c_str(), 0600), 0);
  const std::string feeding =
      "(printf 'PK\\003\\004\\024%040d' 0 > q1) </dev/null >/dev/null 2>&1 & writer=$!;"
      " prlimit --nofile=4:4 timeout 20 \"$@\"; status=$?; kill $writer 2>/dev/null;"
      " exit $status";
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ScanOptionsForRun options;
    options.commandPrefix = {"sh", "-c", feeding, "sh"};
    options.arguments = {"-j", "8", "r1.arj", "r2.arj", "q1"};
    options.directory = directory.path();
    const ScanResult run = runScanBinary(options);
    EXPECT_EQ(run.status, 0) << "124: the run hung";
    EXPECT_EQ(run.output, "11\tarj\tr1.arj\n11\tarj\tr2.arj\n0\tzip2\tq1\n");
  }
}

}  // namespace
}  // namespace vorka::e2e
