#include "examine/lzh_headers.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <numeric>
#include <span>
#include <string_view>

#include "examine/byte_order.h"
#include "examine/crc.h"

namespace vorka {
namespace {

// Fields every level has at the same place: the method's five bytes
// from 2, the compressed size (LE32) at 7, the level at 20.
constexpr std::size_t kMethodAt = 2;
constexpr std::size_t kMethodSize = 5;
constexpr std::size_t kCompressedSizeAt = 7;
constexpr std::size_t kLevelAt = 20;

// The methods a header may name: LHarc's and LHA's -lh0- to -lh7- and
// -lhd- (a directory), LArc's -lzs-, -lz4- and -lz5-, and PMarc's -pm0-
// to -pm2-, whose archives are laid out as LHA's. Methods that only rare
// or private builds wrote (-lh8-, -lhx- and the like) are left out: a
// header naming one is likelier a chance match than an archive.
constexpr auto kKnownMethods = std::to_array<std::string_view>({
    "-lh0-",
    "-lh1-",
    "-lh2-",
    "-lh3-",
    "-lh4-",
    "-lh5-",
    "-lh6-",
    "-lh7-",
    "-lhd-",
    "-lzs-",
    "-lz4-",
    "-lz5-",
    "-pm0-",
    "-pm1-",
    "-pm2-",
});

bool namesKnownMethod(std::span<const std::uint8_t> header) {
  const std::string_view method(reinterpret_cast<const char*>(header.data()) + kMethodAt,
                                kMethodSize);
  return std::find(kKnownMethods.begin(), kKnownMethods.end(), method) != kKnownMethods.end();
}

// Levels 0 and 1: byte 0 is the size of the header after its first two
// bytes (at most 255), byte 1 the sum, modulo 256, of those bytes. The
// name's length is at 21 and the name after it; then the data's CRC-16
// (2 bytes), and at level 1 the system's byte and the size of the first
// extended header (LE16), the base header's last two bytes. A level-0
// header may hold more after the CRC (a Unix extension), so these are
// the least sizes, less the name.
constexpr std::size_t kLevel01FirstBytes = 2;
constexpr std::size_t kLongestLevel01Header = kLevel01FirstBytes + 255;
constexpr std::size_t kNameLengthAt = 21;
constexpr std::size_t kLeastLevel0Size = 22;  // offsets 2 to 21, the CRC
constexpr std::size_t kLeastLevel1Size = 25;  // and the system, the next size

// Level 2: bytes 0-1 the whole header's size (LE16), the data's CRC-16 at
// 21, the system at 23, the size of the first extended header at 24 and
// the extended headers from 26 on, all within the header's size.
constexpr std::size_t kFirstExtensionSizeAt = 24;
constexpr std::size_t kLevel2FixedPart = 26;

// An extended header: its type (1 byte), its data, and the size of the
// next one (LE16, 0 after the last); its size counts all three. The
// common header (type 0) holds the CRC-16 of the whole level-2 header,
// computed with those two bytes zero.
constexpr std::size_t kLeastExtensionSize = 3;
constexpr std::uint8_t kCommonHeaderType = 0;
constexpr std::size_t kLeastCommonHeaderSize = 5;

// No walk of extended headers goes past this many of them: lha writes a
// handful (the common header, the name, the directory, the Unix modes,
// owner and time), and a chain that runs on is no header.
constexpr std::size_t kMostExtendedHeaders = 64;
// Level 1's extended headers follow the base header, counted in the
// compressed size; their chain ends within this many bytes of it, as a
// level-2 header's do within its size.
constexpr std::uint64_t kMostLevel1ExtendedBytes = 65535;

bool checksumHolds(std::span<const std::uint8_t> header, std::size_t headerSize) {
  const auto summed = header.subspan(kLevel01FirstBytes, headerSize);
  const unsigned sum = std::accumulate(summed.begin(), summed.end(), 0U);
  return (sum & 0xFFU) == header[1];
}

// Level 1's extended headers from at (the byte after the base header),
// first of them firstSize bytes long: each at least 3 bytes, their chain
// ending within the file, within the compressed size and within the
// bounds above. Each step reads the two bytes of the next size alone.
bool level1ExtensionsEnd(FileBytes& bytes, std::uint64_t at, std::size_t firstSize,
                         std::uint64_t compressedSize) {
  std::uint64_t walked = 0;
  std::size_t size = firstSize;
  for (std::size_t count = 0; size != 0; ++count) {
    if (count == kMostExtendedHeaders || size < kLeastExtensionSize) return false;
    walked += size;
    if (walked > compressedSize || walked > kMostLevel1ExtendedBytes) return false;
    const auto next = le16At(bytes.at(at + size - 2, 2), 0);
    if (!next) return false;  // the file ends within it
    at += size;
    size = *next;
  }
  return true;
}

std::optional<Confirmation> confirmLevel01(FileBytes& bytes, std::uint64_t offset,
                                           std::span<const std::uint8_t> start,
                                           std::uint8_t level) {
  const std::size_t headerSize = start[0];
  const std::size_t nameLength = start[kNameLengthAt];
  const std::size_t leastSize = level == 0 ? kLeastLevel0Size : kLeastLevel1Size;
  if (headerSize < leastSize + nameLength) return std::nullopt;
  if (start.size() < kLevel01FirstBytes + headerSize) return std::nullopt;  // the file ends
  if (!checksumHolds(start, headerSize)) return std::nullopt;
  if (level == 1) {
    const std::size_t firstSize = *le16At(start, headerSize);
    const std::uint32_t compressedSize = *le32At(start, kCompressedSizeAt);
    // The walk reads again, so start is not used after it.
    if (!level1ExtensionsEnd(bytes, offset + kLevel01FirstBytes + headerSize, firstSize,
                             compressedSize)) {
      return std::nullopt;
    }
  }
  return Confirmation{ArchiveKind::Lzh, offset, level == 0 ? "level 0 header" : "level 1 header"};
}

// The CRC-16 of header with its two bytes at crcAt taken as zero.
std::uint16_t crc16WithFieldZero(std::span<const std::uint8_t> header, std::size_t crcAt) {
  constexpr std::array<std::uint8_t, 2> kZeroField{};
  std::uint16_t crc = crc16Of(header.first(crcAt));
  crc = crc16Of(kZeroField, crc);
  return crc16Of(header.subspan(crcAt + 2), crc);
}

std::optional<Confirmation> confirmLevel2(std::uint64_t offset,
                                          std::span<const std::uint8_t> header) {
  // The extended headers, each within the header's size; the first
  // common header holds the CRC.
  std::optional<std::size_t> crcAt;
  std::size_t at = kLevel2FixedPart;
  std::size_t size = *le16At(header, kFirstExtensionSizeAt);
  for (std::size_t count = 0; size != 0; ++count) {
    if (count == kMostExtendedHeaders || size < kLeastExtensionSize) return std::nullopt;
    if (size > header.size() - at) return std::nullopt;
    if (header[at] == kCommonHeaderType && !crcAt) {
      if (size < kLeastCommonHeaderSize) return std::nullopt;
      crcAt = at + 1;
    }
    const std::size_t next = *le16At(header, at + size - 2);
    at += size;
    size = next;
  }
  if (!crcAt || crc16WithFieldZero(header, *crcAt) != *le16At(header, *crcAt)) {
    return std::nullopt;
  }
  return Confirmation{ArchiveKind::Lzh, offset, "level 2 header"};
}

}  // namespace

std::optional<Confirmation> confirmLzhAt(FileBytes& bytes, std::uint64_t offset) {
  // The method and the level first, so that a file that starts otherwise
  // costs no read past the bytes at hand.
  const auto method = bytes.at(offset, kLevelAt + 1);
  if (method.size() <= kLevelAt || !namesKnownMethod(method)) return std::nullopt;
  const auto start = bytes.at(offset, kLongestLevel01Header);
  if (start.size() <= kLevelAt || !namesKnownMethod(start)) return std::nullopt;
  const std::uint8_t level = start[kLevelAt];
  if (level == 0 || level == 1) {
    if (start.size() <= kNameLengthAt) return std::nullopt;
    return confirmLevel01(bytes, offset, start, level);
  }
  if (level != 2) return std::nullopt;
  const std::size_t headerSize = *le16At(start, 0);
  if (headerSize < kLevel2FixedPart + kLeastCommonHeaderSize) return std::nullopt;
  const auto header = bytes.at(offset, headerSize);
  if (header.size() < headerSize) return std::nullopt;  // the file ends within it
  return confirmLevel2(offset, header);
}

}  // namespace vorka
