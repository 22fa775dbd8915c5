#include "formats/lzh_lz5_decoder.h"

// A flag byte says, from its lowest bit up, what each of the next eight
// items is: a one bit a literal byte, a zero bit a copy of two bytes, the
// first the low 8 bits of the window position where the copy starts, the
// second its upper 4 bits in its high half and the length less 3 in its
// low half. Positions are the window's own, the first byte written at
// 4096 - 18, and the window starts as 13 copies of each byte value in
// turn, the values 0 to 255 and 255 to 0, 128 zeros and 110 spaces (the
// 18 bytes after, about to be written, spaces too): so every position is
// within it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "formats/lzh_window.h"

namespace vorka {
namespace {

constexpr std::string_view kEndEarly = "data end early";
constexpr std::size_t kWindow = 4096;
constexpr std::size_t kStart = kWindow - 18;
constexpr std::size_t kShortest = 3;

void fillStart(std::uint8_t* window) {
  std::size_t at = 0;
  for (int value = 0; value < 256; ++value, at += 13) {
    std::memset(window + at, value, 13);
  }
  for (int value = 0; value < 256; ++value)
    window[at++] = static_cast<std::uint8_t>(value);
  for (int value = 255; value >= 0; --value)
    window[at++] = static_cast<std::uint8_t>(value);
  std::memset(window + at, 0, 128);
  // The 110 bytes after stay spaces, and so do the 18 about to be written.
}

}  // namespace

DecodeEnd decodeLz5(PackedInput& in, UnpackedOutput& out, const Member&) {
  const std::uint64_t total = out.left();
  LzhWindow window(out, kWindow, ' ', kStart);
  fillStart(window.data());
  unsigned flags = 0;  // the flag bits not yet used, above a marker bit
  while (window.written() < total) {
    if (flags <= 1) {
      const int byte = in.byte();
      if (byte < 0) return {kEndEarly};
      flags = static_cast<unsigned>(byte) | 0x100;
    }
    const bool literal = (flags & 1) != 0;
    flags >>= 1;
    const int first = in.byte();
    if (first < 0) return {kEndEarly};
    if (literal) {
      if (!window.put(static_cast<std::uint8_t>(first))) return {};
      continue;
    }
    const int second = in.byte();
    if (second < 0) return {kEndEarly};
    const std::size_t from =
        static_cast<std::size_t>(first) | (static_cast<std::size_t>(second & 0xF0) << 4);
    if (!window.copy(from, static_cast<std::size_t>(second & 15) + kShortest)) return {};
  }
  window.flush();
  return {};
}

}  // namespace vorka
