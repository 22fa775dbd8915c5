#include "formats/stub_search.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/crc.h"
#include "header_bytes.h"

namespace vorka {
namespace {

using testing::Bytes;
using testing::spanOf;

// The main header of `arj a main.arj hello.txt` (arj 3.10), with the
// extended header size 0 after it, then the end header: an archive's
// start and end, its member left out.
const Bytes kArjEndHeader("\x60\xea\x00\x00", 4);
const Bytes kArjMainHeader(
    Bytes("\x60\xea\x2c\x00\x22\x0b\x01\x02\x10\x00\x02\xab\xb3\x29\x29\x6b\xb3\x29"
          "\x29\x6b\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
          "\x00\x00\x6d\x61\x69\x6e\x2e\x61\x72\x6a\x00\x00\xe9\xfd\x29\x58\x00\x00",
          54) +
    kArjEndHeader);
// `lha a0 l0.lzh hello.txt` and `lha a2 l2.lzh hello.txt` (jlha-utils
// 0.1.6): the level-0 and level-2 archives of one stored member.
const Bytes kLzhLevel0(
    "\x1f\xcb\x2d\x6c\x68\x30\x2d\x06\x00\x00\x00\x06\x00\x00\x00\xab\x6b\x95"
    "\x5d\x20\x00\x09\x68\x65\x6c\x6c\x6f\x2e\x74\x78\x74\x34\x5a\x68\x65\x6c"
    "\x6c\x6f\x0a\x00",
    40);
const Bytes kLzhLevel2(
    "\x2b\x00\x2d\x6c\x68\x30\x2d\x06\x00\x00\x00\x06\x00\x00\x00\xb3\x29\x29"
    "\x6b\x20\x02\x34\x5a\x00\x05\x00\x00\xb0\x52\x0c\x00\x01\x68\x65\x6c\x6c"
    "\x6f\x2e\x74\x78\x74\x00\x00\x68\x65\x6c\x6c\x6f\x0a\x00",
    50);

// A level-0 or level-1 header with method in place of its own, its
// checksum made right: PMarc's -pm0- to -pm2- archives are laid out as
// LHA's.
Bytes withMethod(Bytes header, std::string_view method) {
  header.replace(2, 5, method);
  const std::size_t size = static_cast<std::uint8_t>(header[0]);
  unsigned sum = 0;
  for (std::size_t i = 2; i < 2 + size; ++i)
    sum += static_cast<std::uint8_t>(header[i]);
  header[1] = static_cast<char>(sum & 0xFFU);
  return header;
}

Bytes flipped(Bytes bytes, std::size_t at, int bits) {
  bytes[at] = static_cast<char>(bytes[at] ^ bits);
  return bytes;
}

// A level-2 header of size bytes (at least 43): the real one's fields,
// its name extended header grown to fill it, its CRC made right; then
// the real one's data and end mark.
Bytes longLevel2Header(std::size_t size) {
  Bytes header = kLzhLevel2.substr(0, 43);
  header.insert(41, Bytes(size - 43, 'n'));  // the name's bytes, before its next size
  header[0] = static_cast<char>(size & 0xFFU);
  header[1] = static_cast<char>(size >> 8);
  const std::size_t nameSize = size - 43 + 12;
  header[29] = static_cast<char>(nameSize & 0xFFU);
  header[30] = static_cast<char>(nameSize >> 8);
  header[27] = header[28] = '\0';
  const std::uint16_t crc = crc16Of(spanOf(header));
  header[27] = static_cast<char>(crc & 0xFFU);
  header[28] = static_cast<char>(crc >> 8);
  return header + kLzhLevel2.substr(43);
}

// An ARJ main header as arj's, its comment grown so that its basic
// header is size bytes long (at least 44), its CRC made right; then the
// extended header size 0 and the end header.
Bytes arjMainHeaderOfBasicSize(std::size_t size) {
  Bytes basic = kArjMainHeader.substr(4, 44);
  basic.insert(43, Bytes(size - 44, 'c'));  // before the comment's NUL
  Bytes header = "\x60\xEA";
  header.push_back(static_cast<char>(size & 0xFFU));
  header.push_back(static_cast<char>(size >> 8));
  header += basic;
  const std::uint32_t crc = crc32Of(spanOf(basic));
  for (int i = 0; i < 4; ++i)
    header.push_back(static_cast<char>(crc >> (8 * i)));
  return header + Bytes(2, '\0') + kArjEndHeader;
}

// A stub of size bytes, a program's start and filler that holds no
// candidate header, with archive after it.
Bytes behindStub(std::size_t size, const Bytes& archive) {
  Bytes stub(size, '\x90');
  if (size >= 2) stub.replace(0, 2, "MZ");
  return stub + archive;
}

Bytes repeated(const Bytes& pattern, std::size_t size) {
  Bytes bytes;
  while (bytes.size() < size)
    bytes += pattern;
  return bytes.substr(0, size);
}

Confirmation arjAt(std::uint64_t offset) { return {ArchiveKind::Arj, offset, "main header"}; }
Confirmation lzhAt(std::uint64_t offset, std::string_view basis) {
  return {ArchiveKind::Lzh, offset, basis};
}

struct Row {
  std::string name;
  Bytes bytes;
  std::uint64_t window;
  std::optional<Confirmation> expected;
};

constexpr std::uint64_t kWindow = kStubWindow;

std::vector<Row> rows() {
  return {
      {"ARJ at 1", behindStub(1, kArjMainHeader), kWindow, arjAt(1)},
      {"LZH level 2 at 1", behindStub(1, kLzhLevel2), kWindow, lzhAt(1, "level 2 header")},
      {"ARJ at 18024", behindStub(18024, kArjMainHeader), kWindow, arjAt(18024)},
      {"LZH level 0 at 18024", behindStub(18024, kLzhLevel0), kWindow,
       lzhAt(18024, "level 0 header")},
      {"PMarc -pm0- at 1000", behindStub(1000, withMethod(kLzhLevel0, "-pm0-")), kWindow,
       lzhAt(1000, "level 0 header")},
      {"PMarc -pm2- at 18024", behindStub(18024, withMethod(kLzhLevel0, "-pm2-")), kWindow,
       lzhAt(18024, "level 0 header")},
      {"LZH behind two NULs", Bytes(2, '\0') + kLzhLevel0, kWindow, lzhAt(2, "level 0 header")},
      {"ARJ at the window's last offset", behindStub(kWindow - 1, kArjMainHeader), kWindow,
       arjAt(kWindow - 1)},
      {"ARJ at the window", behindStub(kWindow, kArjMainHeader), kWindow, std::nullopt},
      {"LZH level 0 at the window's last offset", behindStub(kWindow - 1, kLzhLevel0), kWindow,
       lzhAt(kWindow - 1, "level 0 header")},
      {"LZH level 0 at the window", behindStub(kWindow, kLzhLevel0), kWindow, std::nullopt},
      {"a level-2 header of 60,000 bytes at the window's last offset",
       behindStub(kWindow - 1, longLevel2Header(60000)), kWindow,
       lzhAt(kWindow - 1, "level 2 header")},
      {"a level-2 header of 65,535 bytes at 1", behindStub(1, longLevel2Header(65535)), kWindow,
       lzhAt(1, "level 2 header")},
      {"an ARJ basic header of 2,600 bytes at the window's last offset",
       behindStub(kWindow - 1, arjMainHeaderOfBasicSize(2600)), kWindow, arjAt(kWindow - 1)},
      {"ARJ at 70,000", behindStub(70000, kArjMainHeader), kWindow, std::nullopt},
      {"window 100, ARJ at 99", behindStub(99, kArjMainHeader), 100, arjAt(99)},
      {"window 100, ARJ at 100", behindStub(100, kArjMainHeader), 100, std::nullopt},
      {"window 200,000, ARJ at 150,000", behindStub(150000, kArjMainHeader), 200000, arjAt(150000)},
      {"window 200,000, ARJ at 65,536", behindStub(65536, kArjMainHeader), 200000, arjAt(65536)},
      {"window 200,000, ARJ at 65,537", behindStub(65537, kArjMainHeader), 200000, arjAt(65537)},
      {"a broken ARJ header before an LZH one",
       behindStub(100, flipped(kArjMainHeader, 48, 0x01)) + Bytes(142, '\x90') + kLzhLevel0,
       kWindow, lzhAt(300, "level 0 header")},
      {"an LZH header with its checksum off before an ARJ one",
       behindStub(100, flipped(kLzhLevel0, 1, 0x01)) + Bytes(160, '\x90') + kArjMainHeader, kWindow,
       arjAt(300)},
      {"a main header at 0 only, where the search does not look", kArjMainHeader, kWindow,
       std::nullopt},
      {"empty file", "", kWindow, std::nullopt},
      {"one byte", "\x60", kWindow, std::nullopt},
      {"window 1", behindStub(1, kArjMainHeader), 1, std::nullopt},
  };
}

TEST(StubSearch, ArchiveTable) {
  for (const Row& row : rows()) {
    MemoryBytes bytes(spanOf(row.bytes));
    const auto found = findArchiveBehindStub(bytes, row.window);
    EXPECT_EQ(found.has_value(), row.expected.has_value()) << row.name;
    if (!found || !row.expected) continue;
    EXPECT_EQ(found->kind, row.expected->kind) << row.name;
    EXPECT_EQ(found->offset, row.expected->offset) << row.name;
    EXPECT_EQ(found->basis, row.expected->basis) << row.name;
  }
}

// The longest a header check reads from its offset: an LZH level-1 base
// header and its extended headers; and where an LZH member's data end,
// the start of the next member's header, read apart.
constexpr std::uint64_t kLongestHeaderRead = 257 + 65535;
constexpr std::uint64_t kNextHeaderRead = 257;

struct ReadRow {
  std::string name;
  Bytes bytes;
};

// Files of many candidates, each failing at its header check, and one
// whose archive's header reaches past the window: the window and one
// header's bytes, read once, in two reads (64 KiB and the longest
// header fit in two of at most 72 KiB), however many candidates there
// are, and for the archive one more, where its member's data end.
TEST(StubSearch, ReadsTheWindowAndOneHeaderOnce) {
  const Bytes brokenLevel0 = flipped(kLzhLevel0, 1, 0x01);
  const Bytes brokenLevel2 = flipped(kLzhLevel2, 27, 0x01);
  const std::vector<ReadRow> readRows = {
      {"0x60 0xEA repeated", repeated("\x60\xEA", 3 * kWindow)},
      {"0x60 0xEA 0x02 0x0A repeated, a header every 4 bytes",
       repeated("\x60\xEA\x02\x0A", 3 * kWindow)},
      {"LZH level-0 headers with their checksums off", repeated(brokenLevel0, 3 * kWindow)},
      {"LZH level-2 headers with their CRCs off", repeated(brokenLevel2, 3 * kWindow)},
      {"a level-2 header of 65,535 bytes at the window's last offset",
       behindStub(kWindow - 1, longLevel2Header(65535)) + Bytes(kWindow, '\0')},
  };
  for (const ReadRow& row : readRows) {
    testing::RecordingBytes bytes(spanOf(row.bytes));
    const bool found = findArchiveBehindStub(bytes).has_value();
    EXPECT_EQ(found, row.name.starts_with("a level-2")) << row.name;
    const bool archive = row.name.starts_with("a level-2");
    EXPECT_LE(bytes.reads, archive ? 3U : 2U) << row.name;
    EXPECT_LE(bytes.bytesRead, kWindow + kLongestHeaderRead + (archive ? kNextHeaderRead : 0))
        << row.name;
  }
}

}  // namespace
}  // namespace vorka

