#include "formats/arj_fastest_decoder.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "formats/arj_window.h"
#include "formats/msb_bit_reader.h"

namespace vorka {
namespace {

// A symbol starts with a number n in unary (n ones and a zero, the zero
// left out at the most, 7): with n more bits, it gives 2^n - 1 and up. 0
// is a literal, its 8 bits after it; else the length of a match less 2,
// its distance after it coded alike from 9 bits up (at the most 4 ones
// and 13 bits): so lengths reach 256 and distances 15,872.
constexpr int kMostLengthOnes = 7;
constexpr int kLeastDistanceBits = 9;
constexpr int kMostDistanceOnes = 4;
constexpr int kLeastMatchLess1 = 2;

constexpr std::string_view kTooFarBack = "distance too far back";
constexpr std::string_view kDataEnd = "data end early";

// The unary count at the start of the ready bits (at the most most),
// taken with its zero where it has one.
int takeOnes(MsbBitReader& bits, int most) {
  const int ones = std::min(std::countl_one(bits.peekAll()), most);
  bits.skip(ones < most ? ones + 1 : ones);
  return ones;
}

}  // namespace

DecodeEnd decodeArjFastest(PackedInput& in, UnpackedOutput& out, const Member& member) {
  const auto window = std::make_unique<ArjWindow>(out);
  MsbBitReader bits(in);
  while (window->written() < member.size) {
    bits.refill();
    if (bits.overrun()) return {kDataEnd};
    const int lengthBits = takeOnes(bits, kMostLengthOnes);
    const std::uint32_t lengthCode = (1U << lengthBits) - 1 + bits.take(lengthBits);
    if (lengthCode == 0) {
      if (!window->literal(static_cast<std::uint8_t>(bits.take(8)))) return {};
      continue;
    }
    const int distanceOnes = takeOnes(bits, kMostDistanceOnes);
    const int distanceBits = kLeastDistanceBits + distanceOnes;
    const std::uint32_t distance =
        (1U << distanceBits) - (1U << kLeastDistanceBits) + bits.take(distanceBits) + 1;
    if (distance > window->written()) return {kTooFarBack};
    if (!window->copy(distance, lengthCode + kLeastMatchLess1)) return {};
  }
  if (bits.overrun()) return {kDataEnd};
  window->flush();
  return {};
}

}  // namespace vorka
