#pragma once
// Whether a table indexed by an enumeration holds one row for each of its
// values, in order: row i that of value i, so that indexing the table by a
// value finds that value's row.
#include <array>
#include <cstddef>

namespace vorka {

// Whether table has count rows, row i's member key equal to Key(i).
template <typename Row, std::size_t Rows, typename Key>
constexpr bool holdsRowsInOrderOf(const std::array<Row, Rows>& table, Key Row::*key,
                                  std::size_t count) {
  if (Rows != count) return false;
  for (std::size_t i = 0; i < Rows; ++i) {
    if (table[i].*key != static_cast<Key>(i)) return false;
  }
  return true;
}

}  // namespace vorka
