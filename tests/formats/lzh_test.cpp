/*
 * Tests confirmLzhAt, which tells whether an LZH archive starts at a given offset, and
 * decodeLzhHeader, which reads one member's header. Two builders turn a struct of field values
 * into header bytes and work out sizes, checksum or CRC after the values are set, so a case can
 * bend one field and leave the rest consistent. Those headers and three real ones fill one table
 * of bytes, offset and expected result, which a single test runs through. Two more tests count the
 * reads made on short and long archives, and walk fixture files header by header, each header
 * giving the offset of the next.
 */
#include "formats/lzh.h"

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
using testing::referenceCrc16;
using testing::spanOf;

// Overwrites two bytes that must already be there, low byte first: 0x1234 at 24 puts 0x34 at 24
// and 0x12 at 25. It serves the fields whose value is known only once the rest of the header
// stands.
void putLe16(Bytes& bytes, std::size_t at, std::uint16_t value) {
  bytes[at] = static_cast<char>(value & 0xFFU);
  bytes[at + 1] = static_cast<char>(value >> 8);
}

// Archives of one member, hello.txt (6 bytes, stored), made by lha
// (jlha-utils 0.1.6): `lha a0 l0.lzh hello.txt`, `lha a1 l1.lzh
// hello.txt`, `lha a2 l2.lzh hello.txt`. Each is the header, the data and
// the end mark 0.
// Level 0: header size 31, checksum 0xcb, -lh0-, sizes, DOS time,
// attribute 0x20, level 0, the name, the data's CRC-16.
const Bytes kRealLevel0(
    "\x1f\xcb\x2d\x6c\x68\x30\x2d\x06\x00\x00\x00\x06\x00\x00\x00\xab\x6b\x95"
    "\x5d\x20\x00\x09\x68\x65\x6c\x6c\x6f\x2e\x74\x78\x74\x34\x5a\x68\x65\x6c"
    "\x6c\x6f\x0a\x00",
    40);
// Level 1: header size 34, the system 0 and the next size 5 at its end;
// one extended header of type 0 (a CRC-16 of the whole header, which the
// check leaves alone), counted in the compressed size 11.
const Bytes kRealLevel1(
    "\x22\xd6\x2d\x6c\x68\x30\x2d\x0b\x00\x00\x00\x06\x00\x00\x00\xab\x6b\x95"
    "\x5d\x20\x01\x09\x68\x65\x6c\x6c\x6f\x2e\x74\x78\x74\x34\x5a\x00\x05\x00"
    "\x00\x7d\x78\x00\x00\x68\x65\x6c\x6c\x6f\x0a\x00",
    48);
// Level 2: header size 43, Unix time, the data's CRC-16, the system 0,
// then the common header (type 0, CRC 0x52b0) and the name (type 1).
const Bytes kRealLevel2(
    "\x2b\x00\x2d\x6c\x68\x30\x2d\x06\x00\x00\x00\x06\x00\x00\x00\xb3\x29\x29"
    "\x6b\x20\x02\x34\x5a\x00\x05\x00\x00\xb0\x52\x0c\x00\x01\x68\x65\x6c\x6c"
    "\x6f\x2e\x74\x78\x74\x00\x00\x68\x65\x6c\x6c\x6f\x0a\x00",
    50);
// The 0x2b in the size field. Cutting kRealLevel2 to this length keeps the header whole, CRC
// included, and drops the 6 bytes of data and the end mark.
constexpr std::size_t kRealLevel2HeaderSize = 43;

// Both builders write this data's length as the original size and 0x5a34 as its CRC-16, the value
// lha stored for the same bytes in kRealLevel0. Other data would need a new CRC there and a new
// default for Level2::compressedSize, which is a plain 6.
const Bytes kData = "hello\n";

// The fields of a level-0 or level-1 header to assemble, the data after
// it; each default is what lha writes.
struct Level01 {
  // Chooses the layout as well as the level byte, whereas levelByte changes the byte alone. With
  // level 0 and levelByte 1 the header claims level 1 but has level 0's 31 bytes, 3 short of what
  // level 1 needs for this name.
  int level = 0;
  std::optional<int> levelByte;  // else level
  std::string method = "-lh5-";
  std::string name = "hello.txt";
  std::size_t extra = 0;                            // level 0: bytes after the CRC
  // Changes only the size byte and the range the checksum is taken over. The bytes of the header
  // are all written whatever it says.
  std::optional<int> headerSizeByte;                // else the header's own size
  int checksumDelta = 0;                            // added to the right checksum
  // Given without their size fields, which level01Header derives from the neighbours in the list.
  std::vector<Bytes> extensions;                    // level 1: each one's type and data
  std::optional<std::uint16_t> firstExtensionSize;  // else the first one's
  std::optional<std::uint32_t> compressedSize;      // else extensions and data
};

