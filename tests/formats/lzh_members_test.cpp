// The LZH member walk on crafted archives: the fields of each level, the
// damage of each way a chain breaks, the bounds of the extended headers,
// and long chains walked in reads that grow with the members only.
#include "formats/lzh_members.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/member_walk.h"
#include "header_bytes.h"

namespace vorka {
namespace {

using testing::appendLe;
using testing::Bytes;
using testing::RecordingBytes;
using testing::referenceCrc16;
using testing::spanOf;

constexpr std::uint16_t kDosDate = (2024 - 1980) << 9 | 3 << 5 | 5;  // 2024-03-05
constexpr std::uint16_t kDosTime = 10 << 11 | 20 << 5 | 15;          // 10:20:30
constexpr std::uint32_t kUnixTime = 1709634030;                      // 2024-03-05 10:20:30 UTC

// A level-0 or level-1 member: the base header (its checksum right but
// for checksumDelta), level 1's extended headers (each its type and
// data), the data.
struct Level01 {
  int level = 1;
  std::string method = "-lh0-";
  Bytes name = "HELLO.TXT";
  char host = 'M';
  std::vector<Bytes> extensions{};
  Bytes data = "hello\r\n";
  int checksumDelta = 0;
};

Bytes level01(const Level01& fields) {
  std::size_t extensionBytes = 0;
  for (const Bytes& extension : fields.extensions)
    extensionBytes += extension.size() + 2;
  Bytes header = fields.method;
  appendLe(header, fields.data.size() + extensionBytes, 4);
  appendLe(header, fields.data.size(), 4);
  appendLe(header, kDosTime, 2);
  appendLe(header, kDosDate, 2);
  header += '\x20';
  header += static_cast<char>(fields.level);
  header += static_cast<char>(fields.name.size());
  header += fields.name;
  appendLe(header, referenceCrc16(fields.data), 2);
  if (fields.level == 1) {
    header += fields.host;
    appendLe(header, fields.extensions.empty() ? 0 : fields.extensions[0].size() + 2, 2);
  }
  unsigned sum = 0;
  for (const std::uint8_t byte : spanOf(header))
    sum += byte;
  Bytes bytes;
  bytes += static_cast<char>(header.size());
  bytes += static_cast<char>(sum + static_cast<unsigned>(fields.checksumDelta));
  bytes += header;
  for (std::size_t i = 0; i < fields.extensions.size(); ++i) {
    bytes += fields.extensions[i];
    appendLe(bytes, i + 1 == fields.extensions.size() ? 0 : fields.extensions[i + 1].size() + 2, 2);
  }
  return bytes + fields.data;
}

// A level-2 member: the fixed part, the common header (its CRC-16 right
// but for crcDelta) and the extended headers after it, the data.
struct Level2 {
  std::string method = "-lh0-";
  char host = 'U';
  std::vector<Bytes> extensions{Bytes("\x01hello.txt")};
  Bytes data = "hello\n";
  int crcDelta = 0;
};

Bytes level2(const Level2& fields) {
  std::vector<Bytes> extensions{Bytes(3, '\0')};  // the common header: type 0, its CRC
  extensions.insert(extensions.end(), fields.extensions.begin(), fields.extensions.end());
  Bytes header;
  appendLe(header, 0, 2);  // the header's size, below
  header += fields.method;
  appendLe(header, fields.data.size(), 4);
  appendLe(header, fields.data.size(), 4);
  appendLe(header, kUnixTime, 4);
  header += '\x20';
  header += '\x02';
  appendLe(header, referenceCrc16(fields.data), 2);
  header += fields.host;
  appendLe(header, extensions[0].size() + 2, 2);
  const std::size_t commonAt = header.size();
  for (std::size_t i = 0; i < extensions.size(); ++i) {
    header += extensions[i];
    appendLe(header, i + 1 == extensions.size() ? 0 : extensions[i + 1].size() + 2, 2);
  }
  header[0] = static_cast<char>(header.size() & 0xFFU);
  header[1] = static_cast<char>(header.size() >> 8);
  const std::uint16_t crc = static_cast<std::uint16_t>(referenceCrc16(header) + fields.crcDelta);
  header[commonAt + 1] = static_cast<char>(crc & 0xFFU);
  header[commonAt + 2] = static_cast<char>(crc >> 8);
  return header + fields.data;
}

// What a walk gave: each member's name, and the rest of the fields of the
// last one.
class KeptMembers final : public MemberSink {
 public:
  void member(const Member& member) override {
    EXPECT_EQ(member.index, names.size());
    names.emplace_back(member.name.begin(), member.name.end());
    last = member;
    last.name = {};
  }
  std::vector<std::string> names;
  Member last;
};

struct Walked {
  MemberWalk walk;
  std::vector<std::string> names;
};

Walked walk(const Bytes& archive) {
  RecordingBytes bytes(archive, RecordingBytes::Spans::OneAtATime);
  KeptMembers members;
  const MemberWalk found = walkLzhMembers(bytes, 0, members);
  EXPECT_EQ(found.members, members.names.size());
  return {found, members.names};
}

const Bytes kFirst = level01({});

TEST(LzhMembers, ChainsAndTheirDamage) {
  Bytes cutHeader = level01({.name = "SECOND.TXT"});
  cutHeader.resize(15);
  Bytes smallHeader = level01({.name = "SECOND.TXT"});
  smallHeader[0] = 20;  // less than the fields of a level-1 header
  Bytes levelFour = level01({.name = "SECOND.TXT"});
  levelFour[20] = 4;
  Bytes level3Size = level2({});  // a level-3 header of more than 64 KiB
  level3Size[0] = 4;
  level3Size[1] = 0;
  level3Size[20] = 3;
  level3Size.insert(24, "\x00\x00\x01\x00\x00\x00", 6);
  Bytes dataCut = level01({.name = "SECOND.TXT"});
  dataCut.pop_back();
  struct Row {
    const char* name;
    Bytes archive;
    std::vector<std::string> names;
    std::string damage;
  };
  const std::vector<Row> rows{
      {"the end mark",
       kFirst + level2({}) + '\0' + "after the end",
       {"HELLO.TXT", "hello.txt"},
       ""},
      {"the file's end", kFirst + level01({.level = 0, .name = "B"}), {"HELLO.TXT", "B"}, ""},
      {"nothing", "", {}, ""},
      {"the first header's checksum",
       level01({.checksumDelta = 1}),
       {},
       "member 0: header checksum"},
      {"a level-0 checksum",
       kFirst + level01({.level = 0, .checksumDelta = 1}),
       {"HELLO.TXT"},
       "member 1: header checksum"},
      {"a level-2 CRC", kFirst + level2({.crcDelta = 1}), {"HELLO.TXT"}, "member 1: header CRC"},
      {"no header", kFirst + "garbage past the first member", {"HELLO.TXT"}, "member 1: no header"},
      {"an unknown method",
       kFirst + level01({.method = "-lh9-"}),
       {"HELLO.TXT"},
       "member 1: no header"},
      {"level 4", kFirst + levelFour, {"HELLO.TXT"}, "member 1: no header"},
      {"a header too small for its fields",
       kFirst + smallHeader,
       {"HELLO.TXT"},
       "member 1: header size"},
      {"a level-3 header past its bound",
       kFirst + level3Size,
       {"HELLO.TXT"},
       "member 1: header size"},
      {"the file ends within a header",
       kFirst + cutHeader,
       {"HELLO.TXT"},
       "member 1: header past the end of the file"},
      {"data past the end",
       kFirst + dataCut,
       {"HELLO.TXT"},
       "member 1: data past the end of the file"},
      {"a level-2 extended header past the header",
       kFirst +
           level2({.extensions = {Bytes("\x01name"), Bytes("\x40")}}).replace(36, 2, "\xff\x00", 2),
       {"HELLO.TXT"},
       "member 1: extended headers"},
      {"a level-1 extended header of 2 bytes",
       kFirst +
           level01({.extensions = {Bytes("\x01x"), Bytes("\x7e")}}).replace(38, 2, "\x02\x00", 2),
       {"HELLO.TXT"},
       "member 1: extended headers"},
  };
  for (const Row& row : rows) {
    const Walked found = walk(row.archive);
    EXPECT_EQ(found.names, row.names) << row.name;
    EXPECT_EQ(found.walk.damage, row.damage) << row.name;
    EXPECT_FALSE(found.walk.part) << row.name;
  }
}

// The extended headers' chain is bounded: 64 of them are a header, one
// more is none, at level 1 and at level 2 alike.
TEST(LzhMembers, ExtendedHeaderChainsEnd) {
  for (const std::size_t count : {std::size_t{63}, std::size_t{64}}) {
    const std::vector<Bytes> unknown(count, Bytes("\x7e"));
    const bool holds = count < 64;  // level 2's common header is one of them
    const Walked two = walk(level2({.extensions = unknown}));
    EXPECT_EQ(two.walk.damage, holds ? "" : "member 0: extended headers") << count;
    std::vector<Bytes> level1Unknown(count + 1, Bytes("\x7e"));
    const Walked one = walk(level01({.extensions = level1Unknown}));
    EXPECT_EQ(one.walk.damage, holds ? "" : "member 0: extended headers") << count;
  }
}

TEST(LzhMembers, FieldsOfEachLevel) {
  struct Row {
    const char* name;
    Bytes archive;
    std::string memberName;
    NameCoding coding;
    std::string_view host;
    StoredTime modified;
    std::string_view method;
    bool directory;
    std::uint64_t packed;
  };
  const StoredTime stamp{2024, 3, 5, 10, 20, 30};
  const std::vector<Row> rows{
      {"level 0: DOS's, no host", level01({.level = 0, .name = "A\\B\x81.TXT"}), "A\\B\x81.TXT",
       NameCoding::CodePage437, "", stamp, "lh0", false, 7},
      {"level 1 on DOS: the name and directory headers",
       level01({.name = "",
                .extensions = {Bytes("\x02"
                                     "DOCS\xff"
                                     "OLD\xff"),
                               Bytes("\x01"
                                     "M\x81NCHEN.TXT")}}),
       "DOCS/OLD/M\x81NCHEN.TXT", NameCoding::CodePage437, "dos", stamp, "lh0", false, 7},
      {"level 1 on OS/2, lh5", level01({.method = "-lh5-", .host = '2'}), "HELLO.TXT",
       NameCoding::Bytes, "os2", stamp, "lh5", false, 7},
      {"level 2 on Unix: a directory, its '/' added",
       level2({.method = "-lhd-", .extensions = {Bytes("\x02src\xffnew")}, .data = ""}), "src/new/",
       NameCoding::Bytes, "unix", stamp, "lhd", true, 0},
      {"level 2 on Windows", level2({.host = 'W'}), "hello.txt", NameCoding::Bytes, "windows",
       stamp, "lh0", false, 6},
      {"level 2 of an unknown host", level2({.host = 'Q', .extensions = {}}), "", NameCoding::Bytes,
       "", stamp, "lh0", false, 6},
  };
  for (const Row& row : rows) {
    const Bytes archive = row.archive + '\0';
    RecordingBytes bytes(archive, RecordingBytes::Spans::OneAtATime);
    KeptMembers members;
    const MemberWalk found = walkLzhMembers(bytes, 0, members);
    ASSERT_EQ(found.members, 1U) << row.name << ": " << found.damage;
    const Member& member = members.last;
    EXPECT_EQ(members.names[0], row.memberName) << row.name;
    EXPECT_EQ(member.coding, row.coding) << row.name;
    EXPECT_EQ(member.host, row.host) << row.name;
    ASSERT_TRUE(member.modified) << row.name;
    EXPECT_EQ(member.modified->year, row.modified.year) << row.name;
    EXPECT_EQ(member.modified->day, row.modified.day) << row.name;
    EXPECT_EQ(member.modified->hour, row.modified.hour) << row.name;
    EXPECT_EQ(member.modified->second, row.modified.second) << row.name;
    EXPECT_EQ(member.method, row.method) << row.name;
    EXPECT_EQ(member.directory, row.directory) << row.name;
    EXPECT_EQ(member.crcDigits, 4) << row.name;
    EXPECT_EQ(member.packed, row.packed) << row.name;
    EXPECT_EQ(member.dataAt + member.packed, row.archive.size()) << row.name;
    EXPECT_FALSE(member.encrypted) << row.name;
  }
}

// A chain of many members, each read in a few reads however many there
// are, from an offset past a stub.
TEST(LzhMembers, LongChainsCostFewReadsAMember) {
  constexpr std::size_t kMembers = 20000;
  Bytes archive = "a stub before the archive";
  const std::size_t offset = archive.size();
  for (std::size_t i = 0; i < kMembers; ++i) {
    archive += i % 2 == 0 ? level01({.level = 0, .name = "X", .data = ""})
                          : level2({.extensions = {Bytes("\x02"
                                                         "d\xff"),
                                                   Bytes("\x01y")},
                                    .data = ""});
  }
  RecordingBytes bytes(archive, RecordingBytes::Spans::OneAtATime);
  KeptMembers members;
  const MemberWalk found = walkLzhMembers(bytes, offset, members);
  EXPECT_EQ(found.damage, "");
  ASSERT_EQ(found.members, kMembers);
  EXPECT_EQ(members.names[kMembers - 2], "X");
  EXPECT_EQ(members.names[kMembers - 1], "d/y");
  EXPECT_LE(bytes.reads, 5 * kMembers + 1);
}

}  // namespace
}  // namespace vorka
