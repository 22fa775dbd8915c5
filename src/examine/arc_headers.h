#pragma once
// The ARC check of the confirming examination. Pure: it reads only through
// FileBytes, and every length read from a header is checked against the
// file before it is used.
#include <optional>

#include "examine/confirmation.h"
#include "examine/file_bytes.h"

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

}  // namespace vorka
