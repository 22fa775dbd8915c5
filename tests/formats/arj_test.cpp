#include "formats/arj.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "header_bytes.h"

namespace vorka {
namespace {

using testing::appendLe;
using testing::Bytes;
using testing::expectConfirmation;
using testing::RecordingBytes;
using testing::referenceCrc32;
using testing::spanOf;

// The main header of `arj a main.arj hello.txt` (arj 3.10 on Linux), and
// the extended header size 0 after it: the marker, basic header size 44,
// the fixed part of 34 bytes (version 11, least version 1, host 2, flags
// 0x10, file type 2, dates), "main.arj", an empty comment, the CRC-32.
const Bytes kRealMainHeader(
    "\x60\xea\x2c\x00\x22\x0b\x01\x02\x10\x00\x02\xab\xb3\x29\x29\x6b\xb3\x29"
    "\x29\x6b\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x6d\x61\x69\x6e\x2e\x61\x72\x6a\x00\x00\xe9\xfd\x29\x58\x00\x00",
    54);

// The whole of `arj a -m0 main.arj hello.txt` (arj 3.10, hello.txt 6
// bytes, stored): the main header and the extended header size 0 (54
// bytes), the member's header (basic header size 57, its fixed part 46,
// compressed size 6), its extended header size 0, the data, and the end
// header.
const Bytes kRealArchive(
    "\x60\xea\x2c\x00\x22\x0b\x01\x02\x10\x00\x02\x88\xb0\x12\x3c\x6b\xb0\x12"
    "\x3c\x6b\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x6d\x61\x69\x6e\x2e\x61\x72\x6a\x00\x00\x9e\xea\x80\x59\x00\x00"
    "\x60\xea\x39\x00\x2e\x0b\x01\x02\x10\x00\x00\xb0\x72\x83\x7b\x3a\x06\x00"
    "\x00\x00\x06\x00\x00\x00\x20\x30\x3a\x36\x00\x00\xa4\x11\x00\x00\x00\x00"
    "\x00\x00\x72\x83\x7b\x3a\xb0\x12\x3c\x6b\x00\x00\x00\x00\x68\x65\x6c\x6c"
    "\x6f\x2e\x74\x78\x74\x00\x00\xe1\x6f\x7a\x85\x00\x00\x68\x65\x6c\x6c\x6f"
    "\x0a\x60\xea\x00\x00",
    131);
constexpr std::size_t kRealMemberAt = 54;
constexpr std::size_t kRealDataAt = 54 + 4 + 57 + 4 + 2;

// The end header: the marker and basic header size 0.
const Bytes kEndHeader("\x60\xEA\x00\x00", 4);
// What arj writes after a main header of an empty archive: the extended
// header size 0, then the end header.
const Bytes kNoMembers = Bytes(2, '\0') + kEndHeader;

// The fields of a main header to assemble; each default is what arj
// writes.
struct MainHeader {
  std::size_t fixedPart = 34;
  std::optional<std::uint8_t> firstHeaderSizeByte;  // else fixedPart
  std::uint8_t fileType = 2;
  std::string name = "main.arj";
  bool nameEnded = true;
  std::string comment;
  bool commentEnded = true;
  std::uint32_t crcFlip = 0;  // exclusive-ored into the right CRC
  Bytes after = kNoMembers;   // the bytes after the CRC
};

Bytes basicHeaderOf(const MainHeader& header) {
  Bytes basic(header.fixedPart, '\0');
  basic[0] = static_cast<char>(
      header.firstHeaderSizeByte.value_or(static_cast<std::uint8_t>(header.fixedPart)));
  basic[1] = 11;
  basic[2] = 1;
  basic[3] = 2;
  basic[4] = 0x10;
  basic[6] = static_cast<char>(header.fileType);
  basic += header.name;
  if (header.nameEnded) basic.push_back('\0');
  basic += header.comment;
  if (header.commentEnded) basic.push_back('\0');
  return basic;
}

Bytes arjHeader(const MainHeader& header = {}) {
  const Bytes basic = basicHeaderOf(header);
  Bytes bytes = "\x60\xEA";
  appendLe(bytes, basic.size(), 2);
  bytes += basic;
  appendLe(bytes, referenceCrc32(basic) ^ header.crcFlip, 4);
  return bytes + header.after;
}

// An extended header of size bytes (their CRC-32 is not checked), and
// the size of the next one after it.
Bytes extendedHeader(std::size_t size) {
  Bytes bytes;
  appendLe(bytes, size, 2);
  return bytes + Bytes(size, 'x') + Bytes(4, '\0');
}

// The main header with change made to its fields.
template <typename Change>
Bytes arjHeaderWith(Change change) {
  MainHeader header;
  change(header);
  return arjHeader(header);
}

// A main header whose basic header is size bytes long, its comment
// filling it out.
Bytes arjHeaderOfBasicSize(std::size_t size) {
  MainHeader header;
  header.comment.assign(size - basicHeaderOf(header).size(), 'c');
  return arjHeader(header);
}

Bytes cut(const Bytes& bytes, std::size_t size) { return bytes.substr(0, size); }

Bytes flipped(Bytes bytes, std::size_t at, int bits) {
  bytes[at] = static_cast<char>(bytes[at] ^ bits);
  return bytes;
}

Bytes behind(std::size_t junk, const Bytes& header) { return Bytes(junk, '\x90') + header; }

const Confirmation kAtStart{ArchiveKind::Arj, 0, "main header"};

struct Row {
  std::string name;
  Bytes bytes;
  std::uint64_t offset;
  std::optional<Confirmation> expected;
};

std::vector<Row> rows() {
  const Bytes valid = arjHeader();
  const std::size_t end = valid.size() - kNoMembers.size();  // the main header's
  return {
      {"arj 3.10's main header", kRealMainHeader + kEndHeader, 0, kAtStart},
      {"arj 3.10's main header, its CRC one bit off",
       flipped(kRealMainHeader + kEndHeader, 48, 0x01), 0, std::nullopt},
      {"arj 3.10's main header, a byte of its name changed",
       flipped(kRealMainHeader + kEndHeader, 38, 0x20), 0, std::nullopt},

      // What follows the main header: a member's header whose data fit
      // the file, or the end header.
      {"arj 3.10's archive", kRealArchive, 0, kAtStart},
      {"arj 3.10's archive, the member's CRC one bit off",
       flipped(kRealArchive, kRealDataAt - 3, 0x01), 0, std::nullopt},
      {"arj 3.10's archive, a byte of the member's name changed",
       flipped(kRealArchive, kRealMemberAt + 4 + 46, 0x20), 0, std::nullopt},
      {"arj 3.10's archive cut after the member's data", cut(kRealArchive, kRealDataAt + 6), 0,
       kAtStart},
      {"arj 3.10's archive cut a byte short of the member's data",
       cut(kRealArchive, kRealDataAt + 5), 0, std::nullopt},
      {"arj 3.10's archive cut after the member's header", cut(kRealArchive, kRealDataAt), 0,
       std::nullopt},
      {"arj 3.10's archive cut within the member's header", cut(kRealArchive, kRealMemberAt + 20),
       0, std::nullopt},
      {"arj 3.10's main header alone", cut(kRealArchive, kRealMemberAt), 0, std::nullopt},
      {"arj 3.10's main header alone, no extended header size",
       cut(kRealArchive, kRealMemberAt - 2), 0, std::nullopt},
      {"a main header, then the end header cut short",
       arjHeaderWith([](MainHeader& h) { h.after = Bytes(2, '\0') + kEndHeader.substr(0, 3); }), 0,
       std::nullopt},
      {"a main header, then text",
       arjHeaderWith([](MainHeader& h) { h.after = Bytes(2, '\0') + "Text after the header.\n"; }),
       0, std::nullopt},
      {"a main header, then the end header with no extended header size",
       arjHeaderWith([](MainHeader& h) { h.after = kEndHeader; }), 0, std::nullopt},
      {"a main header, then another archive's main header, its date no size that fits",
       arjHeaderWith([](MainHeader& h) { h.after = Bytes(2, '\0') + kRealArchive; }), 0,
       std::nullopt},
      {"a main header of 4 extended headers", arjHeaderWith([](MainHeader& h) {
         h.after = extendedHeader(1) + extendedHeader(10) + extendedHeader(100) +
                   extendedHeader(1000) + kNoMembers;
       }),
       0, kAtStart},
      {"a main header, an extended header of 2,600 bytes",
       arjHeaderWith([](MainHeader& h) { h.after = extendedHeader(2600) + kNoMembers; }), 0,
       kAtStart},
      {"a main header, an extended header of 2,601 bytes",
       arjHeaderWith([](MainHeader& h) { h.after = extendedHeader(2601) + kNoMembers; }), 0,
       std::nullopt},
      {"a main header of 5 extended headers", arjHeaderWith([](MainHeader& h) {
         h.after = extendedHeader(1) + extendedHeader(1) + extendedHeader(1) + extendedHeader(1) +
                   extendedHeader(1) + kNoMembers;
       }),
       0, std::nullopt},
      {"a main header, an extended header past the file's end",
       arjHeaderWith([](MainHeader& h) { h.after = extendedHeader(10).substr(0, 8); }), 0,
       std::nullopt},
      {"assembled main header", valid, 0, kAtStart},
      {"CRC's lowest bit off", arjHeaderWith([](MainHeader& h) { h.crcFlip = 0x00000001; }), 0,
       std::nullopt},
      {"CRC's highest bit off", arjHeaderWith([](MainHeader& h) { h.crcFlip = 0x80000000; }), 0,
       std::nullopt},
      {"a comment", arjHeaderWith([](MainHeader& h) { h.comment = "An archive comment\n"; }), 0,
       kAtStart},
      {"basic header of 2600 bytes", arjHeaderOfBasicSize(2600), 0, kAtStart},
      {"basic header of 2601 bytes", arjHeaderOfBasicSize(2601), 0, std::nullopt},
      {"basic header size 0, the end of an archive", Bytes("\x60\xEA\x00\x00", 4), 0, std::nullopt},
      {"fixed part of 30 bytes", arjHeaderWith([](MainHeader& h) { h.fixedPart = 30; }), 0,
       kAtStart},
      {"fixed part of 29 bytes", arjHeaderWith([](MainHeader& h) { h.fixedPart = 29; }), 0,
       std::nullopt},
      {"first header size past the basic header",
       arjHeaderWith([](MainHeader& h) { h.firstHeaderSizeByte = 45; }), 0, std::nullopt},
      {"first header size the whole basic header, no room for the name",
       arjHeaderWith([](MainHeader& h) { h.firstHeaderSizeByte = 44; }), 0, std::nullopt},
      {"file type 0, a member's header", arjHeaderWith([](MainHeader& h) { h.fileType = 0; }), 0,
       std::nullopt},
      {"file type 1, a member's header", arjHeaderWith([](MainHeader& h) { h.fileType = 1; }), 0,
       std::nullopt},
      {"no NUL after the comment", arjHeaderWith([](MainHeader& h) { h.commentEnded = false; }), 0,
       std::nullopt},
      {"no NUL at all", arjHeaderWith([](MainHeader& h) {
         h.nameEnded = false;
         h.commentEnded = false;
       }),
       0, std::nullopt},
      {"marker 0x60 0xEB", flipped(valid, 1, 0x01), 0, std::nullopt},
      {"marker 0x61 0xEA", flipped(valid, 0, 0x01), 0, std::nullopt},
      {"the file ends before the CRC's last byte", cut(valid, end - 1), 0, std::nullopt},
      {"the file ends before the CRC", cut(valid, end - 4), 0, std::nullopt},
      {"the file ends within the basic header", cut(valid, 20), 0, std::nullopt},
      {"the file ends within the basic header size", cut(valid, 3), 0, std::nullopt},
      {"the marker alone", cut(valid, 2), 0, std::nullopt},
      {"empty file", "", 0, std::nullopt},
      {"header at offset 7, looked for at 7", behind(7, valid), 7,
       Confirmation{ArchiveKind::Arj, 7, "main header"}},
      {"header at offset 7, looked for at 6", behind(7, valid), 6, std::nullopt},
      {"header at offset 7, looked for at 8", behind(7, valid), 8, std::nullopt},
      {"looked for past the file's end", valid, valid.size() + 10, std::nullopt},
  };
}

TEST(ArjHeaders, MainHeaderTable) {
  for (const Row& row : rows()) {
    MemoryBytes bytes(spanOf(row.bytes));
    expectConfirmation(confirmArjAt(bytes, row.offset), row.expected, row.name);
  }
}

}  // namespace
}  // namespace vorka

