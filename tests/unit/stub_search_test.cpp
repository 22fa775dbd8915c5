#include "examine/stub_search.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "examine/crc.h"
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

// A file's bytes in memory, counting the reads of them.
class CountingBytes final : public FileBytes {
 public:
  explicit CountingBytes(std::span<const std::uint8_t> bytes) : memory_(bytes) {}
  std::uint64_t size() const override { return memory_.size(); }
  std::span<const std::uint8_t> at(std::uint64_t offset, std::size_t count) override {
    const auto read = memory_.at(offset, count);
    ++reads;
    bytesRead += read.size();
    return read;
  }
  std::size_t reads = 0;
  std::uint64_t bytesRead = 0;

 private:
  MemoryBytes memory_;
};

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
    CountingBytes bytes(spanOf(row.bytes));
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
    for (std::size_t i = 0; i < row.decoys; ++i) file += decoy;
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
