#include "formats/lzh_static_huffman.h"

// A block starts with its count of codes (16 bits; 0 stands for 65,536, as
// the count goes down from it before it is tested), then the tables: the
// code lengths of the code-length code (up to 19, 5 bits of count, each
// length 3 bits or, from 7, a run of one bits; after the third, 2 bits of
// zeros to skip), the literal and length code's lengths (up to 510, 9 bits
// of count, coded by the code-length code with three codes of zero runs),
// and the position code's lengths (up to np, pbit bits of count, as the
// first table). A count of zero sends one symbol that takes no bits. A
// table's lengths must fill the code exactly (none over 16), as the
// methods' own decoders demand; codes up to 12 bits come from one lookup,
// longer ones from a canonical search. A literal is a code below 256; a
// code c above gives a match of c - 253 bytes, then a position code p:
// the distance is p + 1 for p of 0 or 1, else 2^(p-1) + p - 1 more bits,
// plus 1. Decoding ends at the member's declared size.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "formats/lzh_window.h"
#include "formats/msb_bit_reader.h"

namespace vorka {
namespace {

constexpr std::string_view kBadTable = "bad Huffman table";
constexpr std::string_view kBadCode = "bad Huffman code";
constexpr std::string_view kTooFar = "distance too far back";
constexpr std::string_view kEndEarly = "data end early";

constexpr int kMaxCodeBits = 16;
constexpr int kLiteralCodes = 510;  // 256 literals and match lengths 3 to 256
constexpr int kLengthCodes = 19;    // the code-length code's symbols
constexpr int kMatchBase = 253;     // a code c above 255 copies c - 253 bytes

struct Method {
  int windowBits;
  int positionCodes;      // np
  int positionCountBits;  // pbit
};

// A canonical Huffman code: a lookup of lookupBits giving each code that
// short (entry: symbol << 5 | length; 0 for a longer code), and for the
// longer ones the symbols sorted by length.
template <int kSymbols, int kLookupBits>
class HuffmanCode {
 public:
  // From the lengths of count symbols: false when they do not fill the
  // code exactly. A single symbol of no bits is set by single().
  bool build(const std::uint8_t* lengths, int count) {
    std::array<int, kMaxCodeBits + 1> perLength{};
    for (int s = 0; s < count; ++s)
      ++perLength[lengths[s]];
    perLength[0] = 0;
    std::int32_t left = 1;
    for (int length = 1; length <= kMaxCodeBits; ++length) {
      left = (left << 1) - perLength[length];
      if (left < 0) return false;
    }
    if (left != 0) return false;
    std::array<int, kMaxCodeBits + 2> offset{};
    for (int length = 1; length <= kMaxCodeBits; ++length) {
      offset[length + 1] = offset[length] + perLength[length];
      counts_[length] = perLength[length];
    }
    for (int s = 0; s < count; ++s) {
      if (lengths[s] != 0) sorted_[offset[lengths[s]]++] = static_cast<std::uint16_t>(s);
    }
    lookup_.fill(0);
    std::uint32_t code = 0;
    int index = 0;
    for (int length = 1; length <= kMaxCodeBits; ++length) {
      for (int i = 0; i < perLength[length]; ++i, ++index, ++code) {
        if (length > kLookupBits) continue;
        const std::uint32_t first = code << (kLookupBits - length);
        const std::uint16_t entry = static_cast<std::uint16_t>(sorted_[index] << 5 | length);
        std::fill_n(lookup_.begin() + first, 1U << (kLookupBits - length), entry);
      }
      code <<= 1;
    }
    single_ = false;
    return true;
  }

  void single(int symbol) {
    lookup_.fill(static_cast<std::uint16_t>(symbol << 5));
    single_ = true;
  }

  // The next symbol from bits, which has at least 16 bits ready.
  int decode(MsbBitReader& bits) const {
    const std::uint16_t entry = lookup_[bits.peek(kLookupBits)];
    if ((entry & 31) != 0 || single_) {
      bits.skip(entry & 31);
      return entry >> 5;
    }
    // A code longer than the lookup: the canonical search from there.
    const std::uint32_t word = bits.peek(kMaxCodeBits);
    std::uint32_t first = 0;  // the first code of this length
    int index = 0;
    for (int length = 1; length <= kMaxCodeBits; ++length) {
      const std::uint32_t code = word >> (kMaxCodeBits - length);
      if (code - first < static_cast<std::uint32_t>(counts_[length])) {
        bits.skip(length);
        return sorted_[index + static_cast<int>(code - first)];
      }
      index += counts_[length];
      first = (first + counts_[length]) << 1;
    }
    return -1;  // not reached for a code that fills its space
  }

