// ZIP's library-decoded methods (deflated, bzip2, LZMA, xz, zstd) on small
// hand-made streams, each of one message: sound ones, and each way a
// stream is damaged or asks for more than this build decodes, with the
// answer and phrase its test gives. The archivers' own files are in the
// fixture table (fixtures/test/expected.tsv).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/crc.h"
#include "formats/file_bytes.h"
#include "formats/member_test.h"

namespace vorka {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::string_view kMessage = "hello, hello, hello world\n";
constexpr std::uint16_t kEndMarkerFlag = 0x0002;

// The message packed raw by zlib (level 9).
const Bytes kDeflated{0xCB, 0x48, 0xCD, 0xC9, 0xC9, 0xD7, 0x51, 0xC8, 0x40,
                      0xA2, 0x14, 0xCA, 0xF3, 0x8B, 0x72, 0x52, 0xB8, 0x00};
// The message packed against a preset dictionary: its first match reaches
// before the start.
const Bytes kDeflatedFarBack{0xCB, 0x80, 0xB0, 0x91, 0x29, 0x88, 0x04, 0x17, 0x00};
const Bytes kBzip2{0x42, 0x5A, 0x68, 0x39, 0x31, 0x41, 0x59, 0x26, 0x53, 0x59, 0xCC,
                   0x2E, 0x03, 0xA1, 0x00, 0x00, 0x06, 0x51, 0x80, 0x00, 0x10, 0x40,
                   0x04, 0x06, 0x44, 0x90, 0x80, 0x20, 0x00, 0x21, 0x90, 0x32, 0x04,
                   0x00, 0xC2, 0xA8, 0x32, 0xD9, 0x41, 0x6E, 0x9C, 0x07, 0x9A, 0xF1,
                   0x77, 0x24, 0x53, 0x85, 0x09, 0x0C, 0xC2, 0xE0, 0x3A, 0x10};
// ZIP's LZMA header (version 16.2, 5 bytes of properties: lc 3, lp 0,
// pb 2, a dictionary of dictionary bytes) before a raw stream.
Bytes lzmaHeader(std::uint8_t shape, std::uint32_t dictionary) {
  return {16,
          2,
          5,
          0,
          shape,
          static_cast<std::uint8_t>(dictionary),
          static_cast<std::uint8_t>(dictionary >> 8),
          static_cast<std::uint8_t>(dictionary >> 16),
          static_cast<std::uint8_t>(dictionary >> 24)};
}
// The message packed raw by liblzma (LZMA_FILTER_LZMA1EXT), with no end
// marker; and by Python's lzma module, with one.
const Bytes kLzmaNoMarker{0x00, 0x34, 0x19, 0x49, 0xEE, 0x8D, 0xEF, 0x8C, 0x87, 0x32, 0x01,
                          0xB0, 0xB9, 0xBE, 0xAF, 0x99, 0xB9, 0xFD, 0x20, 0x00, 0x00};
const Bytes kLzmaMarker{0x00, 0x34, 0x19, 0x49, 0xEE, 0x8D, 0xEF, 0x8C, 0x87,
                        0x32, 0x01, 0xB0, 0xB9, 0xBE, 0xAF, 0x99, 0xBA, 0x52,
                        0x2D, 0xA3, 0xFF, 0xFF, 0xDA, 0x5E, 0x00, 0x00};
// The message as xz -c --lzma2=dict=BYTES writes it (a CRC-64 check),
// for a dictionary of 8 MiB (the byte at 16 is 0x16) and 128 MiB (0x1E,
// its header CRC after it).
Bytes xzOf(bool large) {
  Bytes xz{0xFD, 0x37, 0x7A, 0x58, 0x5A, 0x00, 0x00, 0x04, 0xE6, 0xD6, 0xB4, 0x46, 0x02, 0x00,
           0x21, 0x01, 0x16, 0x00, 0x00, 0x00, 0x74, 0x2F, 0xE5, 0xA3, 0xE0, 0x00, 0x19, 0x00,
           0x14, 0x5D, 0x00, 0x34, 0x19, 0x49, 0xEE, 0x8D, 0xEF, 0x8C, 0x87, 0x32, 0x01, 0xB0,
           0xB9, 0xBE, 0xAF, 0x99, 0xB9, 0xFD, 0x20, 0x00, 0x00, 0x00, 0x68, 0x29, 0x4B, 0x52,
           0x48, 0xCE, 0x64, 0x1D, 0x00, 0x01, 0x30, 0x1A, 0xA2, 0x7A, 0xA2, 0x02, 0x1F, 0xB6,
           0xF3, 0x7D, 0x01, 0x00, 0x00, 0x00, 0x00, 0x04, 0x59, 0x5A};
  if (large) {
    xz[16] = 0x1E;
    xz[20] = 0x9B;
    xz[21] = 0x07;
    xz[22] = 0x51;
    xz[23] = 0x66;
  }
  return xz;
}
// The message as zstd -c --check writes it; with --long=27
// --no-content-size its window descriptor (byte 5) asks for 128 MiB.
Bytes zstdOf(bool large) {
  Bytes zstd{0x28, 0xB5, 0x2F, 0xFD, 0x04, 0x58, 0xA5, 0x00, 0x00, 0x70, 0x68,
             0x65, 0x6C, 0x6C, 0x6F, 0x2C, 0x20, 0x20, 0x77, 0x6F, 0x72, 0x6C,
             0x64, 0x0A, 0x01, 0x00, 0xE2, 0x8A, 0x11, 0x1C, 0xD5, 0xE7, 0xA0};
  if (large) zstd[5] = 0x88;
  return zstd;
}

Bytes joined(Bytes first, const Bytes& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}
Bytes firstOf(const Bytes& bytes, std::size_t count) {
  return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(count));
}
Bytes changed(Bytes bytes, std::size_t at) {
  bytes[at] ^= 0x55;
  return bytes;
}

