#pragma once
// The search for an archive behind a stub (a self-extractor's program, or
// any bytes in front). Pure: it reads only through FileBytes.
#include <cstdint>
#include <optional>

#include "formats/confirmation.h"
#include "formats/file_bytes.h"

namespace vorka {

// The length of each stretch of offsets the search looks at: an archive
// that starts within 64 KiB of where a program says it ends, or within the
// first 64 KiB of a file, is found.
inline constexpr std::uint64_t kStubWindow = 64 * 1024;

// The first offset at which an ARJ main header (confirmArjAt), an LZH
// header (confirmLzhAt) or an ARC member (confirmArcAt) is confirmed, and
// what it confirms: where the file is a program (programEnd) and more
// follows it, the offsets from its end up to window past it first; then
// those from 1 up to window (and up to the program's end). It checks a
// header only where its first bytes are there, at most 256 of them, and
// reads a fixed number of times whatever the file holds: each stretch of
// window and one header's bytes once (two reads of at most
// kMostBytesAtOnce for the default window), the program's tables, and at
// most a few reads past these for checks that need them (an ARC member's
// end); past either bound it gives up. Nothing when no offset confirms,
// and nothing, without a search, for a file that starts with another
// container's header (startsWithContainerHeader: the archives it holds lie
// inside it, the file is not theirs), or with the first bytes of a header
// the search looks for (an ARJ header's mark, an LZH method's form and
// level, an ARC member's start): it is that archive, damaged where it
// starts, not one behind a stub at a later header of its own.
std::optional<Confirmation> findArchiveBehindStub(FileBytes& bytes,
                                                  std::uint64_t window = kStubWindow);

}  // namespace vorka
