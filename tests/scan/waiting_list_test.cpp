// Lists that wait for their names, read by the real binary: while a list
// waits, every record decided so far is out. Each name is given once the
// run sleeps in the kernel reading the list, and the output is looked at
// once it sleeps there again: the record of that name must be in it
// already, whatever the timing. An interrupt in the wait loses none.
#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "e2e/process.h"
#include "scan_process.h"
#include "stream_reader.h"
#include "support/expected_text.h"

namespace vorka::e2e {
namespace {

// Ends the test process, failed, when the test it guards has not ended
// within its seconds: a run that waits for ever must not hang the suite.
class TimeLimit {
 public:
  explicit TimeLimit(int seconds)
      : watcher_([this, seconds] {
          std::unique_lock<std::mutex> hold(lock_);
          if (!ended_.wait_for(hold, std::chrono::seconds(seconds), [this] { return done_; })) {
            std::fprintf(stderr, "FAILED: the test did not end within %d seconds\n", seconds);
            std::_Exit(1);
          }
        }) {}
  ~TimeLimit() {
    {
      const std::lock_guard<std::mutex> hold(lock_);
      done_ = true;
    }
    ended_.notify_one();
    watcher_.join();
  }
  TimeLimit(const TimeLimit&) = delete;
  TimeLimit& operator=(const TimeLimit&) = delete;

 private:
  std::mutex lock_;
  std::condition_variable ended_;
  bool done_ = false;
  std::thread watcher_;
};

// How a list reaches the run.
struct ListRow {
  const char* name;
  StreamSource source;
  std::vector<std::string> arguments;  // STREAM: the stream's name
  char separator;
};

const ListRow kLists[] = {
    {"names on standard input", StreamSource::StandardInput, {}, '\n'},
    {"-f -", StreamSource::StandardInput, {"-f", "-"}, '\n'},
    {"-f /dev/fd/5, a pipe", StreamSource::DescriptorName, {"-f", "STREAM"}, '\n'},
    {"-f FIFO", StreamSource::NamedFifo, {"-f", "STREAM"}, '\n'},
    {"-0 on standard input", StreamSource::StandardInput, {"-0"}, '\0'},
    {"-0 -f FIFO", StreamSource::NamedFifo, {"-0", "-f", "STREAM"}, '\0'},
};

const std::vector<std::string> kJobs[] = {{"-j", "1"}, {}};

struct Name {
  std::string name;
  std::string record;  // without its separator
};

const Name kNames[] = {
    {"a.zip", "0\tzip2\ta.zip"},
    {"b.arj", "11\tarj\tb.arj"},
    {"c.zip", "0\tzip2\tc.zip"},
};

// A directory holding the archives kNames name.
void writeArchives(const TemporaryDirectory& directory) {
  directory.write("a.zip", testing::header("PK\x03\x04\x14"));
  directory.write("b.arj", testing::header("\x60\xEA"));
  directory.write("c.zip", testing::header("PK\x03\x04\x14"));
}

std::string jobsLabel(const std::vector<std::string>& jobs) {
  return jobs.empty() ? "threads by default" : "-j " + jobs[1];
}

// Gives reader the names of kNames one at a time, each once the run waits
// for it; after each, once the run waits again, its output must hold the
// records so far. False, the run killed, at the first check that fails.
bool giveEachNameAndSeeItsRecord(StreamReader& reader, char separator) {
  std::string records;
  for (const Name& name : kNames) {
    if (!reader.waitUntilWaiting()) {
      ADD_FAILURE() << "the run did not wait for " << name.name;
      reader.kill();
      return false;
    }
    if (!reader.write(name.name + separator)) {
      ADD_FAILURE() << "the name " << name.name << " could not be written";
      reader.kill();
      return false;
    }
    records += name.record + separator;
    if (!reader.waitUntilWaiting()) {
      ADD_FAILURE() << "the run did not wait for the name after " << name.name;
      reader.kill();
      return false;
    }
    const std::string seen = reader.outputSoFar();
    if (seen != records) {
      ADD_FAILURE() << "waiting after " << name.name << ", the output held "
                    << ::testing::PrintToString(seen) << ", not "
                    << ::testing::PrintToString(records);
      reader.kill();
      return false;
    }
  }
  return true;
}

// vorka-scan in directory, at jobs, its names given as list gives them.
StreamReader readerOf(const ListRow& list, const std::vector<std::string>& jobs,
                      const TemporaryDirectory& directory) {
  std::vector<std::string> arguments = jobs;
  arguments.insert(arguments.end(), list.arguments.begin(), list.arguments.end());
  return StreamReader({.binary = scanBinary(),
                       .arguments = arguments,
                       .directory = directory.path(),
                       .source = list.source});
}

TEST(WaitingLists, EachRecordIsOutBeforeTheNextName) {
  const TimeLimit limit(40);
  for (const ListRow& list : kLists) {
    for (const std::vector<std::string>& jobs : kJobs) {
      SCOPED_TRACE(std::string(list.name) + ", " + jobsLabel(jobs));
      TemporaryDirectory directory;
      writeArchives(directory);
      StreamReader reader = readerOf(list, jobs, directory);
      if (!giveEachNameAndSeeItsRecord(reader, list.separator)) continue;
      reader.closeStream();
      if (!reader.finish()) {
        ADD_FAILURE() << "the run still waited after the end of its list";
        continue;
      }
      EXPECT_EQ(reader.status, 0);
    }
  }
}

TEST(WaitingLists, AnInterruptInTheWaitLosesNoRecord) {
  // Three names, the run waiting for a fourth, then Control-C's SIGINT:
  // the three records are out, and the run dies of the signal.
  const TimeLimit limit(30);
  const ListRow lists[] = {kLists[0], kLists[3]};
  for (const ListRow& list : lists) {
    for (const std::vector<std::string>& jobs : kJobs) {
      SCOPED_TRACE(std::string(list.name) + ", " + jobsLabel(jobs));
      TemporaryDirectory directory;
      writeArchives(directory);
      StreamReader reader = readerOf(list, jobs, directory);
      if (!giveEachNameAndSeeItsRecord(reader, list.separator)) continue;
      ::kill(reader.pid(), SIGINT);
      if (!reader.finish()) {
        ADD_FAILURE() << "the run still waited for names after SIGINT";
        continue;
      }
      EXPECT_EQ(reader.signal, SIGINT);
      EXPECT_EQ(reader.status, -1);
      EXPECT_EQ(reader.output, "0\tzip2\ta.zip\n11\tarj\tb.arj\n0\tzip2\tc.zip\n");
    }
  }
}

}  // namespace
}  // namespace vorka::e2e
