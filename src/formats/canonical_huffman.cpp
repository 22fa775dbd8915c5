#include "formats/canonical_huffman.h"

namespace vorka {

CanonicalHuffman::Shape CanonicalHuffman::build(std::span<const std::uint8_t> lengths) {
  counts_.fill(0);
  fast_.fill(0);
  for (const std::uint8_t length : lengths)
    ++counts_[length];
  counts_[0] = 0;
  // The room left for codes at each length, from one of no bits.
  int left = 1;
  for (unsigned length = 1; length <= kLongestCode; ++length) {
    left = left * 2 - counts_[length];
    if (left < 0) return Shape::Oversubscribed;
  }
  std::array<std::uint16_t, kLongestCode + 2> offsets{};
  for (unsigned length = 1; length <= kLongestCode; ++length) {
    offsets[length + 1] = static_cast<std::uint16_t>(offsets[length] + counts_[length]);
  }
  for (std::size_t symbol = 0; symbol < lengths.size(); ++symbol) {
    if (lengths[symbol] != 0)
      sorted_[offsets[lengths[symbol]]++] = static_cast<std::uint16_t>(symbol);
  }
  // The table of short codes: each code's bits reversed (the stream gives
  // its first bit first), repeated for every value of the bits after it.
  unsigned code = 0;
  std::size_t index = 0;
  for (unsigned length = 1; length <= kLongestCode; ++length) {
    for (unsigned n = 0; n < counts_[length]; ++n, ++code, ++index) {
      if (length > kFastBits) continue;
      unsigned reversed = 0;
      for (unsigned bit = 0; bit < length; ++bit)
        reversed |= ((code >> bit) & 1U) << (length - 1 - bit);
      const auto entry = static_cast<std::uint16_t>(sorted_[index] << 5 | length);
      for (unsigned fill = reversed; fill < (1U << kFastBits); fill += 1U << length)
        fast_[fill] = entry;
    }
    code <<= 1;
  }
  return left == 0 ? Shape::Complete : Shape::Incomplete;
}

CanonicalHuffman::Decoded CanonicalHuffman::decodeLong(std::uint32_t bits) const {
  // The first code of each length, walked a bit at a time.
  int code = 0;
  int first = 0;
  int index = 0;
  for (unsigned length = 1; length <= kLongestCode; ++length) {
    code |= static_cast<int>((bits >> (length - 1)) & 1U);
    const int count = counts_[length];
    if (code - first < count)
      return {sorted_[static_cast<std::size_t>(index + code - first)], length};
    index += count;
    first = (first + count) << 1;
    code <<= 1;
  }
  return {-1, 0};
}

}  // namespace vorka
