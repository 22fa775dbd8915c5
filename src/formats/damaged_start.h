#pragma once
// What a file that the confirming examination confirms as no archive
// starts as: the kind of vorka's own archive whose header's first bytes
// stand at its start (a ZIP local header's signature, an ARJ main
// header's, an LZH header's, an ARC member's), so that the member test can
// call it a damaged archive of that kind (most often one cut short)
// rather than a file of no kind. Pure.
#include <cstdint>
#include <span>

#include "formats/archive_kind.h"

namespace vorka {

// The kind whose header first starts there: Zip2 or Zip1 by the local
// header's version, Arj, Lzh, Arc; Unknown for any other start.
ArchiveKind damagedStartKind(std::span<const std::uint8_t> first);

}  // namespace vorka
