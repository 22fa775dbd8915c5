#include "formats/arj_huffman_decoder.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "formats/arj_window.h"
#include "formats/msb_bit_reader.h"

namespace vorka {
namespace {

// The codes of a block: 510 literal-or-length symbols (256 literals, then
// the lengths 3 to 256), 17 distance classes, and the 19 symbols that code
// the literal code's lengths. Each table's size in the block is sent in as
// many bits as kLiteralCountBits and kSmallCountBits say.
constexpr std::size_t kLiteralSymbols = 510;
constexpr std::size_t kDistanceSymbols = 17;
constexpr std::size_t kLengthCodeSymbols = 19;
constexpr int kLiteralCountBits = 9;
constexpr int kSmallCountBits = 5;
constexpr int kLongestCode = 16;
constexpr int kLeastMatch = 3;

constexpr std::string_view kBadTable = "bad Huffman table";
constexpr std::string_view kBadCode = "bad Huffman code";
constexpr std::string_view kTooFarBack = "distance too far back";
constexpr std::string_view kDataEnd = "data end early";

// A canonical Huffman code (codes of each length in the order of their
// symbols, shorter first), decoded through a table of its first
// kRootBits bits and, for the rare longer codes, by length.
template <std::size_t kSymbols, int kRootBits>
class PrefixCode {
 public:
  // The code of lengths (0: the symbol is not coded): false unless the
  // lengths are at most 16 and fill the code space exactly. No lengths at
  // all make a code of which no symbol decodes.
  bool build(const std::array<std::uint8_t, kSymbols>& lengths) {
    counts_.fill(0);
    for (const std::uint8_t length : lengths) {
      if (length > kLongestCode) return false;
      ++counts_[length];
    }
    counts_[0] = 0;
    std::uint32_t space = 0;
    for (int length = 1; length <= kLongestCode; ++length) {
      space += std::uint32_t{counts_[length]} << (kLongestCode - length);
    }
    root_.fill(kLong);
    if (space == 0) return true;
    if (space != 1U << kLongestCode) return false;
    std::array<std::uint16_t, kLongestCode + 1> next{};
    std::uint32_t code = 0;
    std::uint16_t index = 0;
    for (int length = 1; length <= kLongestCode; ++length) {
      code = (code + (length > 1 ? counts_[length - 1] : 0)) << (length > 1 ? 1 : 0);
      first_[length] = code;
      firstIndex_[length] = index;
      next[length] = index;
      index = static_cast<std::uint16_t>(index + counts_[length]);
    }
    for (std::size_t symbol = 0; symbol < kSymbols; ++symbol) {
      const int length = lengths[symbol];
      if (length == 0) continue;
      const std::uint32_t its = first_[length] + (next[length] - firstIndex_[length]);
      sorted_[next[length]++] = static_cast<std::uint16_t>(symbol);
      if (length > kRootBits) continue;
      const std::uint32_t from = its << (kRootBits - length);
      const std::uint32_t to = from + (1U << (kRootBits - length));
      const auto entry = static_cast<std::uint16_t>(symbol << 5 | static_cast<unsigned>(length));
      for (std::uint32_t at = from; at < to; ++at)
        root_[at] = entry;
    }
    return true;
  }

  // The code of one symbol, sent in no bits at all; a symbol past the
  // table decodes as no symbol.
  void single(std::uint32_t symbol) {
    counts_.fill(0);
    root_.fill(symbol < kSymbols ? static_cast<std::uint16_t>(symbol << 5) : kLong);
  }

  // The next symbol, its bits taken; -1 where no code matches.
  int decode(MsbBitReader& bits) const {
    const std::uint32_t next = bits.peek16();
    const std::uint16_t entry = root_[next >> (kLongestCode - kRootBits)];
    if ((entry & 31) != kLong) {
      bits.skip(entry & 31);
      return entry >> 5;
    }
    for (int length = kRootBits + 1; length <= kLongestCode; ++length) {
      const std::uint32_t code = next >> (kLongestCode - length);
      if (code - first_[length] < counts_[length]) {
        bits.skip(length);
        return sorted_[firstIndex_[length] + (code - first_[length])];
      }
    }
    return -1;
  }

 private:
  // A root entry is a symbol and its length, or kLong in the length's 5
  // bits: a longer code, or none.
  static constexpr std::uint16_t kLong = 31;

