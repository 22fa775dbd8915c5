#pragma once
// The search for an archive behind a stub (a self-extractor's program, or
// any bytes in front). Pure: it reads only through FileBytes.
#include <cstdint>
#include <optional>

#include "examine/confirmation.h"
#include "examine/file_bytes.h"

namespace vorka {

// The offsets the search looks at: an archive that starts within the
// first 64 KiB of a file is found.
inline constexpr std::uint64_t kStubWindow = 64 * 1024;

// The first offset from 1 up to (not including) window at which an ARJ
// main header (confirmArjAt) or an LZH header (confirmLzhAt) is confirmed,
// and what it confirms. It reads at most window plus one header's bytes,
// in a bounded number of reads, and checks a header only where its first
// bytes are there. Nothing when no offset confirms one.
std::optional<Confirmation> findArchiveBehindStub(FileBytes& bytes,
                                                  std::uint64_t window = kStubWindow);

}  // namespace vorka