// Builds the part the checksum covers first, then puts the size byte and the checksum in front of
// it, and last adds the extended headers and the data, which the checksum leaves out. With the
// defaults the covered part is 22 + 9 = 31 bytes, and 34 for level 1.
Bytes level01Header(const Level01& fields) {
  std::size_t extensionBytes = 0;
  // Each extended header is followed by a 2-byte size of the next one. Level 1 counts these bytes
  // in its compressed size: kCommon and kNameExtension take 5 + 12 = 17, so with the 6 bytes of
  // data the field says 23.
  for (const Bytes& extension : fields.extensions)
    extensionBytes += extension.size() + 2;
  Bytes header = fields.method;
  appendLe(header, fields.compressedSize.value_or(extensionBytes + kData.size()), 4);
  appendLe(header, kData.size(), 4);
  appendLe(header, 0x5d956babU, 4);
  header.push_back('\x20');
  header.push_back(static_cast<char>(fields.levelByte.value_or(fields.level)));
  header.push_back(static_cast<char>(fields.name.size()));
  header += fields.name;
  appendLe(header, 0x5a34, 2);
  if (fields.level == 0) header += Bytes(fields.extra, 'U');
  if (fields.level == 1) {
    header.push_back('U');
    // A next size counts the type, the data and the 2-byte size field that ends the extended
    // header, so kCommon's 3 bytes give 5. A size of 0 means that no extended header follows.
    const std::size_t first = fields.extensions.empty() ? 0 : fields.extensions[0].size() + 2;
    appendLe(header, fields.firstExtensionSize.value_or(static_cast<std::uint16_t>(first)), 2);
  }
  // The checksum is summed over as many bytes as the size byte declares, so a case with a wrong
  // size still has a matching checksum and can't be refused for that. A declared size of 30 sums
  // 30 of the 31 bytes, and one of 0 gives a checksum of 0.
  const std::size_t size =
      static_cast<std::size_t>(fields.headerSizeByte.value_or(static_cast<int>(header.size())));
  unsigned sum = 0;
  const Bytes summed = header.substr(0, size);
  for (const std::uint8_t byte : spanOf(summed))
    sum += byte;
  Bytes bytes;
  bytes.push_back(static_cast<char>(size));
  // The cast keeps the low 8 bits, which is the sum modulo 256. A delta of -1 wraps around as
  // unsigned and still comes out as one less in that byte.
  bytes.push_back(static_cast<char>(sum + static_cast<unsigned>(fields.checksumDelta)));
  bytes += header;
  for (std::size_t i = 0; i < fields.extensions.size(); ++i) {
    bytes += fields.extensions[i];
    // The chain ends with a next size of 0 after the last extended header, and the data start
    // right behind it.
    const bool last = i + 1 == fields.extensions.size();
    appendLe(bytes, last ? 0 : fields.extensions[i + 1].size() + 2, 2);
  }
  return bytes + kData;
}

// Runs change on a struct of defaults before anything is assembled, so the sizes and the checksum
// follow from the changed fields unless change overrides those too.
template <typename Change>
Bytes level01HeaderWith(Change change) {
  Level01 fields;
  change(fields);
  return level01Header(fields);
}

// A common header's type and its CRC's room, which level2Header fills.
const Bytes kCommon("\x00\x00\x00", 3);
// Type 1 and the name, 10 bytes: a next size counts it as 12 where size fields have 2 bytes and as
// 14 where they have 4. The hex escape ends at the h; a name starting with a digit or a letter
// from a to f would be drawn into it.
const Bytes kNameExtension = "\x01hello.txt";

// The fields of a level-2 or level-3 header to assemble, the data after
// it. Level 3 holds the size unit 4 in bytes 0-1, the header's size at 24
// (LE32) and every next size in 4 bytes.
struct Level2 {
  // Sets the level byte only. The layout comes from level3Layout, so the two can be made to
  // contradict each other.
  int level = 2;
  bool level3Layout = false;  // else level 2's
  std::string method = "-lh5-";
  std::vector<Bytes> extensions = {kCommon, kNameExtension};  // each one's type and data
  std::size_t padding = 0;                // bytes after the last extended header
  // It also sets how many bytes the CRC is taken over, so a header with a wrong size still carries
  // the CRC that fits that size.
  std::optional<std::size_t> headerSize;  // what the size says, else the header's own
  std::uint16_t crcFlip = 0;              // exclusive-ored into the right CRC
  std::uint16_t sizeUnit = 4;             // level 3's bytes 0-1
  // Written as it stands, not derived from after: a case that changes one has to change the other
  // if they are to agree, as the directory case does.
  std::uint32_t compressedSize = 6;       // the data's size
  Bytes after = kData;                    // the bytes after the header
};