 private:
  std::array<std::uint16_t, 1U << kLookupBits> lookup_{};
  std::array<std::uint16_t, kSymbols> sorted_{};
  std::array<int, kMaxCodeBits + 1> counts_{};
  bool single_ = false;
};

using LengthCode = HuffmanCode<kLengthCodes, 8>;
using LiteralCode = HuffmanCode<kLiteralCodes, 12>;
using PositionCode = HuffmanCode<kLengthCodes, 8>;  // np is at most 17

// The code-length code or the position code: count bits of how many
// lengths, each 3 bits or a run of ones from 7; after the symbol skipAfter
// (or never, for -1), 2 bits of zero lengths to skip.
template <typename Code>
bool readShortTable(MsbBitReader& bits, Code& code, int symbols, int countBits, int skipAfter) {
  bits.refill();
  const int count = static_cast<int>(bits.bits(countBits));
  if (count == 0) {
    const int symbol = static_cast<int>(bits.bits(countBits));
    if (symbol >= symbols) return false;
    code.single(symbol);
    return true;
  }
  if (count > symbols) return false;
  std::array<std::uint8_t, kLengthCodes> lengths{};
  int i = 0;
  while (i < count) {
    bits.refill();
    int length = static_cast<int>(bits.peek(3));
    if (length == 7) {
      // A run of ones after the three: each adds one.
      std::uint32_t mask = 1U << 12;
      const std::uint32_t word = bits.peek(16);
      while ((word & mask) != 0 && length <= kMaxCodeBits) {
        mask >>= 1;
        ++length;
      }
      if (length > kMaxCodeBits) return false;
      bits.skip(length - 3);
    } else {
      bits.skip(3);
    }
    lengths[i++] = static_cast<std::uint8_t>(length);
    if (i == skipAfter) {
      // As the methods' own decoders read it, a skip may pass the count.
      i = std::min(i + static_cast<int>(bits.bits(2)), symbols);
    }
  }
  return code.build(lengths.data(), symbols);
}

// The literal and length code's lengths, coded by the code-length code.
bool readLiteralTable(MsbBitReader& bits, const LengthCode& lengthCode, LiteralCode& code) {
  bits.refill();
  const int count = static_cast<int>(bits.bits(9));
  if (count == 0) {
    const int symbol = static_cast<int>(bits.bits(9));
    if (symbol >= kLiteralCodes) return false;
    code.single(symbol);
    return true;
  }
  if (count > kLiteralCodes) return false;
  std::array<std::uint8_t, kLiteralCodes> lengths{};
  int i = 0;
  while (i < count) {
    bits.refill();
    const int symbol = lengthCode.decode(bits);
    if (symbol < 0) return false;
    if (symbol > 2) {
      lengths[i++] = static_cast<std::uint8_t>(symbol - 2);
      continue;
    }
    const int zeros = symbol == 0   ? 1
                      : symbol == 1 ? static_cast<int>(bits.bits(4)) + 3
                                    : static_cast<int>(bits.bits(9)) + 20;
    if (i + zeros > count) return false;
    i += zeros;
  }
  return code.build(lengths.data(), kLiteralCodes);
}

struct Tables {
  LengthCode lengths;
  LiteralCode literals;
  PositionCode positions;
};

DecodeEnd decodeStatic(PackedInput& in, UnpackedOutput& out, const Method& method) {
  const std::uint64_t total = out.left();
  LzhWindow window(out, std::size_t{1} << method.windowBits, 0);
  MsbBitReader bits(in);
  Tables tables;
  std::uint32_t blockLeft = 0;
  while (window.written() < total) {
    if (blockLeft == 0) {
      if (bits.overrun()) return {kEndEarly};
      bits.refill();
      blockLeft = bits.bits(16);
      if (blockLeft == 0) blockLeft = 65536;
      if (!readShortTable(bits, tables.lengths, kLengthCodes, 5, 3) ||
          !readLiteralTable(bits, tables.lengths, tables.literals) ||
          !readShortTable(bits, tables.positions, method.positionCodes, method.positionCountBits,
                          -1)) {
        return {bits.overrun() ? kEndEarly : kBadTable};
      }
    }
    --blockLeft;
    bits.refill();
    if (bits.overrun()) return {kEndEarly};
    const int code = tables.literals.decode(bits);
    if (code < 256) {
      if (code < 0) return {kBadCode};
      if (!window.put(static_cast<std::uint8_t>(code))) return {};
      continue;
    }
    const std::size_t length = static_cast<std::size_t>(code - kMatchBase);
    const int position = tables.positions.decode(bits);
    if (position < 0) return {kBadCode};
    std::uint64_t distance = static_cast<std::uint64_t>(position) + 1;
    if (position > 1) {
      distance = (std::uint64_t{1} << (position - 1)) + bits.bits(position - 1) + 1;
    }
    if (distance > window.written() || distance > window.size()) return {kTooFar};
    if (!window.copy((window.at() - distance) & window.mask(), length)) return {};
  }
  if (bits.overrun()) return {kEndEarly};
  window.flush();
  return {};
}

constexpr Method kLh4{12, 14, 4};
constexpr Method kLh5{13, 14, 4};
constexpr Method kLh6{15, 16, 5};
constexpr Method kLh7{16, 17, 5};

}  // namespace

DecodeEnd decodeLh4(PackedInput& in, UnpackedOutput& out, const Member&) {
  return decodeStatic(in, out, kLh4);
}
DecodeEnd decodeLh5(PackedInput& in, UnpackedOutput& out, const Member&) {
  return decodeStatic(in, out, kLh5);
}
DecodeEnd decodeLh6(PackedInput& in, UnpackedOutput& out, const Member&) {
  return decodeStatic(in, out, kLh6);
}
DecodeEnd decodeLh7(PackedInput& in, UnpackedOutput& out, const Member&) {
  return decodeStatic(in, out, kLh7);
}

}  // namespace vorka
