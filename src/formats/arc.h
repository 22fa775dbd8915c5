#pragma once
// The ARC check of the confirming examination. Pure: it reads only through
// FileBytes, and every length read from a header is checked against the
// file before it is used.
#include <cstdint>
#include <optional>
#include <span>

#include "formats/confirmation.h"
#include "formats/file_bytes.h"

namespace vorka {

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
