#include "formats/zip_implode_decoder.h"

#include <array>
#include <cstdint>
#include <memory>

#include "formats/canonical_huffman.h"
#include "formats/lsb_bit_reader.h"
#include "formats/sliding_window.h"

namespace vorka {
namespace {

constexpr std::uint16_t kEightKFlag = 0x0002;
constexpr std::uint16_t kLiteralTreeFlag = 0x0004;
constexpr unsigned kLengthEscape = 63;  // a length code followed by 8 bits more

struct Exploder {
  Exploder(PackedInput& in, UnpackedOutput& out) : bits(in), window(out) {}

  // Reads a tree of count symbols: a byte giving the bytes after it less
  // one, each byte a run of lengths (low nibble the length less one, high
  // nibble the run less one), which must give every symbol a length and
  // make a complete code.
  bool readTree(CanonicalHuffman& tree, unsigned count);
  // The next symbol of tree: its codes are the canonical codes with every
  // bit inverted.
  int symbol(const CanonicalHuffman& tree) {
    bits.fill();
    const CanonicalHuffman::Decoded decoded = tree.decode(~bits.peek(16) & 0xFFFF);
    bits.drop(decoded.length);
    return decoded.symbol;
  }
  DecodeEnd run(std::uint64_t size, std::uint16_t flags);

  LsbBitReader bits;
  SlidingWindow<64 * 1024> window;
  CanonicalHuffman literals;
  CanonicalHuffman lengths;
  CanonicalHuffman distances;
};

bool Exploder::readTree(CanonicalHuffman& tree, unsigned count) {
  std::array<std::uint8_t, 256> codeLengths{};
  unsigned given = 0;
  for (unsigned runs = bits.bits(8) + 1; runs > 0; --runs) {
    const std::uint32_t run = bits.bits(8);
    const unsigned length = (run & 15) + 1;
    const unsigned repeat = (run >> 4) + 1;
    if (repeat > count - given) return false;
    for (unsigned i = 0; i < repeat; ++i)
      codeLengths[given++] = static_cast<std::uint8_t>(length);
  }
  return given == count && !bits.overrun() &&
         tree.build(std::span<const std::uint8_t>(codeLengths.data(), count)) ==
             CanonicalHuffman::Shape::Complete;
}

DecodeEnd Exploder::run(std::uint64_t size, std::uint16_t flags) {
  const bool literalTree = (flags & kLiteralTreeFlag) != 0;
  const unsigned lowBits = (flags & kEightKFlag) != 0 ? 7 : 6;
  const unsigned shortest = literalTree ? 3 : 2;
  if (literalTree && !readTree(literals, 256)) return {"bad Shannon-Fano tree"};
  if (!readTree(lengths, 64) || !readTree(distances, 64)) return {"bad Shannon-Fano tree"};
  while (window.written() < size) {
    bits.fill();
    if (bits.bits(1) != 0) {
      const int literal = literalTree ? symbol(literals) : static_cast<int>(bits.bits(8));
      if (bits.overrun()) return {"data end early"};
      if (!window.put(static_cast<std::uint8_t>(literal))) return {};
      continue;
    }
    const std::uint32_t low = bits.bits(lowBits);
    const std::size_t distance = (static_cast<std::size_t>(symbol(distances)) << lowBits | low) + 1;
    std::size_t length = static_cast<std::size_t>(symbol(lengths));
    if (length == kLengthEscape) length += bits.bits(8);
    length += shortest;
    if (bits.overrun()) return {"data end early"};
    // A distance before the start copies the zeros the window starts with,
    // as unzip -t takes it.
    if (!window.copy(distance, length)) return {};
  }
  window.finish();
  return {};
}

}  // namespace

DecodeEnd decodeImplode(PackedInput& in, UnpackedOutput& out, const Member& member) {
  // The window and the trees are too big for a light thread's stack.
  const auto exploder = std::make_unique<Exploder>(in, out);
  return exploder->run(out.left(), member.flags);
}

}  // namespace vorka
