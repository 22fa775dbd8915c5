#pragma once
// The LZH check of the confirming examination. Pure: it reads only through
// FileBytes, and every length read from the header is checked against the
// file before it is used.
#include <cstdint>
#include <optional>

#include "formats/confirmation.h"
#include "formats/file_bytes.h"

namespace vorka {

// An LZH member header at offset: of level 0 to 3, with a known method
// (-lh0- to -lh7-, -lhd-, -lzs-, -lz4-, -lz5- and the other common ones),
// the whole header within the file, its checksum (levels 0 and 1) or its
// CRC-16 (levels 2 and 3) right, and its packed data within the file.
// Where the data end, the archive must go on or end: the file ends there,
// or the end mark 0 stands there, or the start of another member's
// header, its method known, its checksum right at levels 0 and 1, its
// data within the file ("level 0 header" to "level 3 header", the offset
// given). Nothing when these do not all hold. At most four reads, the
// one where the data end of at most 257 bytes: neither the second
// member's extended headers nor what follows it are looked at.
std::optional<Confirmation> confirmLzhAt(FileBytes& bytes, std::uint64_t offset);

}  // namespace vorka