  std::array<std::uint16_t, std::size_t{1} << kRootBits> root_{};
  std::array<std::uint16_t, kLongestCode + 1> counts_{};
  std::array<std::uint32_t, kLongestCode + 1> first_{};
  std::array<std::uint16_t, kLongestCode + 1> firstIndex_{};
  std::array<std::uint16_t, kSymbols> sorted_{};
};

// Everything the method keeps: its window and the block's codes, held
// apart from the stack in one allocation of the method's size.
struct HuffmanState {
  explicit HuffmanState(UnpackedOutput& out) : window(out) {}
  ArjWindow window;
  PrefixCode<kLiteralSymbols, 12> literals;
  PrefixCode<kDistanceSymbols, 8> distances;
  PrefixCode<kLengthCodeSymbols, 8> lengthCode;
  std::array<std::uint8_t, kLiteralSymbols> literalLengths{};
  std::array<std::uint8_t, kDistanceSymbols> distanceLengths{};
  std::array<std::uint8_t, kLengthCodeSymbols> lengthCodeLengths{};
};

// Reads a small code's lengths (the length code's, or the distances'):
// their count, then each length in 3 bits, 7 going on in unary up to 20;
// the length code has after its third length a 2-bit count of zeros.
template <std::size_t kSymbols, int kRootBits>
bool readSmallCode(MsbBitReader& bits, PrefixCode<kSymbols, kRootBits>& code,
                   std::array<std::uint8_t, kSymbols>& lengths, bool zerosAfterThird) {
  bits.refill();
  const std::uint32_t count = bits.take(kSmallCountBits);
  if (count == 0) {
    code.single(bits.take(kSmallCountBits));
    return true;
  }
  if (count > kSymbols) return false;
  lengths.fill(0);
  std::size_t at = 0;
  while (at < count) {
    bits.refill();
    const std::uint32_t next = bits.peek16();
    int length = static_cast<int>(next >> 13);
    if (length == 7) {
      for (std::uint32_t mask = 1U << 12; (next & mask) != 0; mask >>= 1)
        ++length;
    }
    bits.skip(length < 7 ? 3 : length - 3);
    if (length > kLongestCode) return false;
    lengths[at++] = static_cast<std::uint8_t>(length);
    if (zerosAfterThird && at == 3) {
      const std::uint32_t zeros = bits.take(2);
      if (at + zeros > kSymbols) return false;
      at += zeros;
    }
  }
  return code.build(lengths);
}

// Reads the literal code's lengths, coded by the length code: symbols 0,
// 1 and 2 are runs of zeros (1, 3 to 18, 20 to 531), symbol n above them
// the length n - 2.
bool readLiteralCode(MsbBitReader& bits, HuffmanState& state) {
  bits.refill();
  const std::uint32_t count = bits.take(kLiteralCountBits);
  if (count == 0) {
    state.literals.single(bits.take(kLiteralCountBits));
    return true;
  }
  if (count > kLiteralSymbols) return false;
  state.literalLengths.fill(0);
  std::size_t at = 0;
  while (at < count) {
    bits.refill();
    const int symbol = state.lengthCode.decode(bits);
    if (symbol < 0) return false;
    if (symbol > 2) {
      state.literalLengths[at++] = static_cast<std::uint8_t>(symbol - 2);
      continue;
    }
    const std::uint32_t zeros = symbol == 0   ? 1
                                : symbol == 1 ? bits.take(4) + 3
                                              : bits.take(9) + 20;
    if (at + zeros > kLiteralSymbols) return false;
    at += zeros;
  }
  return state.literals.build(state.literalLengths);
}

}  // namespace

DecodeEnd decodeArjHuffman(PackedInput& in, UnpackedOutput& out, const Member& member) {
  const auto state = std::make_unique<HuffmanState>(out);
  ArjWindow& window = state->window;
  MsbBitReader bits(in);
  std::uint32_t blockLeft = 0;
  while (window.written() < member.size) {
    bits.refill();
    if (blockLeft == 0) {
      // A block's symbol count is 16 bits, 0 meaning 65,536.
      blockLeft = bits.take(16);
      if (blockLeft == 0) blockLeft = 1U << 16;
      if (!readSmallCode(bits, state->lengthCode, state->lengthCodeLengths, true) ||
          !readLiteralCode(bits, *state) ||
          !readSmallCode(bits, state->distances, state->distanceLengths, false)) {
        return {bits.overrun() ? kDataEnd : kBadTable};
      }
      if (bits.overrun()) return {kDataEnd};
      bits.refill();
    }
    --blockLeft;
    const int symbol = state->literals.decode(bits);
    if (symbol < 0) return {kBadCode};
    if (symbol < 256) {
      if (!window.literal(static_cast<std::uint8_t>(symbol))) return {};
      continue;
    }
    const int distanceClass = state->distances.decode(bits);
    if (distanceClass < 0) return {kBadCode};
    // Class 0 is distance 1; class n the distances from 2^(n-1) + 1 on,
    // with n - 1 bits more.
    const std::uint64_t distance = distanceClass == 0 ? 1
                                                      : (std::uint64_t{1} << (distanceClass - 1)) +
                                                            bits.take(distanceClass - 1) + 1;
    if (distance > window.written() || distance > ArjWindow::kSize) return {kTooFarBack};
    const auto length = static_cast<std::size_t>(symbol - 256 + kLeastMatch);
    if (!window.copy(static_cast<std::size_t>(distance), length)) return {};
  }
  if (bits.overrun()) return {kDataEnd};
  window.flush();
  return {};
}

}  // namespace vorka