namespace vorka {
namespace {

TEST(StubSearch, ChecksABoundedNumberOfCandidates) {
  // Each decoy passes the cheap conditions of an LZH header (its method's
  // form and a level of 2) and fails its check; a real ARJ main header
  // stands after them. Bytes made of such decoys every few bytes would
  // cost a CRC each: after 256 checked, the search gives up.
  const Bytes decoy = flipped(kLzhLevel2, 27, 0x01);  // its CRC one bit off
  const struct {
    std::size_t decoys;
    bool found;
  } rows[] = {{255, true}, {256, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.decoys) + " decoys");
    Bytes file = "MZ";
    for (std::size_t i = 0; i < row.decoys; ++i)
      file += decoy;
    const std::uint64_t at = file.size();
    file += kArjMainHeader;
    MemoryBytes bytes(spanOf(file));
    const std::optional<Confirmation> found = findArchiveBehindStub(bytes);
    ASSERT_EQ(found.has_value(), row.found);
    if (found) {
      EXPECT_EQ(found->offset, at);
    }
  }
}

}  // namespace
}  // namespace vorka

namespace vorka {
namespace {

using testing::appendLe;
using testing::Bytes;
using testing::spanOf;

// Writes the count-byte number value at at of bytes, in either byte order.
void put(Bytes& bytes, std::size_t at, std::uint64_t value, int count, bool bigEndian = false) {
  for (int i = 0; i < count; ++i) {
    const int shift = 8 * (bigEndian ? count - 1 - i : i);
    bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> shift);
  }
}

// A DOS program whose MZ header's page count and last page's bytes say
// it is size bytes long (at least 64), filler after the header.
Bytes mzProgram(std::size_t size) {
  Bytes program(size, '\x90');
  program.replace(0, 64, Bytes(64, '\0'));
  program.replace(0, 2, "MZ");
  put(program, 2, size % 512, 2);
  put(program, 4, (size + 511) / 512, 2);
  return program;
}

// A PE program of two sections, the second's raw data ending at size (at
// least 0x1200): a DOS stub whose page count says 128 bytes, the PE
// header at 0x40, the section table after an optional header of 0xE0
// bytes.
Bytes peProgram(std::size_t size) {
  Bytes program = mzProgram(size);
  put(program, 2, 128, 2);
  put(program, 4, 1, 2);
  put(program, 0x3C, 0x40, 4);
  program.replace(0x40, 4, Bytes("PE\0\0", 4));
  put(program, 0x40 + 6, 2, 2);            // sections
  put(program, 0x40 + 20, 0xE0, 2);        // the optional header's size
  put(program, 0x40 + 24 + 60, 0x200, 4);  // the headers' size
  const std::size_t table = 0x40 + 24 + 0xE0;
  put(program, table + 16, 0x1000, 4);
  put(program, table + 20, 0x200, 4);
  put(program, table + 40 + 16, size - 0x1200, 4);
  put(program, table + 40 + 20, 0x1200, 4);
  return program;
}

// An ELF file of size bytes (32 or 64 bits, either byte order): one
// segment from 0, a null section, one of bytes ending where the section
// headers start, one without bytes (its size past the file's end), the
// section headers last.
Bytes elfProgram(std::size_t size, bool is64, bool bigEndian) {
  Bytes program(size, '\x90');
  const std::size_t word = is64 ? 8 : 4;
  const std::size_t headerSize = is64 ? 64 : 52;
  const std::size_t segmentSize = is64 ? 56 : 32;
  const std::size_t sectionSize = is64 ? 64 : 40;
  const std::size_t tableAt = size - 3 * sectionSize;
  program.replace(0, headerSize + segmentSize, Bytes(headerSize + segmentSize, '\0'));
  program.replace(tableAt, 3 * sectionSize, Bytes(3 * sectionSize, '\0'));
  program.replace(0, 4,
                  "\x7f"
                  "ELF");
  program[4] = is64 ? 2 : 1;
  program[5] = bigEndian ? 2 : 1;
  program[6] = 1;
  const std::size_t fields = is64 ? 32 : 28;  // the two tables' offsets, then their sizes
  put(program, fields, headerSize, static_cast<int>(word), bigEndian);
  put(program, fields + word, tableAt, static_cast<int>(word), bigEndian);
  const std::size_t sizes = is64 ? 54 : 42;
  put(program, sizes, segmentSize, 2, bigEndian);
  put(program, sizes + 2, 1, 2, bigEndian);
  put(program, sizes + 4, sectionSize, 2, bigEndian);
  put(program, sizes + 6, 3, 2, bigEndian);
  // The segment: its type (loadable) and its bytes in the file.
  put(program, headerSize, 1, 4, bigEndian);
  put(program, headerSize + (is64 ? 32 : 16), 0x1000, static_cast<int>(word), bigEndian);
  // The sections: type, then offset and size.
  const std::size_t offsetAt = is64 ? 24 : 16;
  const std::size_t bytesSection = tableAt + sectionSize;
  put(program, bytesSection + 4, 1, 4, bigEndian);
  put(program, bytesSection + offsetAt, 0x1000, static_cast<int>(word), bigEndian);
  put(program, bytesSection + offsetAt + word, tableAt - 0x1000, static_cast<int>(word), bigEndian);
  const std::size_t noBytesSection = bytesSection + sectionSize;
  put(program, noBytesSection + 4, 8, 4, bigEndian);
  put(program, noBytesSection + offsetAt, tableAt, static_cast<int>(word), bigEndian);
  put(program, noBytesSection + offsetAt + word, 1 << 20, static_cast<int>(word), bigEndian);
  return program;
}

// A stored ARC member of 6 bytes, then the end mark.
Bytes arcArchive() {
  Bytes member = "\x1a\x02hello.txt";
  member += Bytes(4, '\0');
  appendLe(member, 6, 4);
  appendLe(member, 0x5d95, 2);
  appendLe(member, 0x6bab, 2);
  appendLe(member, 0x5a34, 2);
  appendLe(member, 6, 4);
  return member + "hello\n" + Bytes("\x1a\x00", 2);
}

// The count octal digits of value.
std::string octalDigits(std::size_t value, std::size_t count) {
  std::string digits(count, '0');
  for (std::size_t i = count; value != 0 && i > 0; value /= 8)
    digits[--i] = static_cast<char>('0' + value % 8);
  return digits;
}

// A ustar (or GNU) tar header of a member of size bytes, its checksum
// right, less by off.
Bytes tarHeader(std::size_t size, bool gnu = false, int off = 0) {
  Bytes header(512, '\0');
  header.replace(0, 9, "inner.arj");
  header.replace(100, 7, "0000644");
  header.replace(124, 11, octalDigits(size, 11));
  header[156] = '0';
  header.replace(257, 8,
                 gnu ? Bytes("ustar  \0", 8)
                     : Bytes("ustar\0"
                             "00",
                             8));
  unsigned sum = 8 * ' ';
  for (std::size_t i = 0; i < 512; ++i)
    if (i < 148 || i >= 156) sum += static_cast<std::uint8_t>(header[i]);
  sum -= static_cast<unsigned>(off);
  header.replace(148, 8, octalDigits(sum, 6) + Bytes("\0 ", 2));
  return header;
}

struct ProgramRow {
  std::string name;
  Bytes bytes;
  std::optional<Confirmation> expected;
};

// Where a program says it ends, the archive behind it is found up to 64
// KiB past that end, the first 64 KiB searched as well; a program whose
// headers run past the file is searched as any other file.
TEST(StubSearch, ProgramTable) {
  constexpr std::size_t kBig = 70000;  // past the first 64 KiB
  const std::vector<ProgramRow> programRows = {
      {"MZ of 70,000 bytes, ARJ at its end", mzProgram(kBig) + kArjMainHeader, arjAt(kBig)},
      {"MZ of 70,000 bytes, LZH at its end", mzProgram(kBig) + kLzhLevel2,
       lzhAt(kBig, "level 2 header")},
      {"MZ of 70,000 bytes, ARC at its end", mzProgram(kBig) + arcArchive(),
       Confirmation{ArchiveKind::Arc, kBig, "member header"}},
      {"MZ of 70,001 bytes, ARJ at 70,000", mzProgram(kBig + 1).substr(0, kBig) + kArjMainHeader,
       std::nullopt},
      {"MZ of 70,000 bytes, ARJ 8 bytes past its end",
       mzProgram(kBig) + Bytes(8, '\0') + kArjMainHeader, arjAt(kBig + 8)},
      {"MZ of 70,000 bytes, ARJ 64 KiB less one past its end",
       mzProgram(kBig) + Bytes(kWindow - 1, '\0') + kArjMainHeader, arjAt(kBig + kWindow - 1)},
      {"MZ of 70,000 bytes, ARJ 64 KiB past its end",
       mzProgram(kBig) + Bytes(kWindow, '\0') + kArjMainHeader, std::nullopt},
      {"MZ of 70,000 bytes, ARJ at 1,000 within it",
       [&] {
         Bytes file = mzProgram(kBig) + Bytes(16, '\0');
         return file.replace(1000, kArjMainHeader.size(), kArjMainHeader);
       }(),
       arjAt(1000)},
      {"MZ of 1,000 bytes, ARJ at its end", mzProgram(1000) + kArjMainHeader, arjAt(1000)},
      {"MZ whose page count runs past the file, ARJ at 70,000",
       mzProgram(kBig + 1000).substr(0, kBig) + kArjMainHeader, std::nullopt},
      {"PE of 70,144 bytes, ARJ at its end", peProgram(70144) + kArjMainHeader, arjAt(70144)},
      {"PE whose section runs past the file, ARJ at 70,144",
       peProgram(80000).substr(0, 70144) + kArjMainHeader, std::nullopt},
      {"ELF 64-bit, little-endian, of 70,000 bytes, ARJ at its end",
       elfProgram(kBig, true, false) + kArjMainHeader, arjAt(kBig)},
      {"ELF 32-bit, big-endian, of 70,000 bytes, ARJ at its end",
       elfProgram(kBig, false, true) + kArjMainHeader, arjAt(kBig)},
      {"ELF whose section headers run past the file, ARJ at 69,872",
       elfProgram(kBig, true, false).substr(0, kBig - 128) + kArjMainHeader, std::nullopt},
  };
  for (const ProgramRow& row : programRows) {
    MemoryBytes bytes(spanOf(row.bytes));
    const auto found = findArchiveBehindStub(bytes);
    EXPECT_EQ(found.has_value(), row.expected.has_value()) << row.name;
    if (!found || !row.expected) continue;
    EXPECT_EQ(found->kind, row.expected->kind) << row.name;
    EXPECT_EQ(found->offset, row.expected->offset) << row.name;
    EXPECT_EQ(found->basis, row.expected->basis) << row.name;
  }
}

// A file that starts with another container's header, or with a header
// of the archives searched for that did not confirm, holds no archive
// behind a stub; a start that only resembles one is searched.
TEST(StubSearch, NoSearchInAContainerOrADamagedArchive) {
  const Bytes arj = kArjMainHeader + Bytes(512 - kArjMainHeader.size(), '\0');
  const std::vector<ProgramRow> startRows = {
      {"a ustar header, ARJ after it", tarHeader(arj.size()) + arj, std::nullopt},
      {"a GNU tar header, ARJ after it", tarHeader(arj.size(), true) + arj, std::nullopt},
      {"a ustar header, its checksum one off", tarHeader(arj.size(), false, 1) + arj, arjAt(512)},
      {"a gzip header, ARJ after it", Bytes("\x1f\x8b\x08\x00\0\0\0\0\0\x03", 10) + kArjMainHeader,
       std::nullopt},
      {"a gzip header with a reserved flag, ARJ after it",
       Bytes("\x1f\x8b\x08\x20\0\0\0\0\0\x03", 10) + kArjMainHeader, arjAt(10)},
      {"a bzip2 header, ARJ after it", Bytes("BZh91AY&SY") + kArjMainHeader, std::nullopt},
      {"an xz header, ARJ after it",
       Bytes("\xfd"
             "7zXZ\0\0\0",
             8) +
           kArjMainHeader,
       std::nullopt},
      {"a 7z header, ARJ after it", Bytes("7z\xbc\xaf\x27\x1c\0\x04", 8) + kArjMainHeader,
       std::nullopt},
      {"a RAR header, ARJ after it", Bytes("Rar!\x1a\x07\x00", 7) + kArjMainHeader, std::nullopt},
      {"a cpio header, ARJ after it", Bytes("070701") + kArjMainHeader, std::nullopt},
      {"an ar header, ARJ after it", Bytes("!<arch>\n") + kArjMainHeader, std::nullopt},
      {"a damaged ARJ main header, LZH after it",
       flipped(kArjMainHeader, 48, 0x01) + Bytes(100, '\0') + kLzhLevel0, std::nullopt},
      {"a damaged LZH header, ARJ after it", flipped(kLzhLevel2, 27, 0x01) + kArjMainHeader,
       std::nullopt},
      {"a damaged ARC member, ARJ after it", arcArchive().substr(0, 25) + kArjMainHeader,
       std::nullopt},
      {"an LZH method's form at 2 but for its last '-', ARJ after it",
       Bytes("\0\0-lh5x", 7) + Bytes(14, '\0') + kArjMainHeader, arjAt(21)},
      {"0x1A and a method past 11, ARJ after it", Bytes("\x1a\x0cname\0", 7) + kArjMainHeader,
       arjAt(7)},
  };
  for (const ProgramRow& row : startRows) {
    MemoryBytes bytes(spanOf(row.bytes));
    const auto found = findArchiveBehindStub(bytes);
    EXPECT_EQ(found.has_value(), row.expected.has_value()) << row.name;
    if (!found || !row.expected) continue;
    EXPECT_EQ(found->offset, row.expected->offset) << row.name;
  }
}

// Reads a few times whatever the file holds: LZH level-1 candidates whose
// extended headers lead past the first read are walked in the copy, a
// program's overlay costs its stretch and its tables, and checks that
// read past the copies give up after a few such reads.
TEST(StubSearch, ReadsAFewTimesWhateverTheFileHolds) {
  // 256 level-1 headers 27 bytes apart, their checksums right, each
  // with a first extended header of 64,000 bytes and after it a chain
  // of 3-byte ones that never ends.
  Bytes chains = behindStub(10000, "");
  for (int i = 0; i < 256; ++i) {
    Bytes header(27, '\0');
    header[0] = 25;
    header.replace(2, 5, "-lh0-");
    put(header, 7, 0xFFFFFF, 4);
    header[20] = 1;
    put(header, 25, 64000, 2);
    unsigned sum = 0;
    for (std::size_t j = 2; j < 27; ++j)
      sum += static_cast<std::uint8_t>(header[j]);
    header[1] = static_cast<char>(sum);
    chains += header;
  }
  chains += Bytes(10000 + 27 + 64000 - 2 - chains.size(), '\0');
  chains += repeated(Bytes("\x03\x00\x00", 3), 27 * 256 + 64 * 3 + 3);
  chains += Bytes(1024, '\0');
  {
    testing::RecordingBytes bytes(spanOf(chains));
    EXPECT_FALSE(findArchiveBehindStub(bytes).has_value());
    EXPECT_LE(bytes.reads, 2U) << "256 chains of extended headers";
  }
  {
    const Bytes program = elfProgram(200000, true, false) + kArjMainHeader;
    testing::RecordingBytes bytes(spanOf(program));
    EXPECT_TRUE(findArchiveBehindStub(bytes).has_value());
    // The start, its section headers, the overlay's stretch.
    EXPECT_LE(bytes.reads, 3U) << "an ELF program's overlay";
  }
  // ARC decoys whose sizes reach past the tail each cost a read of the
  // file where they end: after 8 the search gives up.
  const Bytes decoy = [] {
    Bytes member = arcArchive().substr(0, 29);
    put(member, 15, 300000, 4);
    return member;
  }();
  const struct {
    std::size_t decoys;
    bool found;
  } arcRows[] = {{8, true}, {9, false}};
  for (const auto& row : arcRows) {
    SCOPED_TRACE(std::to_string(row.decoys) + " ARC decoys");
    Bytes file = "MZ";
    for (std::size_t i = 0; i < row.decoys; ++i)
      file += decoy;
    file += kArjMainHeader + Bytes(400000, '\0');
    testing::RecordingBytes bytes(spanOf(file));
    EXPECT_EQ(findArchiveBehindStub(bytes).has_value(), row.found);
    EXPECT_LE(bytes.reads, 2U + 8U);
  }
}

}  // namespace
}  // namespace vorka
