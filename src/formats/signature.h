#pragma once
// The signature tests: which verdict the first bytes of a file give, and
// the exit status that names each verdict. Pure: bytes in, a verdict out.
#include <cstddef>
#include <cstdint>
#include <span>

#include "formats/exit_status.h"

namespace vorka {

// The number of bytes of a file that are read and examined.
inline constexpr std::size_t kHeaderProbeSize = 45;

// The verdicts. UNK, none of the formats, stays the last: the count
// below runs through it, and every table of verdicts has a row for each,
// row i for VerdictId(i), checked where the table is defined
// (holdsEveryVerdictInOrder, formats/verdict_table.h).
enum class VerdictId : std::uint8_t { Z2, Z1, LZH, ARJ, PKA, A6, UNK };

inline constexpr std::size_t kVerdictCount = static_cast<std::size_t>(VerdictId::UNK) + 1;

// Chooses the verdict for probe, the first bytes of a file (at most 45,
// fewer for a short file; a position past its end never matches). The tests
// run in a fixed order and the first that succeeds decides:
//   byte 1 is 'P':        Z2 when byte 5 is 20 or more, else Z1;
//   bytes 4-5 are "lh":   LZH;
//   0x60 0xEA at 1-2 or 2-3: ARJ;
//   bytes 13-16 are "$$$" 0x83: PKA;
//   bytes 1-2 are 0x1A 0x08: A6;
//   otherwise:            UNK.
VerdictId identifyFormat(std::span<const std::uint8_t> probe);

// The exit status that names verdict: 0 and 1 for the two ZIP kinds, 10 to
// 13 for the other formats, 98 for none of them (its row of kVerdictTable).
ExitStatus exitStatusOfVerdict(VerdictId verdict);

}  // namespace vorka