// Lays out the header with zeros where sizes and CRC belong and fills these in at the end. Up to
// the first extended header level 2 takes 26 bytes and level 3 takes 32, so the default pair of
// extended headers gives 26 + 5 + 12 = 43 or 32 + 7 + 14 = 53 bytes.
Bytes level2Header(const Level2& fields) {
  // The bytes in each next size. A next size counts its own field, so the width is added to the
  // type and data everywhere below.
  const int width = fields.level3Layout ? 4 : 2;
  Bytes header(2, '\0');
  header += fields.method;
  appendLe(header, fields.compressedSize, 4);
  appendLe(header, kData.size(), 4);
  appendLe(header, 0x6b2929b3U, 4);
  header.push_back('\x20');
  header.push_back(static_cast<char>(fields.level));
  appendLe(header, 0x5a34, 2);
  header.push_back('U');
  if (fields.level3Layout) appendLe(header, 0, 4);  // the header's size, filled below
  appendLe(header, fields.extensions.empty() ? 0 : fields.extensions[0].size() + width, width);
  std::optional<std::size_t> crcAt;
  for (std::size_t i = 0; i < fields.extensions.size(); ++i) {
    const Bytes& extension = fields.extensions[i];
    // Notes where the CRC goes: behind the type byte of the first type-0 extended header that has
    // room for it. One of 2 bytes is passed over, and the header is then left without a CRC.
    if (extension.size() >= 3 && extension[0] == '\0' && !crcAt) crcAt = header.size() + 1;
    header += extension;
    const bool last = i + 1 == fields.extensions.size();
    appendLe(header, last ? 0 : fields.extensions[i + 1].size() + width, width);
  }
  // Padding lies inside the header's size and so under the CRC, though the chain has already ended
  // with a next size of 0.
  header += Bytes(fields.padding, '\0');
  const std::size_t size = fields.headerSize.value_or(header.size());
  // The size fields have to be in place before the CRC is taken, since it covers them. Level 3
  // keeps its size in 32 bits, written as two halves: 65,536 becomes 0 at 24 and 1 at 26.
  if (fields.level3Layout) {
    putLe16(header, 0, fields.sizeUnit);
    putLe16(header, 24, static_cast<std::uint16_t>(size));
    putLe16(header, 26, static_cast<std::uint16_t>(size >> 16));
  } else {
    putLe16(header, 0, static_cast<std::uint16_t>(size));
  }
  if (crcAt) {
    // Taken while the CRC's own two bytes are still 0. The data are appended for the sum because a
    // declared size may reach past the header; substr stops at the end when the size is larger
    // still, as with 2^32 - 1.
    const std::uint16_t crc = referenceCrc16((header + kData).substr(0, size));
    putLe16(header, *crcAt, static_cast<std::uint16_t>(crc ^ fields.crcFlip));
  }
  return header + fields.after;
}

template <typename Change>
Bytes level2HeaderWith(Change change) {
  Level2 fields;
  change(fields);
  return level2Header(fields);
}

// A level-3 header with change made to its fields.
template <typename Change>
Bytes level3HeaderWith(Change change) {
  Level2 fields;
  // Both level-3 settings are made before change runs, so a case can undo one of them: setting
  // level back to 2 gives level 2 in level 3's layout.
  fields.level = 3;
  fields.level3Layout = true;
  change(fields);
  return level2Header(fields);
}
// Built during static initialization from kData, kCommon and kNameExtension. It has to stay below
// them, as constants of one source file are initialized in the order they are defined.
const Bytes kLevel3Header = level3HeaderWith([](Level2&) {});

// A size beyond the end gives all the bytes, since substr stops there.
Bytes cut(const Bytes& bytes, std::size_t size) { return bytes.substr(0, size); }

// Works on its own copy, so the constants stay as they are. Bits 0x20 switch the case of an ASCII
// letter: at 23 of kRealLevel1 the e of hello.txt becomes E. The position must lie within the
// bytes.
Bytes flipped(Bytes bytes, std::size_t at, int bits) {
  bytes[at] = static_cast<char>(bytes[at] ^ bits);
  return bytes;
}

