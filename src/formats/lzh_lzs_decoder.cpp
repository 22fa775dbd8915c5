#include "formats/lzh_lzs_decoder.h"

// The bits, most significant first: a one bit and 8 bits of a literal, or
// a zero bit, 11 bits of the window position where the copy starts, and 4
// bits of its length less 2. The window starts as spaces, the first byte
// written at 2048 - 17, and positions are the window's own, so every one
// is within it.
#include <cstddef>
#include <cstdint>

#include "formats/lzh_window.h"
#include "formats/msb_bit_reader.h"

namespace vorka {
namespace {

constexpr std::string_view kEndEarly = "data end early";
constexpr std::size_t kWindow = 2048;
constexpr std::size_t kStart = kWindow - 17;
constexpr std::size_t kShortest = 2;

}  // namespace

DecodeEnd decodeLzs(PackedInput& in, UnpackedOutput& out, const Member&) {
  const std::uint64_t total = out.left();
  LzhWindow window(out, kWindow, ' ', kStart);
  MsbBitReader bits(in);
  while (window.written() < total) {
    bits.refill();
    if (bits.overrun()) return {kEndEarly};
    if (bits.peek(1) != 0) {
      const std::uint32_t literal = bits.peek(9) & 0xFF;
      bits.skip(9);
      if (!window.put(static_cast<std::uint8_t>(literal))) return {};
      continue;
    }
    const std::uint32_t match = bits.peek(16);
    bits.skip(16);
    if (!window.copy((match >> 4) & 0x7FF, (match & 15) + kShortest)) return {};
  }
  if (bits.overrun()) return {kEndEarly};
  window.flush();
  return {};
}

}  // namespace vorka
