#pragma once
// What the confirming examination found: the kind of archive, how many
// bytes stand before it, and a short fixed phrase for the structure that
// confirmed it.
#include <cstdint>
#include <string_view>

#include "formats/archive_kind.h"

namespace vorka {

struct Confirmation {
  ArchiveKind kind = ArchiveKind::Unknown;
  std::uint64_t offset = 0;  // the bytes before the archive: 0 for none
  std::string_view basis;    // e.g. "local header"; empty for Unknown
};

}  // namespace vorka
