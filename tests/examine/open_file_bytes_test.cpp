// The confirming examination of a named file through the seam: what it
// reads of the file. A file whose header lies in its first bytes costs its
// size and, for a ZIP archive, one read for the header after its first
// entry's data; one whose header lies past them, one read of the file's
// head; one that does not confirm at its start, a read of its end and of
// its stub window, never all of a large file. A refused read or fstat is
// the outcome's failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "examine/examination.h"
#include "examine/header_probe.h"
#include "failures/kernel_errors.h"
#include "support/fake_system.h"
#include "support/many_member_arj.h"
#include "system/forwarding_file_system.h"

namespace vorka {
namespace {

using testing::CallLog;
using testing::FakeFile;
using testing::FakeFileSystem;

std::string fixture(const std::string& name) {
  std::ifstream in(std::string(VORKA_DEEP_FIXTURES) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The count-byte little-endian form of value (count at most 8).
std::string le(std::uint64_t value, std::size_t count) {
  std::string bytes;
  for (std::size_t i = 0; i < count; ++i)
    bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
  return bytes;
}

// A ZIP archive of one stored entry "a" of size bytes: local header, data,
// central header, end record.
std::string storedZip(std::size_t size) {
  const std::string zeros(12, '\0');
  const std::string local = "PK\3\4" + le(10, 2) + zeros + le(size, 4) + le(size, 4) + le(1, 2) +
                            le(0, 2) + "a" + std::string(size, 'd');
  const std::string central = "PK\1\2" + le(10, 2) + le(10, 2) + zeros + le(size, 4) + le(size, 4) +
                              le(1, 2) + zeros + le(0, 4) + "a";
  return local + central + "PK\5\6" + le(0, 4) + le(1, 2) + le(1, 2) + le(central.size(), 4) +
         le(local.size(), 4) + le(0, 2);
}

// The calls on the file after its open and its first read, and the bytes
// read at offsets.
struct Reads {
  std::vector<std::string> calls;
  std::uint64_t bytesAt = 0;
};

Reads readsOf(const CallLog& log) {
  Reads reads;
  auto call = std::find(log.begin(), log.end(), "read 45");
  if (call == log.end()) return reads;
  for (++call; call != log.end() && *call != "close"; ++call) {
    reads.calls.push_back(*call);
    if (call->rfind("pread ", 0) == 0) reads.bytesAt += std::stoull(call->substr(call->rfind(' ')));
  }
  return reads;
}

TEST(ConfirmingExamination, ReadsOnlyWhatTheStartLeavesUndecided) {
  const std::string text = std::string(200 * 1024, 'P');
  struct Row {
    const char* what;
    std::string bytes;
    const char* format;     // the kind word expected
    std::size_t mostCalls;  // after the first read, fstat included
    std::uint64_t mostBytesAt;
  };
  const Row rows[] = {
      {"a ZIP local header within the first bytes, the next header after its data",
       fixture("zip-deflated.zip"), "zip2", 2, 4096},
      {"a ZIP whose first entry runs past the head: 4 bytes after its data, not its end",
       storedZip(100 * 1024), "zip1", 2, 4},
      {"the first part of a split set, its first entry's data running on", fixture("zip-split.z01"),
       "zip2", 1, 0},
      {"an ARJ main header, past them", fixture("arj-default.arj"), "arj", 2, 4096},
      {"an ARC member, and the next member where it says", fixture("several.arc"), "arc6", 3,
       4096 + 64},
      // The other formats' checks: the first 4 KiB (a tar header, a
      // MacBinary one), the ISO 9660 descriptor at 32 KiB.
      {"a text of 200 KiB", text, "unknown", 5, 4096 + 2048 + 65'577 + 72 * 1024},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ASSERT_FALSE(row.bytes.empty());
    CallLog log;
    FakeFileSystem files(log);
    files.files["/data/f"] = FakeFile(row.bytes);
    OpenFile file(files);
    const Outcome outcome = examinePath(files, "/data/f", file, Examination::Confirming);
    ASSERT_EQ(outcome.kind, OutcomeKind::Verdict);
    EXPECT_EQ(factsOf(outcome.confirmation.kind).word, row.format);
    const Reads reads = readsOf(log);
    ASSERT_FALSE(reads.calls.empty());
    EXPECT_EQ(reads.calls.front(), "fstat");
    EXPECT_LE(reads.calls.size(), row.mostCalls) << ::testing::PrintToString(reads.calls);
    EXPECT_LE(reads.bytesAt, row.mostBytesAt) << ::testing::PrintToString(reads.calls);
  }
}

TEST(ConfirmingExamination, WithoutItNothingIsReadPastTheFirstBytes) {
  CallLog log;
  FakeFileSystem files(log);
  files.files["/data/f"] = FakeFile(fixture("arj-sfx.exe"));
  OpenFile file(files);
  const Outcome outcome = examinePath(files, "/data/f", file);
  ASSERT_EQ(outcome.kind, OutcomeKind::Verdict);
  EXPECT_EQ(outcome.verdict, ArchiveKind::Unknown);
  EXPECT_TRUE(readsOf(log).calls.empty()) << "vorka reads 45 bytes and no more";
}

// A regular file whose reads at offsets answer otherwise than the fake's:
// its size told as more than it holds (a file that shrank since), or each
// read past the first bytes refused with readError. A read loop that asks
// on and on at the end is cut off after kMostReads, refused with EIO, so
// that such a loop fails the test and does not hang it.
class ChangedReads final : public ForwardingFileSystem {
 public:
  using ForwardingFileSystem::ForwardingFileSystem;
  static constexpr int kMostReads = 1000;
  std::uint64_t toldSize = 0;  // 0: the file's own
  int readError = 0;
  int reads = 0;

  FileFacts fileFacts(int handle) override {
    FileFacts facts = system_.fileFacts(handle);
    if (toldSize != 0) facts.size = toldSize;
    return facts;
  }
  ReadAnswer readAt(int handle, std::uint64_t offset, std::uint8_t* into,
                    std::size_t count) override {
    if (++reads > kMostReads) return {0, EIO};
    if (readError != 0) return {0, readError};
    return system_.readAt(handle, offset, into, count);
  }
};

// A file that holds fewer bytes than its size says: the reads past its
// end give nothing, and the examination goes on with what there is.
TEST(ConfirmingExamination, AFileShorterThanItsSizeEndsEachRead) {
  CallLog log;
  FakeFileSystem fake(log);
  fake.files["/data/f"] = FakeFile(std::string(300, 'x'));
  ChangedReads files(fake);
  files.toldSize = 200 * 1024;
  OpenFile file(files);
  const Outcome outcome = examinePath(files, "/data/f", file, Examination::Confirming);
  ASSERT_EQ(outcome.kind, OutcomeKind::Verdict) << numberOf(outcome.failure.errorNumber);
  EXPECT_EQ(outcome.confirmation.kind, ArchiveKind::Unknown);
  EXPECT_LE(files.reads, 8);
}

// A read past the first bytes that the kernel refuses is the answer: its
// error number, its errno, raised at the read.
TEST(ConfirmingExamination, ARefusedReadPastTheFirstBytesIsTheFailure) {
  for (const int error : {EIO, EACCES}) {
    SCOPED_TRACE(error);
    CallLog log;
    FakeFileSystem fake(log);
    fake.files["/data/f"] = FakeFile(std::string(100 * 1024, 'x'));
    ChangedReads files(fake);
    files.readError = error;
    OpenFile file(files);
    const Outcome outcome = examinePath(files, "/data/f", file, Examination::Confirming);
    ASSERT_EQ(outcome.kind, OutcomeKind::Failure);
    EXPECT_EQ(outcome.failure.errorNumber, readErrorNumber(error, FileKind::Regular));
    EXPECT_EQ(outcome.failure.systemError, error);
    EXPECT_EQ(outcome.failure.site, RaiseSite::Read);
  }
}

}  // namespace
}  // namespace vorka

namespace vorka {
namespace {

// Counts the members given, holding all of them.
class CountedMembers final : public MemberListing {
 public:
  std::uint64_t count = 0;
  void member(const Member&) override { ++count; }
  bool heldAll() const override { return true; }
  bool walkAgain(const Outcome&) override { return false; }
};

// The member walk of a file reads it a window at a time: a chain of many
// small headers costs a read for each 64 KiB of it, not one a header, and
// every member is given.
TEST(ConfirmingExamination, TheMemberWalkReadsAWindowAtATime) {
  const std::string archive = testing::manyMemberArj(fixture("arj-default.arj"), 4000);
  ASSERT_GT(archive.size(), 500'000U);
  CallLog log;
  FakeFileSystem files(log);
  files.files["/data/f"] = FakeFile(archive);
  OpenFile file(files);
  CountedMembers members;
  const Outcome outcome = examinePath(files, "/data/f", file, Examination::Confirming, &members);
  ASSERT_EQ(outcome.kind, OutcomeKind::Verdict);
  EXPECT_EQ(outcome.confirmation.kind, ArchiveKind::Arj);
  EXPECT_EQ(members.count, 4000U);
  ASSERT_TRUE(outcome.members.has_value());
  EXPECT_EQ(outcome.members->members, 4000U);
  EXPECT_EQ(outcome.members->damage, "");
  const Reads reads = readsOf(log);
  EXPECT_LE(reads.calls.size(), 4 + archive.size() / (64 * 1024) + 1)
      << ::testing::PrintToString(reads.calls);
}

}  // namespace
}  // namespace vorka
