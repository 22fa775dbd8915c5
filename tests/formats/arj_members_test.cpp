// The ARJ member walk on crafted bytes: what each header's fields give a
// member, each way the chain breaks and its damage, the bounds of the
// extended headers, and the reads a long chain costs.
#include "formats/arj_members.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "header_bytes.h"

namespace vorka {
namespace {

using testing::appendLe;
using testing::Bytes;
using testing::RecordingBytes;
using testing::referenceCrc32;

// The fields of one header to assemble; each default is what arj writes
// for a stored member on DOS.
struct Header {
  std::uint8_t fileType = 0;
  std::uint8_t host = 0;
  std::uint8_t flags = 0;
  std::uint8_t method = 0;
  std::uint32_t dateTime = 0x1CA63909;  // 1994-05-06 07:08:18 as DOS packs it
  std::string name = "A.TXT";
  bool nameEnded = true;
  bool commentEnded = true;  // the comment is empty
  std::string data = "abc";
  std::uint32_t crcFlip = 0;        // exclusive-ored into the right CRC
  Bytes extended = Bytes(2, '\0');  // the extended headers after the CRC
};

Bytes headerOf(const Header& header) {
  Bytes basic(30, '\0');
  basic[0] = 30;
  basic[1] = 11;
  basic[2] = 1;
  basic[3] = static_cast<char>(header.host);
  basic[4] = static_cast<char>(header.flags);
  basic[5] = static_cast<char>(header.method);
  basic[6] = static_cast<char>(header.fileType);
  Bytes fields;
  appendLe(fields, header.dateTime, 4);
  appendLe(fields, header.data.size(), 4);
  appendLe(fields, header.data.size() * 2, 4);
  appendLe(fields, 0x12345678, 4);
  basic.replace(8, fields.size(), fields);
  basic += header.name;
  if (header.nameEnded) basic.push_back('\0');
  if (header.commentEnded) basic.push_back('\0');
  Bytes bytes = "\x60\xEA";
  appendLe(bytes, basic.size(), 2);
  bytes += basic;
  appendLe(bytes, referenceCrc32(basic) ^ header.crcFlip, 4);
  return bytes + header.extended + header.data;
}

Header mainHeader() {
  Header main;
  main.fileType = 2;
  main.name = "MAIN.ARJ";
  main.data.clear();
  return main;
}

const Bytes kMain = headerOf(mainHeader());
const Bytes kEnd("\x60\xEA\x00\x00", 4);

// Extended headers of these sizes, and the size 0 that ends them.
Bytes extendedHeaders(const std::vector<std::size_t>& sizes) {
  Bytes bytes;
  for (const std::size_t size : sizes) {
    appendLe(bytes, size, 2);
    bytes += Bytes(size, 'x') + Bytes(4, '\0');
  }
  return bytes + Bytes(2, '\0');
}

struct Given {
  std::string name;
  Member member;  // the views left empty
};

class KeepingSink final : public MemberSink {
 public:
  void member(const Member& member) override {
    Given given{std::string(member.name.begin(), member.name.end()), member};
    given.member.name = {};
    members.push_back(given);
  }
  std::vector<Given> members;
};

MemberWalk walked(const Bytes& bytes, KeepingSink& sink,
                  RecordingBytes::Spans spans = RecordingBytes::Spans::OneAtATime) {
  RecordingBytes file(bytes, spans);
  return walkArjMembers(file, 0, sink);
}

TEST(ArjMembers, EachHeaderFieldGivesItsMember) {
  Header text;
  text.fileType = 1;
  text.host = 2;
  text.method = 4;
  text.flags = 0x01;
  text.dateTime = 981173106;  // 2001-02-03 04:05:06 UTC, as arj on UNIX stores it
  text.name = "docs/read.me";
  text.extended = extendedHeaders({7, 9});
  Header directory;
  directory.fileType = 3;
  directory.host = 11;
  directory.name = "DOCS";
  directory.data.clear();
  Header unknown;
  unknown.method = 9;
  unknown.host = 12;
  unknown.fileType = 4;
  unknown.name = "\x90\x81";
  Header chapter;
  chapter.fileType = 5;
  chapter.host = 8;
  chapter.dateTime = 0;
  const Bytes archive =
      kMain + headerOf(text) + headerOf(directory) + headerOf(unknown) + headerOf(chapter) + kEnd;
  KeepingSink sink;
  const MemberWalk walk = walked(archive, sink);
  EXPECT_EQ(walk.damage, "");
  EXPECT_FALSE(walk.part);
  ASSERT_EQ(walk.members, 4U);
  ASSERT_EQ(sink.members.size(), 4U);

  const Member& first = sink.members[0].member;
  EXPECT_EQ(sink.members[0].name, "docs/read.me");
  EXPECT_EQ(first.index, 0U);
  EXPECT_EQ(first.coding, NameCoding::Bytes);
  EXPECT_EQ(first.size, 6U);
  EXPECT_EQ(first.packed, 3U);
  EXPECT_EQ(first.method, "method-4");
  EXPECT_EQ(first.crc, 0x12345678U);
  EXPECT_EQ(first.crcDigits, 8);
  ASSERT_TRUE(first.modified);
  EXPECT_EQ(first.modified->year, 2001);
  EXPECT_EQ(first.modified->second, 6);
  EXPECT_TRUE(first.encrypted);
  EXPECT_FALSE(first.directory);
  EXPECT_FALSE(first.label);
  EXPECT_EQ(first.host, "unix");
  // Past the main header, the member's header (its basic header of 30 +
  // 13 + 1 bytes) and its extended headers.
  EXPECT_EQ(first.dataAt, kMain.size() + 4 + 44 + 4 + (2 + 7 + 4) + (2 + 9 + 4) + 2);

  const Member& second = sink.members[1].member;
  EXPECT_EQ(sink.members[1].name, "DOCS");
  EXPECT_TRUE(second.directory);
  EXPECT_EQ(second.host, "win32");
  EXPECT_EQ(second.method, "stored");
  EXPECT_EQ(second.coding, NameCoding::Bytes);

  const Member& third = sink.members[2].member;
  EXPECT_EQ(sink.members[2].name, "\x90\x81");
  EXPECT_EQ(third.method, "");
  EXPECT_EQ(third.methodNumber, 9U);
  EXPECT_EQ(third.host, "");
  EXPECT_EQ(third.coding, NameCoding::Bytes);
  EXPECT_TRUE(third.label);
  ASSERT_TRUE(third.modified);
  EXPECT_EQ(third.modified->year, 1994);
  EXPECT_EQ(third.modified->second, 18);

  const Member& fourth = sink.members[3].member;
  EXPECT_TRUE(fourth.label);
  EXPECT_EQ(fourth.host, "next");
  ASSERT_TRUE(fourth.modified);
  EXPECT_EQ(fourth.modified->year, 1970);
}

TEST(ArjMembers, EveryHostNumberHasArjsWord) {
  const std::vector<std::string> words = {"dos",  "primos", "unix",     "amiga",
                                          "mac",  "os2",    "apple-gs", "atari-st",
                                          "next", "vms",    "win95",    "win32"};
  for (std::size_t host = 0; host < words.size(); ++host) {
    Header member;
    member.host = static_cast<std::uint8_t>(host);
    KeepingSink sink;
    walked(kMain + headerOf(member) + kEnd, sink);
    ASSERT_EQ(sink.members.size(), 1U) << host;
    EXPECT_EQ(sink.members[0].member.host, words[host]) << host;
    // Only a name made on DOS is read in its code page.
    EXPECT_EQ(sink.members[0].member.coding,
              host == 0 ? NameCoding::CodePage437 : NameCoding::Bytes)
        << host;
  }
}

// A volume is a part; a member whose data go on in the next volume or
// began in the one before is no split member (arj packs each volume's
// piece on its own, and tests it alone), and its flags are given as
// stored.
TEST(ArjMembers, AVolumeIsAPart) {
  struct Row {
    std::string name;
    std::uint8_t mainFlags;
    std::uint8_t memberFlags;
    bool part;
  };
  for (const Row& row : std::vector<Row>{{"no volume flag", 0x10, 0x30, false},
                                         {"the main header's volume flag", 0x04, 0, true},
                                         {"a member going on in the next volume", 0, 0x04, true},
                                         {"a member begun in the volume before", 0, 0x08, true},
                                         {"a member of three volumes", 0x04, 0x0C, true}}) {
    Header main = mainHeader();
    main.flags = row.mainFlags;
    Header member;
    member.flags = row.memberFlags;
    KeepingSink sink;
    const MemberWalk walk = walked(headerOf(main) + headerOf(member) + kEnd, sink);
    EXPECT_EQ(walk.part, row.part) << row.name;
    EXPECT_EQ(walk.members, 1U) << row.name;
    EXPECT_EQ(walk.damage, "") << row.name;
    ASSERT_EQ(sink.members.size(), 1U) << row.name;
    EXPECT_FALSE(sink.members[0].member.split) << row.name;
    EXPECT_EQ(sink.members[0].member.flags, row.memberFlags) << row.name;
  }
}

TEST(ArjMembers, EachBreakOfTheChainIsItsDamage) {
  Header good;
  const Bytes first = headerOf(good);
  const auto with = [](auto change) {
    Header header;
    change(header);
    return headerOf(header);
  };
  const Bytes badCrc = with([](Header& h) { h.crcFlip = 1; });
  Bytes shortFixed = first;
  shortFixed[4] = 29;  // the fixed part's size below 30
  Bytes longBasic = first;
  longBasic[2] = static_cast<char>(0x29);  // a basic header size of 2,601
  longBasic[3] = static_cast<char>(0x0A);
  Bytes smallBasic = first;
  smallBasic[2] = 29;
  smallBasic[3] = 0;
  Header badMain = mainHeader();
  badMain.crcFlip = 1;
  Header notMain = mainHeader();
  notMain.fileType = 0;
  Header mainExtended = mainHeader();
  mainExtended.extended = extendedHeaders({1, 1, 1, 1, 1});
  struct Row {
    std::string name;
    Bytes bytes;
    std::uint64_t members;
    std::string damage;
  };
  for (const Row& row : std::vector<Row>{
           {"the end header", kMain + first + kEnd, 1, ""},
           {"bytes after the end header", kMain + first + kEnd + "junk", 1, ""},
           {"no end header", kMain + first, 1, "member 1: no end marker"},
           {"other bytes for a header", kMain + first + "\x60\xEB\0\0", 1, "member 1: no header"},
           {"a marker's byte alone", kMain + first + "\x60", 1,
            "member 1: header past the end of the file"},
           {"a header cut", kMain + first + first.substr(0, 30), 1,
            "member 1: header past the end of the file"},
           {"a basic header too long", kMain + longBasic + kEnd, 0, "member 0: header size"},
           {"a basic header too short", kMain + smallBasic + kEnd, 0, "member 0: header size"},
           {"a fixed part too short", kMain + shortFixed + kEnd, 0, "member 0: header size"},
           {"a header's CRC", kMain + first + badCrc + kEnd, 1, "member 1: header CRC"},
           {"a name no NUL ends", kMain + with([](Header& h) {
                                    h.nameEnded = false;
                                    h.commentEnded = false;
                                  }) + kEnd,
            0, "member 0: name not ended"},
           {"five extended headers", kMain + with([](Header& h) {
                                       h.extended = extendedHeaders({1, 1, 1, 1, 1});
                                     }) + kEnd,
            0, "member 0: extended header"},
           {"an extended header too long",
            kMain + with([](Header& h) { h.extended = extendedHeaders({2601}); }) + kEnd, 0,
            "member 0: extended header"},
           {"an extended header past the end", kMain + with([](Header& h) {
                                                 h.extended = "\x10\x00";
                                                 h.data.clear();
                                               }),
            0, "member 0: extended header"},
           {"data past the end", kMain + first + first.substr(0, first.size() - 1), 1,
            "member 1: data past the end of the file"},
           {"no main header", first + kEnd, 0, "main header: not a main header"},
           {"the end header first", kEnd, 0, "main header: no header"},
           {"nothing", "", 0, "main header: no header"},
           {"the main header's CRC", headerOf(badMain) + first + kEnd, 0,
            "main header: header CRC"},
           {"the main header's five extended headers", headerOf(mainExtended) + first + kEnd, 0,
            "main header: extended header"},
       }) {
    KeepingSink sink;
    const MemberWalk walk = walked(row.bytes, sink);
    EXPECT_EQ(walk.damage, row.damage) << row.name;
    EXPECT_EQ(walk.members, row.members) << row.name;
    EXPECT_EQ(sink.members.size(), row.members) << row.name;
  }
}

TEST(ArjMembers, FourExtendedHeadersOfTheLongestSizeAreSkipped) {
  Header member;
  member.extended = extendedHeaders({2600, 2600, 2600, 2600});
  Header main = mainHeader();
  main.extended = member.extended;
  KeepingSink sink;
  const MemberWalk walk = walked(headerOf(main) + headerOf(member) + kEnd, sink);
  EXPECT_EQ(walk.damage, "");
  ASSERT_EQ(sink.members.size(), 1U);
  EXPECT_EQ(sink.members[0].name, "A.TXT");
}

TEST(ArjMembers, ALongChainCostsAFewReadsAMember) {
  // 10,000 members of no data: the walk reads each header's marker and
  // size, the header, and its extended headers' size, and reads nothing
  // twice.
  constexpr std::size_t kMembers = 10000;
  Header empty;
  empty.data.clear();
  const Bytes one = headerOf(empty);
  Bytes archive = kMain;
  for (std::size_t i = 0; i < kMembers; ++i)
    archive += one;
  archive += kEnd;
  KeepingSink sink;
  RecordingBytes file(archive);
  const MemberWalk walk = walkArjMembers(file, 0, sink);
  EXPECT_EQ(walk.damage, "");
  EXPECT_EQ(walk.members, kMembers);
  EXPECT_LE(file.reads, 3 * kMembers + 5);
  EXPECT_LE(file.bytesRead, archive.size() + 8 * kMembers + 64);
}

}  // namespace
}  // namespace vorka
