#include "examine/arj_headers.h"

#include <gtest/gtest.h>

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
  return bytes;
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
  const std::size_t end = valid.size();
  return {
      {"arj 3.10's main header", kRealMainHeader, 0, kAtStart},
      {"arj 3.10's main header, its CRC one bit off", flipped(kRealMainHeader, 48, 0x01), 0,
       std::nullopt},
      {"arj 3.10's main header, a byte of its name changed", flipped(kRealMainHeader, 38, 0x20), 0,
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
      {"looked for past the file's end", valid, end + 10, std::nullopt},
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
