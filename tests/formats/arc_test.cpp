#include "formats/arc.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <vector>
#include "header_bytes.h"

namespace vorka {
namespace {

using testing::appendLe;
using testing::Bytes;
using testing::spanOf;

// `arc a hello.arc hello.txt` (arc 5.21), hello.txt holding "hello\n":
// the marker, method 2 (stored), "hello.txt" and NULs to 13 bytes, the
// compressed size 6, date, time, CRC-16, original size 6, the data, and
// the end mark 0x1A 0x00.
const Bytes kRealArchive(
    "\x1a\x02\x68\x65\x6c\x6c\x6f\x2e\x74\x78\x74\x00\x00\x00\x00\x06\x00\x00"
    "\x00\x95\x5d\xab\x6b\x34\x5a\x06\x00\x00\x00\x68\x65\x6c\x6c\x6f\x0a\x1a"
    "\x00",
    37);

const Bytes kEndMark("\x1a\x00", 2);
const Bytes kData = "hello\n";

// A name field: name, then NULs to 13 bytes (none when name is longer).
Bytes nameField(const Bytes& name) {
  return name.size() >= 13 ? name : name + Bytes(13 - name.size(), '\0');
}

const Bytes kName = nameField("hello.txt");

// A member of method, named by the 13 bytes name, holding data; its
// compressed size that of data unless given. Method 1's header lacks
// the original size.
Bytes member(int method, const Bytes& name = kName, const Bytes& data = kData,
             std::optional<std::uint32_t> compressedSize = std::nullopt) {
  Bytes bytes = "\x1a";
  bytes.push_back(static_cast<char>(method));
  bytes += name;
  appendLe(bytes, compressedSize.value_or(static_cast<std::uint32_t>(data.size())), 4);
  appendLe(bytes, 0x5d95, 2);
  appendLe(bytes, 0x6bab, 2);
  appendLe(bytes, 0x5a34, 2);
  if (method != 1) appendLe(bytes, data.size(), 4);
  return bytes + data;
}

const Confirmation kArc{ArchiveKind::Arc, 0, "member header"};
const Confirmation kArc6{ArchiveKind::Arc6, 0, "member header"};
const Confirmation kPka{ArchiveKind::Pka, 0, "member header"};

struct Row {
  std::string name;
  Bytes bytes;
  std::optional<Confirmation> expected;
};

std::vector<Row> rows() {
  std::vector<Row> table = {
      {"arc 5.21's archive", kRealArchive, kArc},
      {"arc 5.21's archive, its first byte changed", "\x1b" + kRealArchive.substr(1), std::nullopt},
      {"arc 5.21's archive without its end mark", kRealArchive.substr(0, 35), kArc},
      {"arc 5.21's archive, the end mark cut to one byte", kRealArchive.substr(0, 36),
       std::nullopt},

      // The kind, from the first member's method.
      {"stored (2)", member(2) + kEndMark, kArc},
      {"packed (3)", member(3) + kEndMark, kArc},
      {"squeezed (4)", member(4) + kEndMark, kArc},
      {"crunched (8)", member(8) + kEndMark, kArc6},
      {"squashed (9)", member(9) + kEndMark, kPka},
      {"old stored (1), its short header", member(1) + kEndMark, kArc},
      {"method 11", member(11) + kEndMark, kArc},
      {"method 12", member(12) + kEndMark, std::nullopt},
      {"method 20", member(20) + kEndMark, std::nullopt},
      {"the end mark alone, no member", kEndMark, std::nullopt},
      {"crunched, then stored", member(8) + member(2) + kEndMark, kArc6},
      {"stored, then crunched", member(2) + member(8) + kEndMark, kArc},

      // The name.
      {"a name of 12 bytes", member(2, nameField("twelve.bytes")) + kEndMark, kArc},
      {"a name of 13 bytes, no NUL", member(2, nameField("thirteen.byte")) + kEndMark,
       std::nullopt},
      {"an empty name", member(2, nameField("")) + kEndMark, std::nullopt},
      {"what arc leaves after the NUL",
       member(2, Bytes("one.txt\0@\x06\xd0\x86\x33", 13)) + kEndMark, kArc},

      // The compressed size, and what stands where it ends.
      {"the member ends the file", member(2), kArc},
      {"an empty member ends the file", member(2, kName, ""), kArc},
      {"old stored, an empty member ends the file", member(1, kName, ""), kArc},
      {"size one past the file", member(2, kName, kData, 7), std::nullopt},
      {"size one past, before an end mark", member(2, kName, kData, 7) + kEndMark, std::nullopt},
      {"size one short", member(2, kName, kData, 5) + kEndMark, std::nullopt},
      {"size 0xFFFFFFFF", member(2, kName, kData, 0xFFFFFFFFU) + kEndMark, std::nullopt},
      {"next: old stored", member(2) + member(1), kArc},
      {"next: method 12", member(2) + member(12), std::nullopt},
      {"next: a name of 13 bytes, no NUL", member(2) + member(2, nameField("thirteen.byte")),
       std::nullopt},
      {"next: an empty name", member(2) + member(2, nameField("")), std::nullopt},
      {"next: its name cut short", member(2) + member(2).substr(0, 14), std::nullopt},
      {"next: the marker alone", member(2) + "\x1a", std::nullopt},
      {"next: no marker", member(2) + "PK\x03\x04", std::nullopt},
      {"next: 0x1A 0x00 and more after", member(2) + kEndMark + "trailing", kArc},

      // Files cut short.
      {"empty file", "", std::nullopt},
      {"the marker alone", "\x1a", std::nullopt},
      {"a header cut to 28 bytes", member(2).substr(0, 28), std::nullopt},
      {"a header cut to 25 bytes", member(2).substr(0, 25), std::nullopt},
      {"old stored, a header cut to 24 bytes", member(1, kName, "").substr(0, 24), std::nullopt},
  };
  return table;
}

TEST(ArcHeaders, MemberTable) {
  for (const Row& row : rows()) {
    MemoryBytes bytes(spanOf(row.bytes));
    const auto found = confirmArcAtStart(bytes);
    EXPECT_EQ(found.has_value(), row.expected.has_value()) << row.name;
    if (!found || !row.expected) continue;
    EXPECT_EQ(found->kind, row.expected->kind) << row.name;
    EXPECT_EQ(found->offset, 0U) << row.name;
    EXPECT_EQ(found->basis, row.expected->basis) << row.name;
  }
}

// The offset form makes the same checks: each row behind 100 bytes that
// hold no member confirms, or does not, as at the start, at 100.
TEST(ArcHeaders, MemberTableAtAnOffset) {
  const Bytes front(100, 'x');
  for (const Row& row : rows()) {
    const Bytes file = front + row.bytes;
    MemoryBytes bytes(spanOf(file));
    const auto found = confirmArcAt(bytes, front.size());
    EXPECT_EQ(found.has_value(), row.expected.has_value()) << row.name;
    if (!found || !row.expected) continue;
    EXPECT_EQ(found->kind, row.expected->kind) << row.name;
    EXPECT_EQ(found->offset, front.size()) << row.name;
    EXPECT_EQ(found->basis, row.expected->basis) << row.name;
  }
}

}  // namespace
}  // namespace vorka

