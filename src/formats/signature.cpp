#include "formats/signature.h"

#include <algorithm>
#include <initializer_list>

namespace vorka {
namespace {

// Whether the probe holds bytes at 1-based position, the whole of them.
bool holdsAt(std::span<const std::uint8_t> probe, std::size_t position,
             std::initializer_list<std::uint8_t> bytes) {
  const std::size_t start = position - 1;
  if (probe.size() < start + bytes.size()) return false;
  return std::equal(bytes.begin(), bytes.end(), probe.begin() + static_cast<std::ptrdiff_t>(start));
}

}  // namespace

ArchiveKind identifyFormat(std::span<const std::uint8_t> probe) {
  if (holdsAt(probe, 1, {'P'})) return zipKindOfVersion(probe.size() >= 5 ? probe[4] : 0);
  if (holdsAt(probe, 4, {'l', 'h'})) return ArchiveKind::Lzh;
  if (holdsAt(probe, 1, {0x60, 0xEA}) || holdsAt(probe, 2, {0x60, 0xEA})) return ArchiveKind::Arj;
  if (holdsAt(probe, 13, {'$', '$', '$', 0x83})) return ArchiveKind::Pka;
  if (holdsAt(probe, 1, {0x1A, 0x08})) return ArchiveKind::Arc6;
  return ArchiveKind::Unknown;
}

}  // namespace vorka