namespace vorka {
namespace {

// The check looks at the first member's header and no further: an archive
// of 1,000 members costs the reads one of one member costs.
TEST(ArjHeaders, ReadsAsOftenHoweverManyMembers) {
  const Bytes mainHeader = kRealArchive.substr(0, kRealMemberAt);
  const Bytes member = kRealArchive.substr(kRealMemberAt, kRealDataAt + 6 - kRealMemberAt);
  Bytes many = mainHeader;
  for (int i = 0; i < 1000; ++i)
    many += member;
  many += kEndHeader;
  RecordingBytes oneBytes(spanOf(kRealArchive));
  RecordingBytes manyBytes(spanOf(many));
  ASSERT_TRUE(confirmArjAt(oneBytes, 0));
  ASSERT_TRUE(confirmArjAt(manyBytes, 0));
  EXPECT_EQ(manyBytes.reads, oneBytes.reads);
  EXPECT_LE(manyBytes.reads, 5);
}

}  // namespace
}  // namespace vorka

namespace vorka {
namespace {

// The headers of two arj archives of words.txt, walked by the decoder from
// the main header to the end header, against what `arj v` (arj 3.10)
// lists: the name, the original and packed sizes, the method (default 1,
// -m0 stored 0), host UNIX (2), version 11, and 01-02-03 04:05:06, which
// arj of host UNIX stores as POSIX time (UTC); the CRC-32 as 7z lists it.
TEST(ArjHeaders, DecoderWalksTheHeadersArjLists) {
  const struct {
    const char* file;
    std::uint8_t method;
    std::uint32_t packed;
  } rows[] = {{"arj-default.arj", 1, 153}, {"arj-stored.arj", 0, 1871}};
  constexpr std::uint32_t kDateTime = 981173106;  // 2001-02-03 04:05:06 UTC
  for (const auto& row : rows) {
    SCOPED_TRACE(row.file);
    std::ifstream in(std::string(VORKA_DEEP_FIXTURES) + "/" + row.file, std::ios::binary);
    const Bytes file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(file.empty());
    MemoryBytes bytes(spanOf(file));
    const std::optional<ArjHeader> main = decodeArjHeader(bytes, 0);
    ASSERT_TRUE(main.has_value());
    EXPECT_FALSE(main->end);
    EXPECT_EQ(main->fileType, 2);
    EXPECT_EQ(std::string(main->name.begin(), main->name.end()), row.file);
    EXPECT_TRUE(main->commentEnded);
    // No extended headers: their size 0, then the member's header.
    ASSERT_EQ(file.substr(main->extendedAt, 2), Bytes(2, '\0'));
    const std::optional<ArjHeader> member = decodeArjHeader(bytes, main->extendedAt + 2);
    ASSERT_TRUE(member.has_value());
    EXPECT_EQ(std::string(member->name.begin(), member->name.end()), "words.txt");
    EXPECT_EQ(member->fileType, 0);
    EXPECT_EQ(member->method, row.method);
    EXPECT_EQ(member->host, 2);
    EXPECT_EQ(member->version, 11);
    EXPECT_EQ(member->originalSize, 1871u);
    EXPECT_EQ(member->packedSize, row.packed);
    EXPECT_EQ(member->crc, 0x7A797077u);
    EXPECT_EQ(member->dateTime, kDateTime);
    ASSERT_EQ(file.substr(member->extendedAt, 2), Bytes(2, '\0'));
    const std::uint64_t endAt = member->extendedAt + 2 + member->packedSize;
    const std::optional<ArjHeader> end = decodeArjHeader(bytes, endAt);
    ASSERT_TRUE(end.has_value());
    EXPECT_TRUE(end->end);
    EXPECT_EQ(endAt + 4, file.size());
  }
}

// A header whose name no NUL ends: decoded as found, refused where the
// names are required.
TEST(ArjHeaders, DecoderOfANameNoNulEnds) {
  std::ifstream in(std::string(VORKA_DEEP_FIXTURES) + "/arj-default.arj", std::ios::binary);
  Bytes file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  MemoryBytes whole(spanOf(file));
  const std::optional<ArjHeader> main = decodeArjHeader(whole, 0);
  ASSERT_TRUE(main.has_value());
  // The basic header's bytes from the name on, NULs made 'x', the CRC-32
  // made right again.
  const std::size_t basicSize = static_cast<std::uint8_t>(file[2]) |
                                (static_cast<std::size_t>(static_cast<std::uint8_t>(file[3])) << 8);
  for (std::size_t at = 4 + main->firstHeaderSize; at < 4 + basicSize; ++at) {
    if (file[at] == '\0') file[at] = 'x';
  }
  const std::uint32_t crc = testing::referenceCrc32(file.substr(4, basicSize));
  for (int i = 0; i < 4; ++i)
    file[4 + basicSize + i] = static_cast<char>(crc >> (8 * i));
  MemoryBytes bytes(spanOf(file));
  const std::optional<ArjHeader> found = decodeArjHeader(bytes, 0);
  ASSERT_TRUE(found.has_value());
  EXPECT_FALSE(found->nameEnded);
  EXPECT_FALSE(found->commentEnded);
  EXPECT_TRUE(found->name.empty());
  EXPECT_FALSE(decodeArjHeader(bytes, 0, ArjNames::Required).has_value());
}

}  // namespace
}  // namespace vorka