namespace vorka {
namespace {

// The headers of several.arc, walked from one to the next by the decoder,
// against what `arc v several.arc` (arc 5.21) lists of them: name, length,
// stowage (2 stored, 3 packed, 8 crunched), size now, date (3 Feb 2001,
// DOS-packed), time (4:05, seconds aside) and CRC.
TEST(ArcHeaders, DecoderWalksTheMembersArcLists) {
  std::ifstream in(std::string(VORKA_DEEP_FIXTURES) + "/several.arc", std::ios::binary);
  const Bytes file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_EQ(file.size(), 619u);
  const struct {
    std::string name;
    std::uint32_t length;
    std::uint8_t method;
    std::uint32_t sizeNow;
    std::uint16_t crc;
  } listed[] = {
      {"notes.txt", 1871, 8, 517, 0x97e1},
      {"runs.txt", 81, 3, 7, 0x0941},
      {"short.txt", 6, 2, 6, 0xc270},
  };
  constexpr std::uint16_t kDate = ((2001 - 1980) << 9) | (2 << 5) | 3;
  MemoryBytes bytes(spanOf(file));
  std::uint64_t offset = 0;
  for (const auto& member : listed) {
    SCOPED_TRACE(member.name);
    const std::optional<ArcHeader> header = decodeArcHeader(bytes, offset);
    ASSERT_TRUE(header.has_value());
    EXPECT_EQ(std::string(header->name.begin(), header->name.end()), member.name);
    EXPECT_EQ(header->originalSize, member.length);
    EXPECT_EQ(header->method, member.method);
    EXPECT_EQ(header->packedSize, member.sizeNow);
    EXPECT_EQ(header->crc, member.crc);
    EXPECT_EQ(header->date, kDate);
    EXPECT_EQ(header->time >> 5, (4 << 6) | 5);
    EXPECT_EQ(header->dataAt, offset + 29);
    EXPECT_EQ(header->nextAt, header->dataAt + member.sizeNow);
    offset = header->nextAt;
  }
  // The end mark, and the last two bytes of the file.
  EXPECT_FALSE(decodeArcHeader(bytes, offset).has_value());
  EXPECT_EQ(offset + 2, file.size());
  EXPECT_EQ(file.substr(offset), Bytes("\x1a\x00", 2));
}

// A method-1 header holds no original size: 25 bytes, its data stored.
TEST(ArcHeaders, DecoderOfTheOldStoredForm) {
  Bytes old = kRealArchive.substr(0, 25) + "hello\n" + kEndMark;
  old[1] = 1;
  MemoryBytes bytes(spanOf(old));
  const std::optional<ArcHeader> header = decodeArcHeader(bytes, 0);
  ASSERT_TRUE(header.has_value());
  EXPECT_EQ(header->originalSize, 6u);
  EXPECT_EQ(header->dataAt, 25u);
  EXPECT_EQ(header->nextAt, 31u);
  // Cut within its 25 bytes, it is no header.
  MemoryBytes cut(spanOf(old).first(24));
  EXPECT_FALSE(decodeArcHeader(cut, 0).has_value());
}

}  // namespace
}  // namespace vorka
