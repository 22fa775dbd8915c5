// The file system of one thread of a run: a stream that would wait is
// parked by a worker and taken up where it was left by the run's thread,
// opened once in all; a walk entry that became a stream is no answer; a
// worker refused a descriptor with none to wait for defers its name; the
// run's own thread, refused for the process's limit or the system's, asks
// for one back and opens again; a
// parked stream untouched gives its descriptor back, one touched does not.
#include "scan/engine/scan_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "scan/engine/name_record.h"
#include "support/expected_text.h"
#include "support/fake_system.h"

namespace vorka {
namespace {

using testing::CallLog;
using testing::FakeFile;
using testing::FakeFileSystem;
using testing::header;

struct ThreadFiles {
  CallLog log;
  FakeFileSystem system{log};
  DescriptorGate gate;
  ScanFiles worker{system, &gate, StreamRule::Park};
  ScanFiles run{system, &gate, StreamRule::Wait};
  int waits = 0;  // the run's beforeWaiting calls
  OpenFile workerFile{worker};
  OpenFile runFile{run};

  ThreadFiles() {
    run.setBeforeWaiting([this] { ++waits; });
  }
  long count(const std::string& call) const { return std::count(log.begin(), log.end(), call); }
  // The stream s: a ZIP header in pieces, the read of one piece waiting
  // first (a FIFO without a writer yet when writerLate).
  void plantStream(std::vector<std::size_t> pieces, std::size_t waitingPiece,
                   bool writerLate = false) {
    FakeFile stream(header("PK\x03\x04\x14"), FileKind::Other);
    stream.pieces = std::move(pieces);
    stream.waitsBefore = {waitingPiece};
    stream.writerLate = writerLate;
    system.files["s"] = stream;
  }
  // A worker's examination of name, its parked stream handed over.
  std::optional<ParkedStream> parkedBy(const char* name, NameSource source = NameSource::Given) {
    EXPECT_FALSE(recordOfName(worker, workerFile, name, source)) << "a parked name has no record";
    std::optional<ParkedStream> parked = worker.takeParked();
    if (parked) gate.settleStanding();
    return parked;
  }
};

TEST(ScanFiles, AStreamParkedByAWorkerIsReadOnInItsTurnOpenedOnce) {
  // Each row: how the stream delivers (bytes in pieces, which piece's read
  // waits), and what the worker had read before it parked the stream.
  struct Row {
    const char* what;
    std::vector<std::size_t> pieces;
    std::size_t waitingPiece;
    const char* readBefore;
  };
  const Row rows[] = {
      {"nothing before the wait", {45}, 0, ""},
      {"two bytes, then a wait", {2, 43}, 1, "PK"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ThreadFiles files;
    files.plantStream(row.pieces, row.waitingPiece);
    std::optional<ParkedStream> parked = files.parkedBy("s");
    ASSERT_TRUE(parked);
    EXPECT_EQ(parked->bytes, row.readBefore);
    EXPECT_EQ(parked->path, "s");
    EXPECT_EQ(files.count("wait"), 0) << "the worker never waits";
    EXPECT_EQ(files.gate.standing(), 1);
    EXPECT_EQ(files.system.openCount(), 1u) << "the stream stays open for its turn";

    const std::optional<ScanRecord> record =
        recordOfName(files.run, files.runFile, "s", NameSource::Given, &*parked);
    ASSERT_TRUE(record);
    EXPECT_EQ(formatWord(*record), "zip2") << "the bytes read before the wait are not lost";
    EXPECT_EQ(files.count("open s"), 1) << "a FIFO opened twice would have two readers";
    EXPECT_EQ(files.count("wait"), 1);
    EXPECT_EQ(files.waits, 1) << "the records before it go out first";
    EXPECT_EQ(files.system.openCount(), 0u);
    EXPECT_EQ(files.gate.standing(), 0);
    EXPECT_EQ(files.gate.passing(), 0u);
  }
}

TEST(ScanFiles, AStreamReadOnPastItsFirstBytesIsTheRunsThreadsToRead) {
  // The confirming examination reads a stream on to its window. words.arj
  // (arj 3.10) has its main header's end past the first 45 bytes; it comes
  // in pieces of 45 and 10 bytes at once, the rest only after a wait. A
  // worker that read on past the 45 would keep only those for the run's
  // thread, and the 10 after them would be lost.
  std::ifstream fixture(VORKA_FIXTURES "/words.arj", std::ios::binary);
  const std::string arj{std::istreambuf_iterator<char>(fixture), {}};
  ASSERT_GT(arj.size(), 100u);
  ThreadFiles files;
  FakeFile stream(arj, FileKind::Other);
  stream.pieces = {45, 10, arj.size()};
  stream.waitsBefore = {2};
  files.system.files["s"] = stream;
  EXPECT_FALSE(recordOfName(files.worker, files.workerFile, "s", NameSource::Given, nullptr,
                            nullptr, Examination::Confirming));
  std::optional<ParkedStream> parked = files.worker.takeParked();
  ASSERT_TRUE(parked) << "the worker leaves the rest to the run's thread";
  files.gate.settleStanding();
  EXPECT_EQ(parked->bytes.size(), 45u);
  EXPECT_EQ(files.count("wait"), 0) << "the worker never waits";

  const std::optional<ScanRecord> record = recordOfName(
      files.run, files.runFile, "s", NameSource::Given, &*parked, nullptr, Examination::Confirming);
  ASSERT_TRUE(record);
  EXPECT_EQ(formatWord(*record), "arj");
  EXPECT_EQ(record->basis, "main header");
  EXPECT_EQ(files.count("open s"), 1);
  EXPECT_EQ(files.system.openCount(), 0u);
}

TEST(ScanFiles, AWalkEntryThatBecameAStreamOrALinkIsNoAnswer) {
  ThreadFiles files;
  FakeFile fifo(header("PK\x03\x04\x14"), FileKind::Other);
  fifo.waitsBefore = {0};
  files.system.files["fifo"] = fifo;
  FakeFile link(header("PK\x03\x04\x14"));
  link.symbolicLink = true;
  files.system.files["link"] = link;
  for (ScanFiles* thread : {&files.worker, &files.run}) {
    OpenFile file(*thread);
    for (const char* name : {"fifo", "link"}) {
      SCOPED_TRACE(name);
      EXPECT_FALSE(recordOfName(*thread, file, name, NameSource::Walk));
      EXPECT_TRUE(thread->replaced());
      EXPECT_FALSE(thread->parked());
    }
  }
  EXPECT_EQ(files.count("wait"), 0);
  EXPECT_EQ(files.waits, 0);
  EXPECT_EQ(files.system.openCount(), 0u);
}

TEST(ScanFiles, AWalkEntryThatBecameADeviceIsNoAnswerToTheConfirmingExamination) {
  // A device put in a listed file's place answers its reads at once, as
  // /dev/zero does; the confirming examination, which asks what the file
  // is, takes it for replaced and reads no more of it.
  ThreadFiles files;
  files.system.files["dev"] = FakeFile(std::string(100000, '\0'), FileKind::CharacterDevice);
  for (ScanFiles* thread : {&files.worker, &files.run}) {
    OpenFile file(*thread);
    files.log.clear();
    EXPECT_FALSE(recordOfName(*thread, file, "dev", NameSource::Walk, nullptr, nullptr,
                              Examination::Confirming));
    EXPECT_TRUE(thread->replaced());
    EXPECT_EQ(files.count("read 45"), 1) << "nothing read past the first bytes";
  }
  EXPECT_EQ(files.system.openCount(), 0u);
}

TEST(ScanFiles, AWorkerRefusedWithNothingToWaitForDefersTheName) {
  ThreadFiles files;
  files.system.files["list"] = FakeFile("a.zip\n");
  files.system.files["a.zip"] = FakeFile(header("PK\x03\x04\x14"));
  const OpenAnswer list = files.run.openList("list");
  ASSERT_GE(list.handle, 0);
  EXPECT_EQ(files.gate.standing(), 1) << "the list stands while it is read";
  files.system.openLimit = 1;
  EXPECT_FALSE(recordOfName(files.worker, files.workerFile, "a.zip", NameSource::Given));
  EXPECT_TRUE(files.worker.deferred());
  // The run's own thread gets the refusal, as one thread does, having
  // asked for a descriptor to be given back.
  int asked = 0;
  files.run.setOnStarved([&] { return ++asked, false; });
  const std::optional<ScanRecord> record =
      recordOfName(files.run, files.runFile, "a.zip", NameSource::Given);
  ASSERT_TRUE(record);
  EXPECT_EQ(formatWord(*record).rfind("error-", 0), 0u) << formatWord(*record);
  EXPECT_EQ(asked, 1);
  files.run.close(list.handle);
  EXPECT_EQ(files.gate.standing(), 0);
}

TEST(ScanFiles, TheRunsThreadRefusedForEitherLimitOpensAgainOnceOneIsGivenBack) {
  for (const int limitError : {EMFILE, ENFILE}) {
    SCOPED_TRACE(limitError == EMFILE ? "EMFILE" : "ENFILE");
    ThreadFiles files;
    files.system.files["a.zip"] = FakeFile(header("PK\x03\x04\x14"));
    files.system.openLimit = 0;
    files.system.limitError = limitError;
    // The worker that held the descriptor gives it back when asked.
    int asked = 0;
    files.run.setOnStarved([&] {
      files.system.openLimit = 1;
      return ++asked, true;
    });
    const std::optional<ScanRecord> record =
        recordOfName(files.run, files.runFile, "a.zip", NameSource::Given);
    ASSERT_TRUE(record);
    EXPECT_TRUE(record->verdict) << formatWord(*record);
    EXPECT_EQ(asked, 1);
  }
}

TEST(ScanFiles, OnlyAnUntouchedParkedStreamGivesItsDescriptorBack) {
  // What has come to the stream between the park and the run's thread's
  // want of a descriptor.
  enum class Since { Nothing, AWriter, Bytes };
  struct Row {
    const char* what;
    bool writerLate;  // a FIFO with no writer yet when parked
    std::vector<std::size_t> pieces;
    std::size_t waitingPiece;
    Since since;
    bool closed;
    const char* bytes;  // the parked stream's bytes after
  };
  const Row rows[] = {
      {"no writer has come: closed, opened afresh in its turn",
       true,
       {45},
       0,
       Since::Nothing,
       true,
       ""},
      {"bytes were read before the wait: kept", false, {2, 43}, 1, Since::Nothing, false, "PK"},
      {"a writer was there, no bytes yet: kept", false, {45}, 0, Since::Nothing, false, ""},
      {"a writer came since: kept", true, {45}, 0, Since::AWriter, false, ""},
      {"bytes came since: kept, and the bytes with it",
       true,
       {2, 43},
       0,
       Since::Bytes,
       false,
       "PK"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ThreadFiles files;
    files.plantStream(row.pieces, row.waitingPiece, row.writerLate);
    std::optional<ParkedStream> parked = files.parkedBy("s");
    ASSERT_TRUE(parked);
    FakeFile& now = files.system.files["s"];
    if (row.since == Since::AWriter) now.writerLate = false;
    if (row.since == Since::Bytes) now.waitsBefore.clear();
    EXPECT_EQ(files.run.closeIfUntouched(*parked), row.closed);
    EXPECT_EQ(files.system.openCount(), row.closed ? 0u : 1u);
    EXPECT_EQ(files.gate.standing(), row.closed ? 0 : 1);
    EXPECT_EQ(parked->bytes, row.bytes);
    if (!row.closed) files.run.close(parked->handle), parked->lease.letGo();
  }
}

}  // namespace
}  // namespace vorka