// The text names the level of the member at the offset, whatever follows: a level-2 member before
// a level-3 one still expects kLevel2. Offset 0 is part of the value, so a header placed elsewhere
// needs a Confirmation of its own.
const Confirmation kLevel0{ArchiveKind::Lzh, 0, "level 0 header"};
const Confirmation kLevel1{ArchiveKind::Lzh, 0, "level 1 header"};
const Confirmation kLevel2{ArchiveKind::Lzh, 0, "level 2 header"};
const Confirmation kLevel3{ArchiveKind::Lzh, 0, "level 3 header"};

// One call of confirmLzhAt and its result. No expected value means that the bytes must not be
// confirmed at that offset, even if a header starts at another one.
struct Row {
  std::string name;
  Bytes bytes;
  std::uint64_t offset;
  std::optional<Confirmation> expected;
};

// Short extended headers, as many as count.
std::vector<Bytes> shortExtensions(std::size_t count) { return std::vector<Bytes>(count, "\x7f"); }

// Most refused cases have a neighbour that is accepted and differs by one step, such as 64 and 65
// extended headers or 65,535 and 65,536 bytes, so that a limit is held from both sides. A new
// limit calls for such a pair.
std::vector<Row> rows() {
  std::vector<Row> table = {
      // Real headers, and each with a byte that its check covers changed.
      {"lha's level 0 header", kRealLevel0, 0, kLevel0},
      {"lha's level 1 header", kRealLevel1, 0, kLevel1},
      {"lha's level 2 header", kRealLevel2, 0, kLevel2},
      {"lha's level 0 header, checksum one off", flipped(kRealLevel0, 1, 0x01), 0, std::nullopt},
      {"lha's level 1 header, a byte of the name changed", flipped(kRealLevel1, 23, 0x20), 0,
       std::nullopt},
      {"lha's level 2 header, its CRC one bit off", flipped(kRealLevel2, 27, 0x01), 0,
       std::nullopt},
      {"lha's level 2 header, a byte of the name changed", flipped(kRealLevel2, 33, 0x20), 0,
       std::nullopt},
      {"lha's level 2 header at offset 5", Bytes(5, 'x') + kRealLevel2, 5,
       Confirmation{ArchiveKind::Lzh, 5, "level 2 header"}},
      {"lha's level 2 header at offset 5, looked for at 4", Bytes(5, 'x') + kRealLevel2, 4,
       std::nullopt},

      // Level 0.
      {"level 0", level01Header({}), 0, kLevel0},
      {"level 0, checksum one more", level01HeaderWith([](Level01& f) { f.checksumDelta = 1; }), 0,
       std::nullopt},
      {"level 0, checksum one less", level01HeaderWith([](Level01& f) { f.checksumDelta = -1; }), 0,
       std::nullopt},
      {"level 0, a Unix extension after the CRC",
       level01HeaderWith([](Level01& f) { f.extra = 12; }), 0, kLevel0},
      {"level 0, an empty name", level01HeaderWith([](Level01& f) { f.name.clear(); }), 0, kLevel0},
      {"level 0, the header too short for its name and CRC",
       level01HeaderWith([](Level01& f) { f.headerSizeByte = 22 + 9 - 1; }), 0, std::nullopt},
      {"level 0, header size 0 (the end mark)",
       level01HeaderWith([](Level01& f) { f.headerSizeByte = 0; }), 0, std::nullopt},
      {"level 0, the header ends the file, its data missing", cut(level01Header({}), 2 + 31), 0,
       std::nullopt},
      {"level 0, the file ends a byte short of the header", cut(level01Header({}), 2 + 30), 0,
       std::nullopt},
      {"level 0, the file ends before the name's length", cut(level01Header({}), 21), 0,
       std::nullopt},
      {"level 0, the file ends before the level", cut(level01Header({}), 20), 0, std::nullopt},
      {"level 3", level01HeaderWith([](Level01& f) { f.levelByte = 3; }), 0, std::nullopt},
      {"level 0xFF", level01HeaderWith([](Level01& f) { f.levelByte = 0xFF; }), 0, std::nullopt},

      // Level 1.
      {"level 1, no extended header", level01HeaderWith([](Level01& f) { f.level = 1; }), 0,
       kLevel1},
      {"level 1, two extended headers", level01HeaderWith([](Level01& f) {
         f.level = 1;
         f.extensions = {kCommon, kNameExtension};
       }),
       0, kLevel1},
      {"level 1, checksum one more", level01HeaderWith([](Level01& f) {
         f.level = 1;
         f.checksumDelta = 1;
       }),
       0, std::nullopt},
      {"level 1, a header of level 0's size",
       level01HeaderWith([](Level01& f) { f.levelByte = 1; }), 0, std::nullopt},
      {"level 1, an extended header of 2 bytes", level01HeaderWith([](Level01& f) {
         f.level = 1;
         f.extensions = {kNameExtension};
         // The smallest next size that can be right is 3, a type byte and the 2-byte size. A size
         // of 2 leaves no room for a type.
         f.firstExtensionSize = 2;
       }),
       0, std::nullopt},
      {"level 1, extended headers that fill the compressed size",
       cut(level01HeaderWith([](Level01& f) {
             f.level = 1;
             f.extensions = {kCommon, kNameExtension};
             // The 17 bytes of extended headers use up the compressed size, which leaves 0 bytes
             // of data. The cut ends the file at that point, so the member ends exactly where the
             // file does.
             f.compressedSize = 5 + 12;
           }),
           2 + 34 + 5 + 12),
       0, kLevel1},
      {"level 1, extended headers past the compressed size", level01HeaderWith([](Level01& f) {
         f.level = 1;
         f.extensions = {kCommon, kNameExtension};
         // With 16 for 17 bytes of extended headers the data's size would come out below zero.
         f.compressedSize = 5 + 12 - 1;
       }),
       0, std::nullopt},
      {"level 1, an extended header past the file's end",
       cut(level01HeaderWith([](Level01& f) {
             f.level = 1;
             f.extensions = {kCommon, kNameExtension};
           }),
           2 + 34 + 5 + 11),
       0, std::nullopt},
      {"level 1, 64 extended headers", level01HeaderWith([](Level01& f) {
         f.level = 1;
         // One byte each, a type without data, so every extended header has the size 3.
         f.extensions = shortExtensions(64);
       }),
       0, kLevel1},
      {"level 1, a chain of 65 extended headers", level01HeaderWith([](Level01& f) {
         f.level = 1;
         f.extensions = shortExtensions(65);
       }),
       0, std::nullopt},

      // Level 2.
      {"level 2", level2Header({}), 0, kLevel2},
      {"level 2, CRC's lowest bit off", level2HeaderWith([](Level2& f) { f.crcFlip = 0x0001; }), 0,
       std::nullopt},
      {"level 2, CRC's highest bit off", level2HeaderWith([](Level2& f) { f.crcFlip = 0x8000; }), 0,
       std::nullopt},
      {"level 2, the common header last", level2HeaderWith([](Level2& f) {
         f.extensions = {kNameExtension, kCommon};
       }),
       0, kLevel2},
      {"level 2, a byte of padding", level2HeaderWith([](Level2& f) { f.padding = 1; }), 0,
       kLevel2},
      {"level 2, a name of 1,000 bytes", level2HeaderWith([](Level2& f) {
         f.extensions = {kCommon, "\x01" + Bytes(1000, 'n')};
       }),
       0, kLevel2},
      {"level 2, no common header",
       level2HeaderWith([](Level2& f) { f.extensions = {kNameExtension}; }), 0, std::nullopt},
      {"level 2, no extended header", level2HeaderWith([](Level2& f) {
         f.extensions.clear();
         // The 26 fixed bytes and 5 of padding make 31, the length of a header that holds the
         // common header alone.
         f.padding = 5;
       }),
       0, std::nullopt},
      {"level 2, a common header too short for its CRC", level2HeaderWith([](Level2& f) {
         f.extensions = {Bytes(2, '\0'), kNameExtension};
       }),
       0, std::nullopt},
      {"level 2, the extended headers run a byte past the header",
       level2HeaderWith([](Level2& f) { f.headerSize = 26 + 5 + 12 - 1; }), 0, std::nullopt},
      {"level 2, header size 30", level2HeaderWith([](Level2& f) {
         f.extensions.clear();
         // 26 + 4 = 30, one byte short of the fixed part and a common header.
         f.padding = 4;
       }),
       0, std::nullopt},
      {"level 2, level 3 in level 2's layout", level2HeaderWith([](Level2& f) { f.level = 3; }), 0,
       std::nullopt},
      {"level 2, a chain of 65 extended headers", level2HeaderWith([](Level2& f) {
         f.extensions = shortExtensions(64);
         // The common header goes first and makes the 65th. The CRC is therefore present and
         // right, and only the chain's length is out of bounds.
         f.extensions.insert(f.extensions.begin(), kCommon);
       }),
       0, std::nullopt},
      {"lha's level 2 header, the header ends the file, its data missing",
       cut(kRealLevel2, kRealLevel2HeaderSize), 0, std::nullopt},

      // Level 3.
      {"level 3", kLevel3Header, 0, kLevel3},
      {"level 3, CRC's lowest bit off", level3HeaderWith([](Level2& f) { f.crcFlip = 0x0001; }), 0,
       std::nullopt},
      {"level 3, CRC's highest bit off", level3HeaderWith([](Level2& f) { f.crcFlip = 0x8000; }), 0,
       std::nullopt},
      {"level 3, a byte of the name changed", flipped(kLevel3Header, 32 + 7 + 1, 0x20), 0,
       std::nullopt},
      {"level 3, size unit 2", level3HeaderWith([](Level2& f) { f.sizeUnit = 2; }), 0,
       std::nullopt},
      {"level 3, size unit 0", level3HeaderWith([](Level2& f) { f.sizeUnit = 0; }), 0,
       std::nullopt},
      {"level 3, the common header last", level3HeaderWith([](Level2& f) {
         f.extensions = {kNameExtension, kCommon};
       }),
       0, kLevel3},
      {"level 3, no common header",
       level3HeaderWith([](Level2& f) { f.extensions = {kNameExtension}; }), 0, std::nullopt},
      {"level 3, a common header too short for its CRC", level3HeaderWith([](Level2& f) {
         f.extensions = {Bytes(2, '\0'), kNameExtension};
       }),
       0, std::nullopt},
      {"level 3, an extended header of 4 bytes", level3HeaderWith([](Level2& f) {
         // The empty entry gets the size 0 + 4, the size field alone, with no type before it.
         f.extensions = {kCommon, Bytes(), kNameExtension};
       }),
       0, std::nullopt},
      {"level 3, the extended headers run a byte past the header",
       level3HeaderWith([](Level2& f) { f.headerSize = 32 + 7 + 14 - 1; }), 0, std::nullopt},
      {"level 3, a header of 65,535 bytes", level3HeaderWith([](Level2& f) {
         // The second extended header takes 1 byte of type, the name and 4 bytes of next size,
         // hence the 5. Together 32 + 7 + 5 + 65,491 = 65,535.
         f.extensions = {kCommon, "\x01" + Bytes(65535 - 32 - 7 - 5, 'n')};
       }),
       0, kLevel3},
      {"level 3, a header of 65,536 bytes", level3HeaderWith([](Level2& f) {
         f.extensions = {kCommon, "\x01" + Bytes(65536 - 32 - 7 - 5, 'n')};
       }),
       0, std::nullopt},
      {"level 3, header size 2^32 - 1",
       level3HeaderWith([](Level2& f) { f.headerSize = 0xFFFFFFFFU; }), 0, std::nullopt},
      {"level 3, a chain of 65 extended headers", level3HeaderWith([](Level2& f) {
         f.extensions = std::vector<Bytes>(64, "\x7f");
         f.extensions.insert(f.extensions.begin(), kCommon);
       }),
       0, std::nullopt},
      {"level 2 in level 3's layout", level3HeaderWith([](Level2& f) { f.level = 2; }), 0,
       std::nullopt},

      // Where the packed data end, the archive goes on or ends.
      {"level 0, its data a byte past the file's end",
       level01HeaderWith([](Level01& f) { f.compressedSize = 7; }), 0, std::nullopt},
      {"level 0, its data 4 GiB past the file's end",
       level01HeaderWith([](Level01& f) { f.compressedSize = 0xFFFFFFFFU; }), 0, std::nullopt},
      {"level 0, its data a byte short of the file's end, the byte 0",
       level01HeaderWith([](Level01& f) { f.compressedSize = 5; }).substr(0, 2 + 31 + 5) + '\0', 0,
       kLevel0},
      {"level 0, then text", level01Header({}) + "Text after the data.\n", 0, std::nullopt},
      {"level 0, then the end mark and text", level01Header({}) + '\0' + "Text after the end.\n", 0,
       kLevel0},
      {"level 0, then a second member", level01Header({}) + kRealLevel0, 0, kLevel0},
      {"level 0, then a second member with its checksum off",
       level01Header({}) + flipped(kRealLevel0, 1, 0x01), 0, std::nullopt},
      {"level 0, then a second member whose data run past the file's end",
       level01Header({}) + cut(kRealLevel0, 2 + 31 + 5), 0, std::nullopt},
      {"level 0, then a second member and text, the text not looked at",
       level01Header({}) + cut(kRealLevel0, 2 + 31 + 6) + "Text after the data.\n", 0, kLevel0},
      {"level 1, its data a byte past the file's end", level01HeaderWith([](Level01& f) {
         f.level = 1;
         f.extensions = {kCommon, kNameExtension};
         // 17 bytes of extended headers leave 7 for the data, while 6 are there.
         f.compressedSize = 5 + 12 + 7;
       }),
       0, std::nullopt},
      {"level 2, its data a byte past the file's end",
       level2HeaderWith([](Level2& f) { f.compressedSize = 7; }), 0, std::nullopt},
      {"level 2, then a level-3 member", level2Header({}) + kLevel3Header, 0, kLevel2},
      {"level 3, its data a byte past the file's end",
       level3HeaderWith([](Level2& f) { f.compressedSize = 7; }), 0, std::nullopt},
      {"level 3, then a level-1 member", kLevel3Header + kRealLevel1, 0, kLevel3},
      {"level 3, then a level-3 member with its CRC off, the CRC not looked at",
       kLevel3Header + level3HeaderWith([](Level2& f) { f.crcFlip = 1; }), 0, kLevel3},
      {"level 3, then a level-3 member of size unit 2",
       kLevel3Header + level3HeaderWith([](Level2& f) { f.sizeUnit = 2; }), 0, std::nullopt},
      {"level 2, then a level-2 member whose header runs past the file's end",
       level2Header({}) + cut(kRealLevel2, 30), 0, std::nullopt},
      {"level 0, then a second member of an unknown method",
       level01Header({}) + level01HeaderWith([](Level01& f) { f.method = "-lh8-"; }), 0,
       std::nullopt},
      {"level 0, then a second member of level 4",
       level01Header({}) + level01HeaderWith([](Level01& f) { f.levelByte = 4; }), 0, std::nullopt},
      {"a directory, no data, then the end mark", level2HeaderWith([](Level2& f) {
         f.method = "-lhd-";
         f.compressedSize = 0;
         // A single 0 right behind the header: with a compressed size of 0 the end mark stands
         // where data would start.
         f.after = Bytes(1, '\0');
       }),
       0, kLevel2},
  };
  // The common header first and a name of length bytes: 5 + length
  // bytes after the CRC, around the runs of zeros the CRC-16 is carried
  // through a bounded run at a time.
  for (const std::size_t length : {253, 254, 255}) {
    // After the CRC come the next size (2), the type (1), the name and the closing next size (2),
    // hence 5 + length: 258, 259 and 260 bytes.
    table.push_back({"level 2, " + std::to_string(5 + length) + " bytes after the CRC",
                     level2HeaderWith([&](Level2& f) {
                       f.extensions = {kCommon, "\x01" + Bytes(length, 'n')};
                     }),
                     0, kLevel2});
  }
  // The real level-2 header cut short at each boundary of its fields.
  for (const std::size_t size : {0, 1, 2, 7, 20, 21, 24, 26, 31, 42}) {
    table.push_back({"lha's level 2 header cut to " + std::to_string(size) + " bytes",
                     cut(kRealLevel2, size), 0, std::nullopt});
  }
  // Every method here has five characters, like the default, so the other fields stay at their
  // offsets and the checksum is worked out anew for each.
  for (const char* method : {"-lh0-", "-lh1-", "-lh2-", "-lh3-", "-lh4-", "-lh5-", "-lh6-", "-lh7-",
                             "-lhd-", "-lzs-", "-lz4-", "-lz5-", "-pm0-", "-pm1-", "-pm2-"}) {
    table.push_back({std::string("method ") + method,
                     level01HeaderWith([&](Level01& f) { f.method = method; }), 0, kLevel0});
  }
  // Besides unlisted digits these try capitals and a wrong character at either end, so all five
  // bytes have to match.
  for (const char* method : {"-lh8-", "-lhx-", "-LH5-", "-lh5_", "_lh5-", "-lz6-", "-pm3-"}) {
    table.push_back({std::string("unknown method ") + method,
                     level01HeaderWith([&](Level01& f) { f.method = method; }), 0, std::nullopt});
  }
  return table;
}

