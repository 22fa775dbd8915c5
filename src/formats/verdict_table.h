#pragma once
// The facts of each verdict in one row: its exit status and the word that
// names its kind in vorka-scan's records. vorka's lines for each verdict
// live with its other messages and are ordered the same way, checked by
// holdsEveryVerdictInOrder.
#include <array>
#include <cstddef>
#include <string_view>

#include "formats/exit_status.h"
#include "formats/signature.h"
#include "formats/table_order.h"

namespace vorka {

struct VerdictFacts {
  VerdictId id;
  ExitStatus status;
  std::string_view kindWord;  // zip2 ... unknown
};

// Whether table has one row for every verdict, row i that of VerdictId(i),
// so that indexing it by a verdict finds that verdict's row. Row is any
// type with a VerdictId member id.
template <typename Row, std::size_t Rows>
constexpr bool holdsEveryVerdictInOrder(const std::array<Row, Rows>& table) {
  return holdsRowsInOrderOf(table, &Row::id, kVerdictCount);
}

inline constexpr auto kVerdictTable = std::to_array<VerdictFacts>({
    {VerdictId::Z2, ExitStatus::ZipNewer, "zip2"},
    {VerdictId::Z1, ExitStatus::ZipOlder, "zip1"},
    {VerdictId::LZH, ExitStatus::Lzh, "lzh"},
    {VerdictId::ARJ, ExitStatus::Arj, "arj"},
    {VerdictId::PKA, ExitStatus::Pka, "pka"},
    {VerdictId::A6, ExitStatus::Arc6, "arc6"},
    {VerdictId::UNK, ExitStatus::Unknown, "unknown"},
});
static_assert(holdsEveryVerdictInOrder(kVerdictTable),
              "kVerdictTable needs one row per VerdictId, in the order of the enum");

constexpr const VerdictFacts& factsOf(VerdictId verdict) {
  return kVerdictTable[static_cast<std::size_t>(verdict)];
}

}  // namespace vorka
