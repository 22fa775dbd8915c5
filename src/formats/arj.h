#pragma once
// The ARJ check of the confirming examination. Pure: it reads only through
// FileBytes, and every length read from the header is checked against the
// file before it is used.
#include <cstdint>
#include <optional>

#include "formats/confirmation.h"
#include "formats/file_bytes.h"

namespace vorka {

// The longest basic header an ARJ header may have.
inline constexpr std::uint16_t kMostArjBasicHeader = 2600;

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
