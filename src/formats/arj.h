#pragma once
// ARJ's headers: the one decoder of a header, and the check of the
// confirming examination built on it. Pure: it reads only through
// FileBytes, and every length read from the header is checked against the
// file before it is used.
#include <cstdint>
#include <optional>
#include <span>

#include "formats/confirmation.h"
#include "formats/file_bytes.h"

namespace vorka {

// The longest basic header an ARJ header may have.
inline constexpr std::uint16_t kMostArjBasicHeader = 2600;

// One ARJ header as it is stored: the bytes 0x60 0xEA, the basic header's
// size (LE16), the basic header, its CRC-32 (LE32); a size of 0 is the end
// header. Within the basic header: the size of its fixed part, the
// archiver's version, the least version to extract, the host, the flags,
// the method, the file type (2 for the main header), the date and time
// (LE32, as DOS packs them), the packed and original sizes and the CRC-32
// of the original data (LE32 each); after the fixed part the name and the
// comment, each ended by a NUL. Extended headers follow the CRC-32.
struct ArjHeader {
  bool end = false;  // the end header: nothing else is decoded
  std::uint8_t firstHeaderSize = 0;
  std::uint8_t version = 0;
  std::uint8_t versionToExtract = 0;
  std::uint8_t host = 0;
  std::uint8_t flags = 0;
  std::uint8_t method = 0;
  std::uint8_t fileType = 0;
  std::uint32_t dateTime = 0;
  std::uint32_t packedSize = 0;
  std::uint32_t originalSize = 0;
  std::uint32_t crc = 0;
  // The name and the comment, without their NULs, each empty and its
  // ended flag false where no NUL ends it within the basic header. Views
  // into the bytes, valid until their next read.
  std::span<const std::uint8_t> name;
  std::span<const std::uint8_t> comment;
  bool nameEnded = false;
  bool commentEnded = false;
  std::uint64_t extendedAt = 0;  // where the extended headers start, past the CRC-32
};

// How the decoder takes a name and a comment that no NUL ends.
enum class ArjNames : std::uint8_t {
  AsFound,   // decoded as found (the ended flags say)
  Required,  // no header: tested before the CRC-32, which costs more
};

// The header at offset: the marker, a basic header size of 0 (the end
// header) or of 30 to 2,600 that holds its fixed part of at least 30
// bytes, the whole basic header and its CRC-32 within the file, and the
// CRC-32 right. Nothing when these do not all hold. One read past the
// four bytes of marker and size.
std::optional<ArjHeader> decodeArjHeader(FileBytes& bytes, std::uint64_t offset,
                                         ArjNames names = ArjNames::AsFound);

// The offset just past the extended headers that start at offset (each a
// size (LE16), that many bytes and their CRC-32, the chain ended by a size
// of 0), or nothing when their chain runs past the file, holds more than
// four, or one longer than 2,600 bytes. Their bytes are not read: each
// step reads the two bytes of one size.
std::optional<std::uint64_t> pastArjExtendedHeaders(FileBytes& bytes, std::uint64_t offset);

// An ARJ main header at offset: the bytes 0x60 0xEA, a basic header size
// of at most 2,600 that holds the fixed part of a main header, the whole
// basic header within the file, and the CRC-32 after it right. After it
// and its extended headers (at most four, each of at most 2,600 bytes),
// the archive must go on or end: a member's
// header whose CRC-32 is right and whose packed data fit the file, or the
// end header (0x60 0xEA, basic header size 0) ("main header", the offset
// given). Nothing when these do not all hold. A fixed number of reads:
// the members after the first are not looked at.
std::optional<Confirmation> confirmArjAt(FileBytes& bytes, std::uint64_t offset);

}  // namespace vorka
