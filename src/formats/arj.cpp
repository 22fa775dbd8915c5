#include "formats/arj.h"

#include <algorithm>
#include <cstddef>
#include <span>

#include "formats/byte_order.h"
#include "formats/crc.h"

namespace vorka {
namespace {

// An ARJ header: the two marker bytes, the basic header's size (LE16),
// the basic header, and the CRC-32 of the basic header (LE32). A basic
// header size of 0 is the end header, which ends an archive.
constexpr std::uint8_t kArjMarker0 = 0x60;
constexpr std::uint8_t kArjMarker1 = 0xEA;
constexpr std::size_t kBasicHeaderAt = 4;
constexpr std::size_t kCrcSize = 4;

// Within the basic header: the size of its fixed part (the first byte),
// at least 30 (arj 3.10 writes 34 for the main header, 46 for a
// member's), and the file type, 2 for the main header that opens every
// archive (a member's header has 0, 1, 3 or 4), and in a member's header
// the compressed size (LE32) at 12.
constexpr std::size_t kFirstHeaderSizeAt = 0;
constexpr std::size_t kVersionAt = 1;
constexpr std::size_t kVersionToExtractAt = 2;
constexpr std::size_t kHostAt = 3;
constexpr std::size_t kFlagsAt = 4;
constexpr std::size_t kMethodAt = 5;
constexpr std::size_t kFileTypeAt = 6;
constexpr std::size_t kDateTimeAt = 8;
constexpr std::size_t kCompressedSizeAt = 12;
constexpr std::size_t kOriginalSizeAt = 16;
constexpr std::size_t kOriginalCrcAt = 20;
constexpr std::uint8_t kLeastFirstHeaderSize = 30;
constexpr std::uint8_t kMainHeaderType = 2;

// A header's extended headers follow its CRC: each a size (LE16), that
// many bytes and their CRC-32, the chain ended by a size of 0 (2 bytes
// that every header has). arj writes none; a chain longer than this, or
// an extended header longer than a basic header may be, is no archive's.
// So the member's header after them lies within some 16 KiB of the main
// header, and the stub search's copy of the file holds it.
constexpr std::size_t kExtendedSizeBytes = 2;
constexpr std::size_t kMostExtendedHeaders = 4;

bool startsWithMarker(std::span<const std::uint8_t> header) {
  return header.size() >= kBasicHeaderAt && header[0] == kArjMarker0 && header[1] == kArjMarker1;
}

// The offset just past the NUL that ends the string starting at from
// within basic, or nothing when no NUL ends it there.
std::optional<std::size_t> pastNul(std::span<const std::uint8_t> basic, std::size_t from) {
  const auto rest = basic.subspan(from);
  const auto nul = std::find(rest.begin(), rest.end(), std::uint8_t{0});
  if (nul == rest.end()) return std::nullopt;
  return from + static_cast<std::size_t>(nul - rest.begin()) + 1;
}

// A member's header or the end header at offset: for a member's, its
// header decoded, and its extended headers' sizes and packed data within
// the file. The member's extended headers and data are not read.
bool memberOrEndAt(FileBytes& bytes, std::uint64_t offset) {
  const std::optional<ArjHeader> header = decodeArjHeader(bytes, offset);
  if (!header) return false;
  if (header->end) return true;
  const std::uint64_t dataAt = header->extendedAt + kExtendedSizeBytes;
  return dataAt <= bytes.size() && header->packedSize <= bytes.size() - dataAt;
}

}  // namespace

std::optional<ArjHeader> decodeArjHeader(FileBytes& bytes, std::uint64_t offset, ArjNames names) {
  // The marker and the size first, so that a file that starts otherwise
  // costs no read past the bytes at hand.
  const auto start = bytes.at(offset, kBasicHeaderAt);
  if (!startsWithMarker(start)) return std::nullopt;
  const std::size_t basicSize = *le16At(start, 2);
  ArjHeader decoded;
  if (basicSize == 0) {
    decoded.end = true;
    decoded.extendedAt = offset + kBasicHeaderAt;
    return decoded;
  }
  if (basicSize > kMostArjBasicHeader || basicSize < kLeastFirstHeaderSize) return std::nullopt;
  const auto header = bytes.at(offset, kBasicHeaderAt + basicSize + kCrcSize);
  const auto crc = le32At(header, kBasicHeaderAt + basicSize);
  if (!crc) return std::nullopt;  // the file ends within the header
  const auto basic = header.subspan(kBasicHeaderAt, basicSize);
  decoded.firstHeaderSize = basic[kFirstHeaderSizeAt];
  if (decoded.firstHeaderSize < kLeastFirstHeaderSize || decoded.firstHeaderSize > basicSize) {
    return std::nullopt;
  }
  decoded.version = basic[kVersionAt];
  decoded.versionToExtract = basic[kVersionToExtractAt];
  decoded.host = basic[kHostAt];
  decoded.flags = basic[kFlagsAt];
  decoded.method = basic[kMethodAt];
  decoded.fileType = basic[kFileTypeAt];
  decoded.dateTime = *le32At(basic, kDateTimeAt);
  decoded.packedSize = *le32At(basic, kCompressedSizeAt);
  decoded.originalSize = *le32At(basic, kOriginalSizeAt);
  decoded.crc = *le32At(basic, kOriginalCrcAt);
  // The name and the comment follow the fixed part. A search for a NUL
  // costs less than the CRC, so it comes first.
  if (const auto pastName = pastNul(basic, decoded.firstHeaderSize)) {
    decoded.nameEnded = true;
    decoded.name = basic.subspan(decoded.firstHeaderSize, *pastName - 1 - decoded.firstHeaderSize);
    if (const auto pastComment = pastNul(basic, *pastName)) {
      decoded.commentEnded = true;
      decoded.comment = basic.subspan(*pastName, *pastComment - 1 - *pastName);
    }
  }
  if (names == ArjNames::Required && !decoded.commentEnded) return std::nullopt;
  if (crc32Of(basic) != *crc) return std::nullopt;
  decoded.extendedAt = offset + kBasicHeaderAt + basicSize + kCrcSize;
  return decoded;
}

std::optional<std::uint64_t> pastArjExtendedHeaders(FileBytes& bytes, std::uint64_t offset) {
  for (std::size_t count = 0; count <= kMostExtendedHeaders; ++count) {
    const auto size = le16At(bytes.at(offset, kExtendedSizeBytes), 0);
    if (!size) return std::nullopt;  // the file ends within it
    offset += kExtendedSizeBytes;
    if (*size == 0) return offset;
    if (*size > kMostArjBasicHeader) return std::nullopt;
    offset += *size + kCrcSize;
  }
  return std::nullopt;
}

std::optional<Confirmation> confirmArjAt(FileBytes& bytes, std::uint64_t offset) {
  // A main header: its file type 2, and its name and comment each ended by
  // a NUL within the basic header (arj writes both, an empty comment as a
  // NUL alone). The end header is no main header.
  const std::optional<ArjHeader> header = decodeArjHeader(bytes, offset, ArjNames::Required);
  if (!header || header->end || header->fileType != kMainHeaderType) return std::nullopt;
  // The reads below reuse the buffer, so the header's views are not used
  // after them.
  const auto next = pastArjExtendedHeaders(bytes, header->extendedAt);
  if (!next || !memberOrEndAt(bytes, *next)) return std::nullopt;
  return Confirmation{ArchiveKind::Arj, offset, "main header"};
}

}  // namespace vorka
