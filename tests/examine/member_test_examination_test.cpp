// The member test in the confirming examination (--test): each member the
// walk gives is tested through a reader of the test's own while the file
// is open, the listing given it with its test, and the outcome carries the
// archive's answer. The walk's views stay as they were across the test; a
// stream's members are tested from the bytes it held; a read refused in a
// member's test is the name's failure.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "examine/examination.h"
#include "examine/open_file_bytes.h"
#include "formats/crc.h"
#include "support/fake_system.h"
#include "system/forwarding_file_system.h"

namespace vorka {
namespace {

using testing::CallLog;
using testing::FakeFile;
using testing::FakeFileSystem;

std::string le(std::uint64_t value, std::size_t count) {
  std::string bytes;
  for (std::size_t i = 0; i < count; ++i)
    bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
  return bytes;
}

struct StoredEntry {
  std::string name;
  std::string data;
  std::uint32_t crc = 0;  // 0: the data's own
};

std::uint32_t crcOf(const std::string& data) {
  const auto* const bytes = reinterpret_cast<const std::uint8_t*>(data.data());
  return crc32Of({bytes, data.size()});
}

// A ZIP archive of stored entries: local headers with their data, central
// headers, end record; each entry's CRC as given.
std::string storedZip(const std::vector<StoredEntry>& entries) {
  std::string locals;
  std::string centrals;
  for (const StoredEntry& entry : entries) {
    const std::uint32_t crc = entry.crc != 0 ? entry.crc : crcOf(entry.data);
    const std::string fields = le(10, 2) + le(0, 2) + le(0, 2) + le(0, 4) + le(crc, 4) +
                               le(entry.data.size(), 4) + le(entry.data.size(), 4) +
                               le(entry.name.size(), 2) + le(0, 2);
    centrals += "PK\1\2" + le(10, 2) + fields + le(0, 2) + le(0, 2) + le(0, 2) + le(0, 4) +
                le(locals.size(), 4) + entry.name;
    locals += "PK\3\4" + fields + entry.name + entry.data;
  }
  return locals + centrals + "PK\5\6" + le(0, 4) + le(entries.size(), 2) + le(entries.size(), 2) +
         le(centrals.size(), 4) + le(locals.size(), 4) + le(0, 2);
}

// An ARC archive of stored (method 2) entries, each CRC-16 as given, and
// the end marker.
std::string storedArc(const std::vector<StoredEntry>& entries) {
  std::string archive;
  for (const StoredEntry& entry : entries) {
    const auto* const bytes = reinterpret_cast<const std::uint8_t*>(entry.data.data());
    const std::uint32_t crc = entry.crc != 0 ? entry.crc : crc16Of({bytes, entry.data.size()});
    std::string name = entry.name;
    name.resize(13, '\0');
    archive += "\x1A\x02" + name + le(entry.data.size(), 4) + le(0x21, 2) + le(0, 2) + le(crc, 2) +
               le(entry.data.size(), 4) + entry.data;
  }
  return archive + std::string("\x1A\0", 2);
}

// Takes each member with its test, and checks that the walk's view of its
// name is still what it was before the member was tested.
class TestedMembers final : public MemberListing {
 public:
  std::vector<std::string> names;
  std::vector<TestAnswer> answers;
  void member(const Member&) override { ADD_FAILURE() << "a member given untested"; }
  void tested(const Member& member, const MemberTest& test) override {
    names.emplace_back(member.name.begin(), member.name.end());
    answers.push_back(test.answer);
  }
  bool heldAll() const override { return true; }
  bool walkAgain(const Outcome&) override { return false; }
  bool testsMembers() const override { return true; }
  MemberTest testOf(ArchiveKind kind, const Member& member, FileBytes& bytes) const override {
    return testMember(kind, member, bytes);
  }
};

Outcome examined(FileSystem& files, const std::string& path, TestedMembers& members) {
  OpenFile file(files);
  return examinePath(files, path, file, Examination::Confirming, &members);
}

TEST(MemberTestExamination, EachMemberIsTestedAndTheArchiveAnswers) {
  const std::string big(200 * 1024, 'd');  // past the walk's window of 64 KiB
  struct Row {
    const char* what;
    FileKind kind;  // of the ARC archive of entries
    std::vector<StoredEntry> entries;
    TestAnswer answer;
    std::vector<TestAnswer> answers;
    const char* damaged;        // the first damaged member's fault, "" for none
    const char* untested = "";  // the first untested member's, "" for none
  };
  const Row rows[] = {
      {"a file of sound members, one larger than the walk's window",
       FileKind::Regular,
       {{"first.txt", big}, {"second.txt", "hello\n"}},
       TestAnswer::Intact,
       {TestAnswer::Intact, TestAnswer::Intact},
       ""},
      {"a file whose second member's CRC is wrong",
       FileKind::Regular,
       {{"first.txt", big}, {"second.txt", "hello\n", 0x5678}},
       TestAnswer::Damaged,
       {TestAnswer::Intact, TestAnswer::Damaged},
       "CRC 5a34, expected 5678"},
      {"a stream held whole",
       FileKind::Other,
       {{"a.txt", "hello\n"}, {"b.txt", "world\n", 0x5678}},
       TestAnswer::Damaged,
       {TestAnswer::Intact, TestAnswer::Damaged},
       "CRC 2caf, expected 5678"},
      // Not damage: the rest of the stream was never read.
      {"a stream whose second member passes the bytes held",
       FileKind::Other,
       {{"a.txt", "hello\n"}, {"b.txt", big}},
       TestAnswer::Unsupported,
       {TestAnswer::Intact, TestAnswer::Unsupported},
       "",
       "past the first 73728 bytes of a stream"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    CallLog log;
    FakeFileSystem files(log);
    files.files["/data/f"] = FakeFile(storedArc(row.entries), row.kind);
    TestedMembers members;
    const Outcome outcome = examined(files, "/data/f", members);
    ASSERT_EQ(outcome.kind, OutcomeKind::Verdict);
    ASSERT_TRUE(outcome.test.has_value());
    EXPECT_EQ(outcome.test->answer(), row.answer);
    EXPECT_EQ(members.answers, row.answers);
    ASSERT_EQ(members.names.size(), row.entries.size());
    for (std::size_t at = 0; at < row.entries.size(); ++at)
      EXPECT_EQ(members.names[at], row.entries[at].name) << "the walk's view of member " << at;
    if (*row.damaged == '\0') {
      EXPECT_FALSE(outcome.test->damaged().has_value());
    } else {
      ASSERT_TRUE(outcome.test->damaged().has_value());
      EXPECT_EQ(outcome.test->damaged()->index, 1U);
      EXPECT_EQ(outcome.test->damaged()->what, row.damaged);
    }
    if (*row.untested == '\0') {
      EXPECT_FALSE(outcome.test->untested().has_value());
    } else {
      ASSERT_TRUE(outcome.test->untested().has_value());
      EXPECT_EQ(outcome.test->untested()->what, row.untested);
    }
  }
}

// Each read at offset refused with EIO: the reads of one member's data
// alone, which only its test asks for.
class RefusedAt final : public ForwardingFileSystem {
 public:
  RefusedAt(FileSystem& system, std::uint64_t offset)
      : ForwardingFileSystem(system), offset_(offset) {}
  ReadAnswer readAt(int handle, std::uint64_t offset, std::uint8_t* into,
                    std::size_t count) override {
    if (offset == offset_) return {0, EIO};
    return system_.readAt(handle, offset, into, count);
  }

 private:
  std::uint64_t offset_;
};

TEST(MemberTestExamination, AReadRefusedInAMembersTestIsTheNamesFailure) {
  CallLog log;
  FakeFileSystem fake(log);
  fake.files["/data/f"] = FakeFile(storedZip({{"a.txt", std::string(100 * 1024, 'a')}}));
  RefusedAt files(fake, 30 + 5);  // where a.txt's data start
  TestedMembers members;
  const Outcome outcome = examined(files, "/data/f", members);
  ASSERT_EQ(outcome.kind, OutcomeKind::Failure);
  EXPECT_EQ(outcome.failure.systemError, EIO);
  EXPECT_EQ(outcome.failure.site, RaiseSite::Read);
}

// A file of no archive, or of a format whose members are not walked (7z,
// gzip), has no walk and no test; but one that starts as one of vorka's
// own archives and confirms as none (cut short, most often) is damaged,
// named by the kind it starts as.
TEST(MemberTestExamination, AFileOfNoWalkedArchiveHasNoTestButACutOneIsDamaged) {
  const std::string zip = storedZip({{"a.txt", std::string(5000, 'a')}});
  const std::string arc = storedArc({{"a.txt", std::string(5000, 'a')}});
  struct Row {
    const char* what;
    std::string bytes;
    ArchiveKind kind;
    const char* damage;  // the test's, "" for no test
  };
  const Row rows[] = {
      {"a text", "plain text, no archive\n", ArchiveKind::Unknown, ""},
      {"a gzip file",
       std::string("\x1f\x8b\x08\0\0\0\0\0\0\x03\xcb\x48\xcd\xc9\xc9\xe7\x02\0"
                   "\x20\x30\x3a\x36\x06\0\0\0",
                   26),
       ArchiveKind::Gzip, ""},
      {"a text that begins as a ZIP signature does not", "PK is a text\n" + std::string(200, 'x'),
       ArchiveKind::Unknown, ""},
      {"a ZIP cut inside its first entry", zip.substr(0, 3000), ArchiveKind::Unknown,
       "starts as zip, its headers not confirmed"},
      {"an ARC cut inside its first member", arc.substr(0, 3000), ArchiveKind::Unknown,
       "starts as arc, its headers not confirmed"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    CallLog log;
    FakeFileSystem files(log);
    files.files["/data/f"] = FakeFile(row.bytes);
    TestedMembers members;
    const Outcome outcome = examined(files, "/data/f", members);
    ASSERT_EQ(outcome.kind, OutcomeKind::Verdict);
    EXPECT_EQ(outcome.confirmation.kind, row.kind);
    EXPECT_FALSE(outcome.members.has_value()) << "a walk of no archive";
    if (*row.damage == '\0') {
      EXPECT_FALSE(outcome.test.has_value());
    } else {
      ASSERT_TRUE(outcome.test.has_value());
      EXPECT_EQ(outcome.test->answer(), TestAnswer::Damaged);
      EXPECT_EQ(outcome.test->walkDamage(), row.damage);
    }
  }
}

// A listing that does not test is given its members untested, and the
// outcome has no test.
TEST(MemberTestExamination, AListingThatDoesNotTestGetsNoTest) {
  struct Listed final : MemberListing {
    int count = 0;
    void member(const Member&) override { ++count; }
    bool heldAll() const override { return true; }
    bool walkAgain(const Outcome&) override { return false; }
  };
  CallLog log;
  FakeFileSystem fake(log);
  fake.files["/data/f"] = FakeFile(storedZip({{"a.txt", std::string(100 * 1024, 'a')}}));
  RefusedAt files(fake, 30 + 5);
  Listed listed;
  OpenFile file(files);
  const Outcome outcome = examinePath(files, "/data/f", file, Examination::Confirming, &listed);
  ASSERT_EQ(outcome.kind, OutcomeKind::Verdict);
  EXPECT_EQ(listed.count, 1);
  EXPECT_FALSE(outcome.test.has_value());
}

// The members of one file are decoded up to 64 GiB of declared sizes in
// all: sixteen ARC members declaring 4 GiB less a byte each are decoded
// (each a byte, short of its size), the seventeenth, past the bound, not.
TEST(MemberTestExamination, AFilesMembersAreDecodedUpToTheBound) {
  std::string archive;
  for (int i = 0; i < 17; ++i) {
    std::string name = "M" + std::to_string(i);
    name.resize(13, '\0');
    archive +=
        "\x1A\x02" + name + le(1, 4) + le(0x21, 2) + le(0, 2) + le(0, 2) + le(0xFFFFFFFF, 4) + "x";
  }
  archive += std::string("\x1A\0", 2);
  CallLog log;
  FakeFileSystem files(log);
  files.files["/data/f"] = FakeFile(archive);
  TestedMembers members;
  const Outcome outcome = examined(files, "/data/f", members);
  ASSERT_EQ(outcome.kind, OutcomeKind::Verdict);
  ASSERT_EQ(members.answers.size(), 17U);
  for (std::size_t i = 0; i < 16; ++i) {
    EXPECT_EQ(members.answers[i], TestAnswer::Damaged) << "member " << i;
  }
  EXPECT_EQ(members.answers[16], TestAnswer::Unsupported);
  ASSERT_TRUE(outcome.test.has_value());
  ASSERT_TRUE(outcome.test->untested().has_value());
  EXPECT_EQ(outcome.test->untested()->what, "past the 64 GiB a file's members are tested for");
}

}  // namespace
}  // namespace vorka
