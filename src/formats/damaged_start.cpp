#include "formats/damaged_start.h"

#include "formats/arc.h"
#include "formats/header_marks.h"

namespace vorka {

ArchiveKind damagedStartKind(std::span<const std::uint8_t> first) {
  if (first.size() > 4 && first[0] == 'P' && first[1] == 'K' && first[2] == 3 && first[3] == 4) {
    return zipKindOfVersion(first[4]);
  }
  if (mayBeArjMainHeader(first)) return ArchiveKind::Arj;
  if (mayBeLzhHeader(first)) return ArchiveKind::Lzh;
  if (startsArcMember(first)) return ArchiveKind::Arc;
  return ArchiveKind::Unknown;
}

}  // namespace vorka
