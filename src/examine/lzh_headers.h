#pragma once
// The LZH check of the confirming examination. Pure: it reads only through
// FileBytes, and every length read from the header is checked against the
// file before it is used.
#include <cstdint>
#include <optional>

#include "examine/confirmation.h"
#include "examine/file_bytes.h"

namespace vorka {

// An LZH member header at offset: of level 0, 1 or 2, with a known method
// (-lh0- to -lh7-, -lhd-, -lzs-, -lz4-, -lz5- and the other common ones),
// the whole header within the file, and its checksum (levels 0 and 1) or
// its CRC-16 (level 2) right ("level 0 header", "level 1 header", "level 2
// header", the offset given). Nothing when these do not all hold.
std::optional<Confirmation> confirmLzhAt(FileBytes& bytes, std::uint64_t offset);

}  // namespace vorka
