#include "formats/container_headers.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace vorka {
namespace {

// The magic numbers that open a container, each long enough that no
// program and no archive of the four kinds starts with it.
constexpr auto kContainerMagics = std::to_array<std::string_view>({
    {"\xFD"
     "7zXZ\x00",
     6},                          // xz
    {"7z\xBC\xAF\x27\x1C", 6},    // 7z
    {"Rar!\x1A\x07\x00", 7},      // RAR 1.5 to 4
    {"Rar!\x1A\x07\x01\x00", 8},  // RAR 5
    {"070701", 6},                // cpio, new character form
    {"070702", 6},                // cpio, new form with checksums
    {"070707", 6},                // cpio, old character form
    {"!<arch>\n", 8},             // ar
});

// A tar header: 512 bytes, the checksum's eight bytes at 148 (octal digits
// ended by a NUL or a space), the magic at 257: "ustar\0" and the version
// "00" (POSIX), or "ustar  \0" (GNU).
constexpr std::size_t kTarHeaderSize = 512;
constexpr std::size_t kChecksumAt = 148;
constexpr std::size_t kChecksumSize = 8;
constexpr std::size_t kTarMagicAt = 257;

bool startsWith(std::span<const std::uint8_t> bytes, std::string_view magic) {
  return bytes.size() >= magic.size() &&
         std::equal(magic.begin(), magic.end(), bytes.begin(), [](char want, std::uint8_t got) {
           return static_cast<std::uint8_t>(want) == got;
         });
}

// The tar checksum field's number: octal digits after any spaces, ended
// by a NUL or a space; nothing for any other field.
std::optional<unsigned> tarChecksumField(std::span<const std::uint8_t> field) {
  std::size_t at = 0;
  while (at < field.size() && field[at] == ' ')
    ++at;
  const std::size_t first = at;
  unsigned value = 0;
  while (at < field.size() && field[at] >= '0' && field[at] <= '7') {
    value = value * 8 + (field[at] - '0');
    ++at;
  }
  if (at == first || at == field.size() || (field[at] != 0 && field[at] != ' ')) {
    return std::nullopt;
  }
  return value;
}

// The header's bytes summed with the checksum field taken as spaces, as
// unsigned bytes (as POSIX says) or as signed ones (as some old tars did).
bool tarChecksumHolds(std::span<const std::uint8_t> header) {
  const auto field = tarChecksumField(header.subspan(kChecksumAt, kChecksumSize));
  if (!field) return false;
  unsigned unsignedSum = ' ' * kChecksumSize;
  int signedSum = ' ' * static_cast<int>(kChecksumSize);
  for (std::size_t i = 0; i < kTarHeaderSize; ++i) {
    if (i >= kChecksumAt && i < kChecksumAt + kChecksumSize) continue;
    unsignedSum += header[i];
    signedSum += static_cast<std::int8_t>(header[i]);
  }
  return *field == unsignedSum || static_cast<int>(*field) == signedSum;
}

bool startsWithTarHeader(std::span<const std::uint8_t> header) {
  if (header.size() < kTarHeaderSize) return false;
  const auto magic = header.subspan(kTarMagicAt);
  const bool posix = startsWith(magic, {"ustar\x00"
                                        "00",
                                        8});
  const bool gnu = startsWith(magic, {"ustar  \x00", 8});
  return (posix || gnu) && tarChecksumHolds(header);
}

// A gzip member header: the magic, the method deflate (8), and none of the
// flag byte's three reserved bits.
bool startsWithGzipHeader(std::span<const std::uint8_t> header) {
  return startsWith(header, "\x1F\x8B\x08") && header.size() > 3 && (header[3] & 0xE0U) == 0;
}

// A bzip2 stream: "BZh", the block size 1 to 9, and the mark that opens a
// block or, for an empty stream, the one that ends it.
bool startsWithBzip2Header(std::span<const std::uint8_t> header) {
  if (!startsWith(header, "BZh") || header.size() < 10 || header[3] < '1' || header[3] > '9') {
    return false;
  }
  const auto mark = header.subspan(4, 6);
  return startsWith(mark, "\x31\x41\x59\x26\x53\x59") ||
         startsWith(mark, "\x17\x72\x45\x38\x50\x90");
}

}  // namespace

bool startsWithContainerHeader(FileBytes& bytes) {
  const auto header = bytes.at(0, kTarHeaderSize);
  if (startsWithGzipHeader(header) || startsWithBzip2Header(header)) return true;
  if (std::any_of(kContainerMagics.begin(), kContainerMagics.end(),
                  [&](std::string_view magic) { return startsWith(header, magic); })) {
    return true;
  }
  return startsWithTarHeader(header);
}

}  // namespace vorka
