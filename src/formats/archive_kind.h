#pragma once
// The kinds of archive that the confirming examination names, each with
// its exit status and the word that names it in vorka-scan's records. The
// signature tests' verdicts are among them; arc, an ARC archive whose first
// member is not crunched, is the confirming examination's own.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "formats/exit_status.h"
#include "formats/signature.h"
#include "formats/table_order.h"

namespace vorka {

enum class ArchiveKind : std::uint8_t { Zip2, Zip1, Lzh, Arj, Pka, Arc6, Arc, Unknown };

struct ArchiveKindFacts {
  ArchiveKind kind;
  ExitStatus status;
  std::string_view word;
};

inline constexpr auto kArchiveKindTable = std::to_array<ArchiveKindFacts>({
    {ArchiveKind::Zip2, ExitStatus::ZipNewer, "zip2"},
    {ArchiveKind::Zip1, ExitStatus::ZipOlder, "zip1"},
    {ArchiveKind::Lzh, ExitStatus::Lzh, "lzh"},
    {ArchiveKind::Arj, ExitStatus::Arj, "arj"},
    {ArchiveKind::Pka, ExitStatus::Pka, "pka"},
    {ArchiveKind::Arc6, ExitStatus::Arc6, "arc6"},
    {ArchiveKind::Arc, ExitStatus::Arc, "arc"},
    {ArchiveKind::Unknown, ExitStatus::Unknown, "unknown"},
});

// Unknown stays the last kind: the count runs through it.
inline constexpr std::size_t kArchiveKindCount = static_cast<std::size_t>(ArchiveKind::Unknown) + 1;
static_assert(holdsRowsInOrderOf(kArchiveKindTable, &ArchiveKindFacts::kind, kArchiveKindCount),
              "kArchiveKindTable needs one row per ArchiveKind, in the order of the enum");

constexpr const ArchiveKindFacts& factsOf(ArchiveKind kind) {
  return kArchiveKindTable[static_cast<std::size_t>(kind)];
}

// The ZIP kind that a version needed to extract names, as the signature
// tests mean it: the newer from version 2.0 (20) on.
constexpr ArchiveKind zipKindOfVersion(std::uint8_t versionNeeded) {
  return versionNeeded >= 20 ? ArchiveKind::Zip2 : ArchiveKind::Zip1;
}

}  // namespace vorka
