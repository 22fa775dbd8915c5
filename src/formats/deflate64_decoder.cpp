#include "formats/deflate64_decoder.h"

#include <array>
#include <cstdint>
#include <memory>

#include "formats/canonical_huffman.h"
#include "formats/lsb_bit_reader.h"
#include "formats/sliding_window.h"

namespace vorka {
namespace {

constexpr std::size_t kWindow = 64 * 1024;

// The lengths and distances of the codes, with their extra bits.
struct CodeBase {
  std::uint16_t base;
  std::uint8_t extra;
};
constexpr auto kLengths = std::to_array<CodeBase>({
    {3, 0},  {4, 0},  {5, 0},  {6, 0},   {7, 0},   {8, 0},   {9, 0},   {10, 0},  {11, 1}, {13, 1},
    {15, 1}, {17, 1}, {19, 2}, {23, 2},  {27, 2},  {31, 2},  {35, 3},  {43, 3},  {51, 3}, {59, 3},
    {67, 4}, {83, 4}, {99, 4}, {115, 4}, {131, 5}, {163, 5}, {195, 5}, {227, 5}, {3, 16},
});
constexpr auto kDistances = std::to_array<CodeBase>({
    {1, 0},      {2, 0},      {3, 0},      {4, 0},      {5, 1},     {7, 1},     {9, 2},
    {13, 2},     {17, 3},     {25, 3},     {33, 4},     {49, 4},    {65, 5},    {97, 5},
    {129, 6},    {193, 6},    {257, 7},    {385, 7},    {513, 8},   {769, 8},   {1025, 9},
    {1537, 9},   {2049, 10},  {3073, 10},  {4097, 11},  {6145, 11}, {8193, 12}, {12289, 12},
    {16385, 13}, {24577, 13}, {32769, 14}, {49153, 14},
});
// The order the code length code's lengths come in.
constexpr auto kCodeLengthOrder =
    std::to_array<std::uint8_t>({16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15});

constexpr unsigned kEndOfBlock = 256;

struct Inflater {
  explicit Inflater(PackedInput& in, UnpackedOutput& out) : bits(in), window(out) {}

  DecodeEnd run();
  // The codes of a block: fixed, or read from its header.
  void fixedCodes();
  std::string_view readCodes();
  // A block's data in its codes; an empty fault and !going at the
  // declared size's end.
  std::string_view codedBlock();
  std::string_view storedBlock();

