#pragma once
// A prefix code given by its code lengths alone, the codes assigned in
// order of length and, within a length, of symbol (as deflate assigns
// them, and as implode's Shannon-Fano codes are once their bits are
// inverted), decoded from bits read first bit lowest. Codes of up to
// kFastBits bits decode by one table lookup, longer ones by a walk of the
// counts per length. Sizes are fixed: at most kMostSymbols symbols,
// codes of at most 16 bits.
#include <array>
#include <cstdint>
#include <span>

namespace vorka {

class CanonicalHuffman {
 public:
  static constexpr unsigned kMostSymbols = 320;
  static constexpr unsigned kLongestCode = 16;
  static constexpr unsigned kFastBits = 10;

  // What the lengths make.
  enum class Shape : std::uint8_t {
    Complete,        // every string of bits starts with a code
    Incomplete,      // some do not: no code decodes them
    Oversubscribed,  // more codes than the lengths leave room for: not a prefix code
  };

  // Builds the code of lengths (0 for a symbol with no code; each at most
  // kLongestCode; at most kMostSymbols of them).
  Shape build(std::span<const std::uint8_t> lengths);

  // The symbol whose code starts bits (the first bit in bit 0, at least
  // kLongestCode bits, zeros past the end), and its code's length; -1 and
  // 0 where no code starts them.
  struct Decoded {
    int symbol;
    unsigned length;
  };
  Decoded decode(std::uint32_t bits) const {
    const std::uint16_t entry = fast_[bits & ((1U << kFastBits) - 1)];
    if (entry != 0) return {entry >> 5, entry & 31U};
    return decodeLong(bits);
  }

 private:
  Decoded decodeLong(std::uint32_t bits) const;

  // By the first kFastBits bits: symbol << 5 | length, 0 where the code is
  // longer or there is none.
  std::array<std::uint16_t, 1U << kFastBits> fast_{};
  std::array<std::uint16_t, kLongestCode + 1> counts_{};  // codes of each length
  std::array<std::uint16_t, kMostSymbols> sorted_{};      // symbols by code
};

}  // namespace vorka