struct StreamCase {
  std::string_view name;
  std::uint16_t method;
  Bytes packed;
  std::string_view answer;
  std::string_view what;
  std::uint16_t flags = 0;
  // The member's declared size, where it is not the message's.
  std::uint64_t size = kMessage.size();
};

TEST(ZipDecoders, EachStreamTestsAsItsBytesSay) {
  const Bytes message(kMessage.begin(), kMessage.end());
  const std::vector<StreamCase> cases = {
      {"deflated", 8, kDeflated, "intact", ""},
      {"deflated, then other bytes", 8, joined(kDeflated, {1, 2, 3}), "intact", ""},
      {"deflated, cut", 8, firstOf(kDeflated, 10), "damaged", "data end early"},
      {"deflated, empty", 8, {}, "damaged", "data end early"},
      {"deflated, block type 3", 8, {0x07, 0x00}, "damaged", "invalid block type"},
      {"deflated, stored lengths",
       8,
       {0x01, 0x05, 0x00, 0x00, 0x00},
       "damaged",
       "invalid stored block lengths"},
      // zeros copied where the stream's CRC was made of other bytes
      {"deflated, a match before the start copies zeros", 8, kDeflatedFarBack, "damaged",
       "CRC 1d6c304d, expected 2b465d87"},
      {"deflated, past the size", 8, kDeflated, "damaged", "more than its size of 5", 0, 5},
      {"bzip2", 12, kBzip2, "intact", ""},
      {"bzip2, not its magic", 12, changed(kBzip2, 0), "damaged", "not bzip2 data"},
      {"bzip2, its block CRC changed", 12, changed(kBzip2, 11), "damaged", "bad bzip2 data"},
      {"bzip2, cut", 12, firstOf(kBzip2, 40), "damaged", "data end early"},
      {"LZMA, no end marker", 14, joined(lzmaHeader(0x5D, 4096), kLzmaNoMarker), "intact", ""},
      {"LZMA, an end marker", 14, joined(lzmaHeader(0x5D, 4096), kLzmaMarker), "intact", "",
       kEndMarkerFlag},
      {"LZMA, a dictionary of 4 GiB for a small member", 14,
       joined(lzmaHeader(0x5D, 0xFFFFFFFF), kLzmaNoMarker), "intact", ""},
      {"LZMA, a dictionary of 128 MiB for a member of 100 MiB", 14,
       joined(lzmaHeader(0x5D, 128 << 20), kLzmaNoMarker), "unsupported", "dictionary over 64 MiB",
       0, 100 << 20},
      {"LZMA, an end marker flagged but missing", 14, joined(lzmaHeader(0x5D, 4096), kLzmaNoMarker),
       "damaged", "data end early", kEndMarkerFlag},
      {"LZMA, an end marker unflagged", 14, joined(lzmaHeader(0x5D, 4096), kLzmaMarker), "damaged",
       "bad LZMA data"},
      {"LZMA, properties of 4 bytes", 14, changed(lzmaHeader(0x5D, 4096), 2), "damaged",
       "bad LZMA header"},
      {"LZMA, pb 5", 14, joined(lzmaHeader(225, 4096), kLzmaNoMarker), "damaged",
       "bad LZMA properties"},
      {"LZMA, lc 4 and lp 1", 14, joined(lzmaHeader(4 + 9 + 90, 4096), kLzmaNoMarker),
       "unsupported", "LZMA lc and lp over 4"},
      {"LZMA, the header cut", 14, firstOf(lzmaHeader(0x5D, 4096), 6), "damaged", "data end early"},
      {"LZMA, the stream cut", 14, firstOf(joined(lzmaHeader(0x5D, 4096), kLzmaNoMarker), 20),
       "damaged", "data end early"},
      {"xz", 95, xzOf(false), "intact", ""},
      {"xz, 128 MiB of dictionary", 95, xzOf(true), "unsupported", "memory over 64 MiB"},
      {"xz, not its magic", 95, changed(xzOf(false), 1), "damaged", "not xz data"},
      {"xz, its CRC-64 changed", 95, changed(xzOf(false), 55), "damaged", "bad xz data"},
      {"xz, cut", 95, firstOf(xzOf(false), 50), "damaged", "data end early"},
      {"zstd", 93, zstdOf(false), "intact", ""},
      {"zstd, two frames", 93, joined(zstdOf(false), zstdOf(false)), "damaged",
       "more than its size of 26"},
      {"zstd, 128 MiB of window", 93, zstdOf(true), "unsupported", "window over 64 MiB"},
      {"zstd, not its magic", 93, changed(zstdOf(false), 0), "damaged", "not zstd data"},
      {"zstd, its checksum changed", 93, changed(zstdOf(false), 30), "damaged", "zstd checksum"},
      {"zstd, cut", 93, firstOf(zstdOf(false), 20), "damaged", "data end early"},
  };
  for (const StreamCase& row : cases) {
    SCOPED_TRACE(row.name);
    Member member;
    member.methodNumber = row.method;
    member.flags = row.flags;
    member.size = row.size;
    member.packed = row.packed.size();
    member.crc = crc32Of(row.size == message.size() ? message : firstOf(message, 5));
    MemoryBytes bytes(row.packed);
    const MemberTest test = testMember(ArchiveKind::Zip2, member, bytes);
    EXPECT_EQ(testWord(test.answer), row.answer);
    EXPECT_EQ(test.what, row.what);
  }
}

}  // namespace
}  // namespace vorka
