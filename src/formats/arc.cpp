#include "formats/arc.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "formats/byte_order.h"

namespace vorka {
namespace {

// An ARC member header: the marker 0x1A, the method, the name (13 bytes,
// a NUL within them), the compressed size (LE32), the date and time
// (LE16 each) and the CRC-16 (LE16): 25 bytes, the form of method 1,
// which has no original size; every later method adds the original size
// (LE32), 29 bytes. Method 0 is the archive's end mark, 0x1A 0x00.
constexpr std::uint8_t kArcMarker = 0x1A;
constexpr std::uint8_t kEndMark = 0;
constexpr std::uint8_t kOldStored = 1;
constexpr std::size_t kNameAt = 2;
constexpr std::size_t kNameSize = 13;
constexpr std::size_t kCompressedSizeAt = kNameAt + kNameSize;
constexpr std::size_t kDateAt = 19;
constexpr std::size_t kTimeAt = 21;
constexpr std::size_t kCrcAt = 23;
constexpr std::size_t kOriginalSizeAt = 25;
constexpr std::size_t kOldHeaderSize = 25;
constexpr std::size_t kHeaderSize = kMostArcHeaderSize;

// The methods: 1 and 2 stored, 3 packed, 4 squeezed, 5 to 8 crunched (arc
// writes 8, crunched with its newer hashing), 9 squashed (PKWARE's
// archivers), 10 and 11 crushed and distilled (later archivers that kept
// the member header). A higher number is some other archiver's item, no
// member.
constexpr std::uint8_t kMostMethod = 11;
constexpr std::uint8_t kCrunched = 8;
constexpr std::uint8_t kSquashed = 9;

// The bytes a member header needs to be judged by its start: the marker,
// the method and the name.
constexpr std::size_t kHeaderStart = kNameAt + kNameSize;

bool isMemberMethod(std::uint8_t method) { return method >= kOldStored && method <= kMostMethod; }

// A member's name: at least one byte, ended by a NUL within its 13. arc
// leaves whatever its buffer held after the NUL, so those bytes are not
// looked at.
bool holdsName(std::span<const std::uint8_t> header) {
  const auto name = header.subspan(kNameAt, kNameSize);
  return name[0] != 0 && std::find(name.begin(), name.end(), std::uint8_t{0}) != name.end();
}

// What stands where a member ends, at offset: the end of the file, the
// end mark, or the start of another member's header.
bool followsMember(FileBytes& bytes, std::uint64_t offset) {
  if (offset == bytes.size()) return true;
  const auto next = bytes.at(offset, kHeaderStart);
  if (startsArcEndMark(next)) return true;
  return startsArcMember(next);
}

ArchiveKind kindOfMethod(std::uint8_t method) {
  if (method == kCrunched) return ArchiveKind::Arc6;
  if (method == kSquashed) return ArchiveKind::Pka;
  return ArchiveKind::Arc;
}

}  // namespace

bool startsArcMember(std::span<const std::uint8_t> here) {
  return here.size() >= kHeaderStart && here[0] == kArcMarker && isMemberMethod(here[1]) &&
         holdsName(here);
}

std::optional<Confirmation> confirmArcAtStart(FileBytes& bytes) { return confirmArcAt(bytes, 0); }

std::optional<ArcHeader> decodeArcHeader(FileBytes& bytes, std::uint64_t offset) {
  return decodeArcHeaderIn(bytes.at(offset, kHeaderSize), offset);
}

bool startsArcEndMark(std::span<const std::uint8_t> here) {
  return here.size() >= 2 && here[0] == kArcMarker && here[1] == kEndMark;
}

bool startsArcHeaderCutShort(std::span<const std::uint8_t> here) {
  if (here.empty() || here[0] != kArcMarker) return false;
  if (here.size() < 2) return true;
  if (!isMemberMethod(here[1])) return false;
  const std::size_t headerSize = here[1] == kOldStored ? kOldHeaderSize : kHeaderSize;
  if (here.size() >= headerSize) return false;
  if (here.size() < kHeaderStart) {
    const auto name = here.subspan(kNameAt);
    return name.empty() || name[0] != 0;
  }
  return holdsName(here);
}

std::optional<ArcHeader> decodeArcHeaderIn(std::span<const std::uint8_t> here,
                                           std::uint64_t offset) {
  const auto header = here.first(std::min(here.size(), kHeaderSize));
  if (!startsArcMember(header)) return std::nullopt;
  ArcHeader decoded;
  decoded.method = header[1];
  const std::size_t headerSize = decoded.method == kOldStored ? kOldHeaderSize : kHeaderSize;
  if (header.size() < headerSize) return std::nullopt;  // the file ends within it
  const auto name = header.subspan(kNameAt, kNameSize);
  decoded.name = name.first(static_cast<std::size_t>(
      std::find(name.begin(), name.end(), std::uint8_t{0}) - name.begin()));
  decoded.packedSize = *le32At(header, kCompressedSizeAt);
  decoded.date = *le16At(header, kDateAt);
  decoded.time = *le16At(header, kTimeAt);
  decoded.crc = *le16At(header, kCrcAt);
  decoded.originalSize =
      decoded.method == kOldStored ? decoded.packedSize : *le32At(header, kOriginalSizeAt);
  decoded.dataAt = offset + headerSize;
  decoded.nextAt = decoded.dataAt + decoded.packedSize;
  return decoded;
}

std::optional<Confirmation> confirmArcAt(FileBytes& bytes, std::uint64_t offset) {
  const std::optional<ArcHeader> header = decodeArcHeader(bytes, offset);
  if (!header || header->nextAt > bytes.size()) return std::nullopt;
  // followsMember reads again, so the header's name is not used after it.
  if (!followsMember(bytes, header->nextAt)) return std::nullopt;
  return Confirmation{kindOfMethod(header->method), offset, "member header"};
}

}  // namespace vorka
