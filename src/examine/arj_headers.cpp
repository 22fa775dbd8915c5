#include "examine/arj_headers.h"

#include <algorithm>
#include <cstddef>
#include <span>

#include "examine/byte_order.h"
#include "examine/crc.h"

namespace vorka {
namespace {

// An ARJ header: the two marker bytes, the basic header's size (LE16),
// the basic header, and the CRC-32 of the basic header (LE32).
constexpr std::uint8_t kArjMarker0 = 0x60;
constexpr std::uint8_t kArjMarker1 = 0xEA;
constexpr std::size_t kBasicHeaderAt = 4;
constexpr std::size_t kCrcSize = 4;

// Within the basic header: the size of its fixed part (the first byte),
// at least 30 (arj 3.10 writes 34), and the file type, 2 for the main
// header that opens every archive (a member's header has 0, 1, 3 or 4).
constexpr std::size_t kFirstHeaderSizeAt = 0;
constexpr std::size_t kFileTypeAt = 6;
constexpr std::uint8_t kLeastFirstHeaderSize = 30;
constexpr std::uint8_t kMainHeaderType = 2;

// The offset just past the NUL that ends the string starting at from
// within basic, or nothing when no NUL ends it there.
std::optional<std::size_t> pastNul(std::span<const std::uint8_t> basic, std::size_t from) {
  const auto rest = basic.subspan(from);
  const auto nul = std::find(rest.begin(), rest.end(), std::uint8_t{0});
  if (nul == rest.end()) return std::nullopt;
  return from + static_cast<std::size_t>(nul - rest.begin()) + 1;
}

}  // namespace

std::optional<Confirmation> confirmArjAt(FileBytes& bytes, std::uint64_t offset) {
  // The marker and the size first, so that a file that starts otherwise
  // costs no read past the bytes at hand.
  const auto start = bytes.at(offset, kBasicHeaderAt);
  if (start.size() < kBasicHeaderAt || start[0] != kArjMarker0 || start[1] != kArjMarker1) {
    return std::nullopt;
  }
  // A basic header size of 0 is the end of an archive, no main header;
  // it fails the least size below like any other too short.
  const std::size_t basicSize = *le16At(start, 2);
  if (basicSize > kMostArjBasicHeader || basicSize < kLeastFirstHeaderSize) return std::nullopt;
  const auto header = bytes.at(offset, kBasicHeaderAt + basicSize + kCrcSize);
  const auto crc = le32At(header, kBasicHeaderAt + basicSize);
  if (!crc) return std::nullopt;  // the file ends within the header
  const auto basic = header.subspan(kBasicHeaderAt, basicSize);

  const std::size_t firstHeaderSize = basic[kFirstHeaderSizeAt];
  if (firstHeaderSize < kLeastFirstHeaderSize || firstHeaderSize > basicSize) return std::nullopt;
  if (basic[kFileTypeAt] != kMainHeaderType) return std::nullopt;
  // The archive's name and its comment follow the fixed part, each ended
  // by a NUL within the basic header (arj writes both, an empty comment
  // as a NUL alone). A search for a NUL costs less than the CRC, so it
  // comes first.
  const auto pastName = pastNul(basic, firstHeaderSize);
  if (!pastName || !pastNul(basic, *pastName)) return std::nullopt;
  if (crc32Of(basic) != *crc) return std::nullopt;
  return Confirmation{ArchiveKind::Arj, offset, "main header"};
}

}  // namespace vorka
