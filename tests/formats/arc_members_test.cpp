// The ARC member walk on crafted bytes: what each member gives, every
// damage with its phrase, and the hostile chains (size-0 members by the
// hundred thousand, members far apart) answered in reads that grow with
// the file, not with the members times the file.
#include "formats/arc_members.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/file_bytes.h"
#include "formats/member_walk.h"
#include "header_bytes.h"

namespace vorka {
namespace {

using testing::appendLe;
using testing::Bytes;
using testing::RecordingBytes;

const Bytes kEndMark("\x1a\x00", 2);

// 2001-02-03 04:05:06 as DOS stores it.
constexpr std::uint16_t kDate = (21 << 9) | (2 << 5) | 3;
constexpr std::uint16_t kTime = (4 << 11) | (5 << 5) | 3;

// A member of method whose name field is the 13 bytes nameField, holding
// data; its packed size that of data unless given. Method 1's header
// lacks the original size.
Bytes member(int method, const Bytes& nameField, const Bytes& data,
             std::optional<std::uint32_t> packedSize = std::nullopt, std::uint32_t size = 0,
             std::uint16_t crc = 0xBEEF) {
  Bytes bytes = "\x1a";
  bytes.push_back(static_cast<char>(method));
  bytes += nameField;
  appendLe(bytes, packedSize.value_or(static_cast<std::uint32_t>(data.size())), 4);
  appendLe(bytes, kDate, 2);
  appendLe(bytes, kTime, 2);
  appendLe(bytes, crc, 2);
  if (method != 1) appendLe(bytes, size, 4);
  return bytes + data;
}

// name, then NULs to 13 bytes.
Bytes field(const Bytes& name) { return name + Bytes(13 - name.size(), '\0'); }

// A stored member named name holding data.
Bytes stored(const Bytes& name, const Bytes& data = "data\n") {
  return member(2, field(name), data, std::nullopt, static_cast<std::uint32_t>(data.size()));
}

// What the sink was given of each member, its views copied while valid.
struct Given {
  std::uint64_t index;
  Bytes name;
  NameCoding coding;
  std::uint64_t size;
  std::uint64_t packed;
  std::string method;
  std::uint32_t methodNumber;
  std::uint32_t crc;
  std::uint8_t crcDigits;
  std::optional<StoredTime> modified;
  bool flagged;
  std::uint64_t dataAt;
  std::string host;
};

class Recorded final : public MemberSink {
 public:
  void member(const Member& m) override {
    given.push_back({m.index, Bytes(m.name.begin(), m.name.end()), m.coding, m.size, m.packed,
                     std::string(m.method), m.methodNumber, m.crc, m.crcDigits, m.modified,
                     m.encrypted || m.directory || m.label, m.dataAt, std::string(m.host)});
  }
  std::vector<Given> given;
};

// Counts and checks, holding nothing: for the long chains.
class Counted final : public MemberSink {
 public:
  void member(const Member& m) override {
    EXPECT_EQ(m.index, count);
    ++count;
  }
  std::uint64_t count = 0;
};

TEST(ArcMembers, EachMemberAsItsHeaderStoresIt) {
  // Method 1 (the old stored form, 25 bytes), then a crunched member whose
  // name field holds a byte above 0x7F and, after its NUL, what arc's
  // buffer held; then the end mark and bytes after it, which are no
  // member.
  const Bytes first = member(1, field("OLD.TXT"), "old\n", std::nullopt, 0, 0x1234);
  const Bytes second =
      member(8, Bytes("caf\x82.txt\0\x75\x26\x46\xef", 13), "xyz", std::nullopt, 1871, 0x97E1);
  const Bytes archive = first + second + kEndMark + "trailing";
  RecordingBytes bytes(archive, RecordingBytes::Spans::OneAtATime);
  Recorded sink;
  const MemberWalk walk = walkArcMembers(bytes, 0, sink);
  EXPECT_EQ(walk.damage, "");
  EXPECT_FALSE(walk.part);
  ASSERT_EQ(walk.members, 2U);
  ASSERT_EQ(sink.given.size(), 2U);
  const StoredTime when{2001, 2, 3, 4, 5, 6};
  const struct {
    Bytes name;
    std::uint64_t size, packed;
    std::string method;
    std::uint32_t methodNumber, crc;
    std::uint64_t dataAt;
  } expected[] = {
      {"OLD.TXT", 4, 4, "stored", 1, 0x1234, 25},
      {"caf\x82.txt", 1871, 3, "crunched", 8, 0x97E1, first.size() + 29},
  };
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE("member " + std::to_string(i));
    const Given& g = sink.given[i];
    EXPECT_EQ(g.index, i);
    EXPECT_EQ(g.name, expected[i].name);
    EXPECT_EQ(g.coding, NameCoding::CodePage437);
    EXPECT_EQ(g.size, expected[i].size);
    EXPECT_EQ(g.packed, expected[i].packed);
    EXPECT_EQ(g.method, expected[i].method);
    EXPECT_EQ(g.methodNumber, expected[i].methodNumber);
    EXPECT_EQ(g.crc, expected[i].crc);
    EXPECT_EQ(g.crcDigits, 4);
    ASSERT_TRUE(g.modified.has_value());
    EXPECT_EQ(g.modified->year, when.year);
    EXPECT_EQ(g.modified->month, when.month);
    EXPECT_EQ(g.modified->day, when.day);
    EXPECT_EQ(g.modified->hour, when.hour);
    EXPECT_EQ(g.modified->minute, when.minute);
    EXPECT_EQ(g.modified->second, when.second);
    EXPECT_FALSE(g.flagged);
    EXPECT_EQ(g.dataAt, expected[i].dataAt);
    EXPECT_EQ(g.host, "");
  }
}

TEST(ArcMembers, MethodWordsAsArcListsThem) {
  const char* const words[] = {"stored",   "stored",   "packed",   "squeezed",
                               "crunched", "crunched", "crunched", "crunched",
                               "squashed", "crushed",  "distilled"};
  for (int method = 1; method <= 11; ++method) {
    SCOPED_TRACE("method " + std::to_string(method));
    const Bytes archive = member(method, field("A.TXT"), "abc", std::nullopt, 3) + kEndMark;
    RecordingBytes bytes(archive);
    Recorded sink;
    walkArcMembers(bytes, 0, sink);
    ASSERT_EQ(sink.given.size(), 1U);
    EXPECT_EQ(sink.given[0].method, words[method - 1]);
    EXPECT_EQ(sink.given[0].methodNumber, static_cast<std::uint32_t>(method));
  }
}

TEST(ArcMembers, DamageStopsTheWalkAfterTheMembersBeforeIt) {
  const Bytes good = stored("GOOD.TXT");
  const Bytes full = stored("NEXT.TXT");
  struct Row {
    const char* what;
    Bytes archive;
    std::uint64_t members;
    std::string damage;
  };
  const Row rows[] = {
      {"the end mark after the members", good + good + kEndMark, 2, ""},
      {"the end mark alone", kEndMark, 0, ""},
      {"the file ends after a member", good + good, 2, "member 2: no end marker"},
      {"an empty file", "", 0, "member 0: no end marker"},
      {"only the marker", good + "\x1a", 1, "member 1: header past the end of the file"},
      {"marker and method", good + "\x1a\x02", 1, "member 1: header past the end of the file"},
      {"the name not yet ended", good + full.substr(0, 8), 1,
       "member 1: header past the end of the file"},
      {"one byte short of a header", good + full.substr(0, 28), 1,
       "member 1: header past the end of the file"},
      {"one byte short of method 1's header", good + member(1, field("A"), "").substr(0, 24), 1,
       "member 1: header past the end of the file"},
      {"a wrong marker", good + "\x1b" + full.substr(1) + kEndMark, 1,
       "member 1: not a member header"},
      {"method 12", good + "\x1a\x0c" + full.substr(2) + kEndMark, 1,
       "member 1: not a member header"},
      {"an unknown method in a cut header", good + "\x1a\x0c", 1, "member 1: not a member header"},
      {"no NUL within the name's 13 bytes",
       good + member(2, "ABCDEFGHIJKLM", "x", std::nullopt, 1) + kEndMark, 1,
       "member 1: not a member header"},
      {"an empty name", good + member(2, field(""), "x", std::nullopt, 1) + kEndMark, 1,
       "member 1: not a member header"},
      {"a packed size past the end by one", good + member(2, field("BIG"), "abc", 4U, 4), 1,
       "member 1: data past the end of the file"},
      {"the largest packed size", member(2, field("BIG"), "abc", 0xFFFFFFFFU, 3) + kEndMark, 0,
       "member 0: data past the end of the file"},
      {"a packed size that lands within the next header",
       good + member(2, field("A"), "abc", 2U, 3) + good + kEndMark, 2,
       "member 2: not a member header"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    RecordingBytes bytes(row.archive, RecordingBytes::Spans::OneAtATime);
    Counted sink;
    const MemberWalk walk = walkArcMembers(bytes, 0, sink);
    EXPECT_EQ(walk.members, row.members);
    EXPECT_EQ(sink.count, row.members);
    EXPECT_EQ(walk.damage, row.damage);
  }
}

TEST(ArcMembers, WalkFromAnOffsetBehindAProgram) {
  const Bytes program(1000, '\x90');
  const Bytes archive = program + stored("A.TXT") + stored("B.TXT") + kEndMark;
  RecordingBytes bytes(archive);
  Recorded sink;
  const MemberWalk walk = walkArcMembers(bytes, program.size(), sink);
  EXPECT_EQ(walk.damage, "");
  ASSERT_EQ(sink.given.size(), 2U);
  EXPECT_EQ(sink.given[0].dataAt, program.size() + 29);
  EXPECT_EQ(sink.given[1].name, "B.TXT");
  // An offset at or past the file's end: no member, and no end mark.
  for (const std::uint64_t past : {std::uint64_t{archive.size()}, std::uint64_t{1} << 40}) {
    Counted none;
    EXPECT_EQ(walkArcMembers(bytes, past, none).damage, "member 0: no end marker");
    EXPECT_EQ(none.count, 0U);
  }
}

// 100,000 size-0 members, 29 bytes each: read in windows, the bytes read
// a small multiple of the file's, the reads a fraction of the members.
TEST(ArcMembers, ChainOfEmptyMembersInReadsLinearInTheFile) {
  constexpr std::uint64_t kMembers = 100000;
  const Bytes empty = member(2, field("EMPTY.TXT"), "");
  Bytes archive;
  archive.reserve(empty.size() * kMembers + 2);
  for (std::uint64_t i = 0; i < kMembers; ++i)
    archive += empty;
  archive += kEndMark;
  RecordingBytes bytes(archive, RecordingBytes::Spans::OneAtATime);
  Counted sink;
  const MemberWalk walk = walkArcMembers(bytes, 0, sink);
  EXPECT_EQ(walk.damage, "");
  EXPECT_EQ(walk.members, kMembers);
  EXPECT_LE(bytes.bytesRead, 2 * archive.size());
  EXPECT_LE(bytes.reads, kMembers / 100);
}

// Members far apart cost one read each, and never more bytes read than a
// window apiece.
TEST(ArcMembers, MembersFarApartInOneReadEach) {
  constexpr std::uint64_t kMembers = 50;
  const Bytes one = stored("BIG.DAT", Bytes(100000, 'x'));
  Bytes archive;
  for (std::uint64_t i = 0; i < kMembers; ++i)
    archive += one;
  archive += kEndMark;
  RecordingBytes bytes(archive, RecordingBytes::Spans::OneAtATime);
  Recorded sink;
  const MemberWalk walk = walkArcMembers(bytes, 0, sink);
  EXPECT_EQ(walk.damage, "");
  ASSERT_EQ(sink.given.size(), kMembers);
  EXPECT_EQ(sink.given.back().name, "BIG.DAT");
  EXPECT_LE(bytes.reads, kMembers + 1);
  EXPECT_LE(bytes.bytesRead, (kMembers + 1) * 8 * 1024);
}

}  // namespace
}  // namespace vorka
