#pragma once
// The signature tests: which kind of archive the first bytes of a file
// give. Pure: bytes in, a verdict out.
#include <cstddef>
#include <cstdint>
#include <span>

#include "formats/archive_kind.h"

namespace vorka {

// The number of bytes of a file that are read and examined.
inline constexpr std::size_t kHeaderProbeSize = 45;

// Chooses the verdict for probe, the first bytes of a file (at most 45,
// fewer for a short file; a position past its end never matches). The tests
// run in a fixed order and the first that succeeds decides:
//   byte 1 is 'P':        Zip2 when byte 5 is 20 or more, else Zip1;
//   bytes 4-5 are "lh":   Lzh;
//   0x60 0xEA at 1-2 or 2-3: Arj;
//   bytes 13-16 are "$$$" 0x83: Pka;
//   bytes 1-2 are 0x1A 0x08: Arc6;
//   otherwise:            Unknown.
// The verdict is always a kind of the signature tests (bySignature).
ArchiveKind identifyFormat(std::span<const std::uint8_t> probe);

}  // namespace vorka