TEST(LzhHeaders, HeaderTable) {
  for (const Row& row : rows()) {
    MemoryBytes bytes(spanOf(row.bytes));
    expectConfirmation(confirmLzhAt(bytes, row.offset), row.expected, row.name);
  }
}

}  // namespace
}  // namespace vorka

namespace vorka {
namespace {

// The check looks at the start of the member after the first and no
// further: an archive of 1,000 members costs the reads one of two
// members costs, at most four.
TEST(LzhHeaders, ReadsAsOftenHoweverManyMembers) {
  // The substr calls drop the end mark of each real archive, which would otherwise stop the
  // archive after one member. The built level-3 member has none.
  for (const Bytes& member : {kRealLevel0.substr(0, 39), kRealLevel1.substr(0, 47),
                              kRealLevel2.substr(0, 49), level3HeaderWith([](Level2&) {})}) {
    Bytes two;
    for (int i = 0; i < 2; ++i)
      two += member;
    Bytes many;
    for (int i = 0; i < 1000; ++i)
      many += member;
    RecordingBytes twoBytes(spanOf(two));
    RecordingBytes manyBytes(spanOf(many));
    // Both must be confirmed before the counts mean anything: two early refusals would also cost
    // equally many reads.
    ASSERT_TRUE(confirmLzhAt(twoBytes, 0)) << member.size();
    ASSERT_TRUE(confirmLzhAt(manyBytes, 0)) << member.size();
    EXPECT_EQ(manyBytes.reads, twoBytes.reads) << member.size();
    EXPECT_LE(manyBytes.reads, 4) << member.size();
  }
}

}  // namespace
}  // namespace vorka

