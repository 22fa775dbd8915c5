#pragma once
// Tables of Unicode code point ranges, and the test of a code point
// against one: the tables are sorted by their first code point and do not
// overlap.
#include <algorithm>
#include <cstddef>
#include <iterator>

namespace vorka {

struct CodePointRange {
  char32_t first;
  char32_t last;
};

// Whether codePoint lies in one of the ranges of table.
template <std::size_t N>
bool inRanges(const CodePointRange (&table)[N], char32_t codePoint) {
  const CodePointRange* const begin = std::begin(table);
  const CodePointRange* const it =
      std::upper_bound(begin, std::end(table), codePoint,
                       [](char32_t cp, const CodePointRange& range) { return cp < range.first; });
  return it != begin && codePoint <= (it - 1)->last;
}

}  // namespace vorka
