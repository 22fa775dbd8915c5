#pragma once
// ARC's member headers: the one decoder of a header, and the check of the
// confirming examination built on it. Pure: it reads only through
// FileBytes, and every length read from a header is checked against the
// file before it is used.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "formats/confirmation.h"
#include "formats/file_bytes.h"

namespace vorka {

// One ARC member's header as it is stored: the marker 0x1A, the method,
// the name (13 bytes, a NUL within them), the packed size (LE32), the
// date and time (LE16 each, as DOS stores them) and the CRC-16 (LE16): 25
// bytes for method 1, which has no original size; 29 for every later
// method, the original size (LE32) last.
struct ArcHeader {
  std::uint8_t method = 0;             // 1 to 11
  std::span<const std::uint8_t> name;  // before its NUL; valid until the next read of the bytes
  std::uint32_t packedSize = 0;
  std::uint32_t originalSize = 0;  // method 1: the packed size, its data being stored
  std::uint16_t date = 0;
  std::uint16_t time = 0;
  std::uint16_t crc = 0;     // of the original data
  std::uint64_t dataAt = 0;  // where the packed data start
  std::uint64_t nextAt = 0;  // where the next header (or the end mark) stands
};

// The member header at offset: nothing unless it starts as one
// (startsArcMember) and the whole header lies within the file. Its packed
// size is not checked against the file: nextAt may lie past its end. One
// read.
std::optional<ArcHeader> decodeArcHeader(FileBytes& bytes, std::uint64_t offset);

// The same decoding of the bytes here, already read from offset on: the
// member walk decodes the headers that lie close together from one read.
// The name is a view into here.
std::optional<ArcHeader> decodeArcHeaderIn(std::span<const std::uint8_t> here,
                                           std::uint64_t offset);

// Whether here (the bytes up to the file's end) is the archive's end mark:
// 0x1A 0x00.
bool startsArcEndMark(std::span<const std::uint8_t> here);

// Whether here, the last bytes of the file, is the start of a member
// header that the file ends within: every byte there agrees with one (the
// marker, a member's method, a name not yet ended or ended by a NUL) and
// fewer bytes than the method's header stand there.
bool startsArcHeaderCutShort(std::span<const std::uint8_t> here);

// The most bytes a member header takes: 29 (method 1's takes 25).
inline constexpr std::size_t kMostArcHeaderSize = 29;

// An ARC archive at the file's first byte: the marker byte 0x1A, a member
// method byte, a NUL-terminated name of at most 13 bytes (the NUL
// included), a compressed size that fits the file, and where that size
// says the member ends, the next member's header or the archive's end
// mark, or the end of the file ("member header", offset 0). The kind
// follows the first member's method: crunched (8) is arc6, squashed (9),
// written only by PKWARE's archivers, is pka, and every other method arc.
// Nothing when these do not all hold.
std::optional<Confirmation> confirmArcAtStart(FileBytes& bytes);

// The same checks for an ARC member at offset (behind a stub), the member
// ending within the file from there ("member header", the offset given).
std::optional<Confirmation> confirmArcAt(FileBytes& bytes, std::uint64_t offset);

// Whether here starts with a member header's first bytes: the marker, a
// member's method and a name ended within its 13 bytes. The cheap test a
// search runs before confirmArcAt.
bool startsArcMember(std::span<const std::uint8_t> here);

}  // namespace vorka