namespace vorka {
namespace {

// The headers of the LZH fixtures, walked by the decoder from one to the
// next up to the end mark, against what `lhasa v` lists of them: name,
// packed and original size, method, CRC; the level and the host byte of
// the level-3 archive ('U', which lhasa lists as [Unix]) and its POSIX
// time within 3 Feb 2001.
TEST(LzhHeaders, DecoderWalksTheMembersLhasaLists) {
  struct Listed {
    std::string name;
    std::uint32_t packed;
    std::uint32_t size;
    std::string method;
    std::uint16_t crc;
  };
  // The CRC is that of the unpacked file, so the level-3 archive lists the same 0x97e1 for
  // words.txt although it stores the 1,871 bytes unpacked.
  const Listed words5{"words.txt", 151, 1871, "-lh5-", 0x97e1};
  const struct {
    const char* file;
    std::uint8_t level;
    std::vector<Listed> members;
  } rows[] = {
      {"lzh-level0.lzh", 0, {words5}},
      {"lzh-level1.lzh", 1, {words5}},
      {"lzh-lh5.lzh", 2, {words5}},
      {"lzh-level3.lzh",
       3,
       {{"words.txt", 1871, 1871, "-lh0-", 0x97e1}, {"short.txt", 6, 6, "-lh0-", 0xc270}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.file);
    std::ifstream in(std::string(VORKA_DEEP_FIXTURES) + "/" + row.file, std::ios::binary);
    const Bytes file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A fixture that can't be opened also reads as empty and fails here.
    ASSERT_FALSE(file.empty());
    MemoryBytes bytes(spanOf(file));
    std::uint64_t offset = 0;
    for (const Listed& listed : row.members) {
      SCOPED_TRACE(listed.name);
      const std::optional<LzhHeader> header = decodeLzhHeader(bytes, offset);
      ASSERT_TRUE(header.has_value());
      EXPECT_EQ(header->level, row.level);
      // nameAt counts from the start of the file, not of the header, so it indexes the file's
      // bytes directly.
      EXPECT_EQ(file.substr(header->nameAt, header->nameSize), listed.name);
      EXPECT_EQ(header->packedSize, listed.packed);
      EXPECT_EQ(header->originalSize, listed.size);
      EXPECT_EQ(std::string(header->method.begin(), header->method.end()), listed.method);
      EXPECT_EQ(header->crc, listed.crc);
      // packedSize has to be the data alone for this to hold. A level-1 header stores a size that
      // includes its extended headers, so they must be taken off first.
      EXPECT_EQ(header->nextAt, header->dataAt + header->packedSize);
      if (row.level == 3) {
        EXPECT_EQ(header->host, 'U');
        EXPECT_GE(header->dateTime, 981158400u);  // 3 Feb 2001 00:00 UTC
        EXPECT_LT(header->dateTime, 981244800u);
      }
      offset = header->nextAt;
    }
    // The end mark, or the file's end.
    ASSERT_LE(offset, file.size());
    if (offset < file.size()) {
      EXPECT_EQ(file[offset], '\0');
    }
    // The walk ends by this result: no header is decoded at the end mark, nor at the end of the
    // file.
    EXPECT_FALSE(decodeLzhHeader(bytes, offset).has_value());
  }
}

}  // namespace
}  // namespace vorka