  LsbBitReader bits;
  SlidingWindow<kWindow> window;
  CanonicalHuffman literals;
  CanonicalHuffman distances;
  bool going = true;  // false once out refuses bytes past the declared size
};

void Inflater::fixedCodes() {
  std::array<std::uint8_t, 288> lengths{};
  for (unsigned symbol = 0; symbol < 288; ++symbol) {
    lengths[symbol] = symbol < 144 ? 8 : symbol < 256 ? 9 : symbol < 280 ? 7 : 8;
  }
  literals.build(lengths);
  std::array<std::uint8_t, 32> distanceLengths{};
  distanceLengths.fill(5);
  distances.build(distanceLengths);
}

// Whether a literal/length or distance code of that shape decodes: it
// may be incomplete only as a single code of one bit.
bool usable(CanonicalHuffman::Shape shape, std::span<const std::uint8_t> lengths) {
  if (shape == CanonicalHuffman::Shape::Complete) return true;
  if (shape == CanonicalHuffman::Shape::Oversubscribed) return false;
  unsigned codes = 0;
  for (const std::uint8_t length : lengths) {
    if (length > 1) return false;
    codes += length;
  }
  return codes <= 1;
}

std::string_view Inflater::readCodes() {
  bits.fill();
  const unsigned literalCount = bits.bits(5) + 257;
  const unsigned distanceCount = bits.bits(5) + 1;
  const unsigned lengthCount = bits.bits(4) + 4;
  if (literalCount > 286) return "bad Huffman table";
  std::array<std::uint8_t, 19> codeLengths{};
  for (unsigned i = 0; i < lengthCount; ++i)
    codeLengths[kCodeLengthOrder[i]] = static_cast<std::uint8_t>(bits.bits(3));
  CanonicalHuffman lengthCode;
  if (lengthCode.build(codeLengths) != CanonicalHuffman::Shape::Complete)
    return "bad Huffman table";
  std::array<std::uint8_t, 286 + 32> lengths{};
  const unsigned total = literalCount + distanceCount;
  for (unsigned i = 0; i < total;) {
    bits.fill();
    const CanonicalHuffman::Decoded code = lengthCode.decode(bits.peek(16));
    if (code.symbol < 0) return "bad Huffman code";
    bits.drop(code.length);
    if (bits.overrun()) return "data end early";
    unsigned repeat = 1;
    std::uint8_t length = 0;
    if (code.symbol < 16) {
      length = static_cast<std::uint8_t>(code.symbol);
    } else if (code.symbol == 16) {
      if (i == 0) return "bad Huffman table";
      length = lengths[i - 1];
      repeat = 3 + bits.bits(2);
    } else if (code.symbol == 17) {
      repeat = 3 + bits.bits(3);
    } else {
      repeat = 11 + bits.bits(7);
    }
    if (repeat > total - i) return "bad Huffman table";
    for (; repeat > 0; --repeat)
      lengths[i++] = length;
  }
  if (bits.overrun()) return "data end early";
  if (lengths[kEndOfBlock] == 0) return "bad Huffman table";
  const std::span<const std::uint8_t> literalLengths(lengths.data(), literalCount);
  const std::span<const std::uint8_t> distanceLengths(lengths.data() + literalCount, distanceCount);
  if (!usable(literals.build(literalLengths), literalLengths) ||
      !usable(distances.build(distanceLengths), distanceLengths)) {
    return "bad Huffman table";
  }
  return {};
}

std::string_view Inflater::codedBlock() {
  for (;;) {
    bits.fill();
    const CanonicalHuffman::Decoded literal = literals.decode(bits.peek(16));
    if (literal.symbol < 0) return "bad Huffman code";
    bits.drop(literal.length);
    if (bits.overrun()) return "data end early";
    if (literal.symbol < 256) {
      if (!window.put(static_cast<std::uint8_t>(literal.symbol))) {
        going = false;
        return {};
      }
      continue;
    }
    if (literal.symbol == kEndOfBlock) return {};
    const unsigned lengthCode = static_cast<unsigned>(literal.symbol) - 257;
    if (lengthCode >= kLengths.size()) return "bad Huffman code";
    // 16 extra bits at most and a distance code of 15 bits at most fit in
    // the 32 bits made ready.
    const std::size_t length = kLengths[lengthCode].base + bits.bits(kLengths[lengthCode].extra);
    bits.fill();
    const CanonicalHuffman::Decoded distance = distances.decode(bits.peek(16));
    if (distance.symbol < 0) return "bad Huffman code";
    bits.drop(distance.length);
    const CodeBase& far = kDistances[static_cast<std::size_t>(distance.symbol)];
    const std::size_t back = far.base + bits.bits(far.extra);
    if (bits.overrun()) return "data end early";
    // A distance before the start copies the zeros the window starts with:
    // unzip -t takes such a stream as sound, where zlib refuses it.
    if (!window.copy(back, length)) {
      going = false;
      return {};
    }
  }
}

std::string_view Inflater::storedBlock() {
  bits.alignToByte();
  const std::uint32_t length = bits.bits(16);
  const std::uint32_t complement = bits.bits(16);
  if (bits.overrun()) return "data end early";
  if ((length ^ 0xFFFF) != complement) return "bad stored block length";
  std::array<std::uint8_t, 4096> piece;
  for (std::uint32_t left = length; left > 0;) {
    const std::size_t count = std::min<std::size_t>(left, piece.size());
    if (bits.copyBytes(piece.data(), count) != count) return "data end early";
    if (!window.append(std::span<const std::uint8_t>(piece.data(), count))) {
      going = false;
      return {};
    }
    left -= static_cast<std::uint32_t>(count);
  }
  return {};
}

DecodeEnd Inflater::run() {
  bool last = false;
  while (!last) {
    bits.fill();
    last = bits.bits(1) != 0;
    const std::uint32_t type = bits.bits(2);
    if (bits.overrun()) return {"data end early"};
    std::string_view fault;
    if (type == 0) {
      fault = storedBlock();
    } else if (type == 1) {
      fixedCodes();
      fault = codedBlock();
    } else if (type == 2) {
      fault = readCodes();
      if (fault.empty()) fault = codedBlock();
    } else {
      fault = "bad block type";
    }
    if (!fault.empty()) return {fault};
    if (!going) return {};
  }
  window.finish();
  return {};
}

}  // namespace

DecodeEnd decodeDeflate64(PackedInput& in, UnpackedOutput& out, const Member&) {
  // The window and the tables are too big for a light thread's stack.
  const auto inflater = std::make_unique<Inflater>(in, out);
  return inflater->run();
}

}  // namespace vorka
