#include "formats/zip_shrink_decoder.h"

#include <array>
#include <cstdint>
#include <memory>

#include "formats/lsb_bit_reader.h"
#include "formats/sliding_window.h"

namespace vorka {
namespace {

constexpr unsigned kCodes = 8192;  // the codes of 13 bits
constexpr unsigned kControl = 256;
constexpr unsigned kFirstFree = 257;
constexpr unsigned kNarrowest = 9;
constexpr unsigned kWidest = 13;
constexpr unsigned kWiden = 1;
constexpr unsigned kPartialClear = 2;
constexpr std::string_view kBadCode = "bad LZW code";

struct Unshrinker {
  Unshrinker(PackedInput& in, UnpackedOutput& out) : bits(in), window(out) {
    for (unsigned code = 0; code < kControl; ++code) {
      values[code] = static_cast<std::uint8_t>(code);
      used[code] = true;
    }
  }
  DecodeEnd run();
  void partialClear();
  void findFree(unsigned from) {
    next = from;
    while (next < kCodes && used[next])
      ++next;
  }

  LsbBitReader bits;
  SlidingWindow<64 * 1024> window;
  // Each code: the code it extends by one byte (literals none), and that byte.
  std::array<std::uint16_t, kCodes> parents{};
  std::array<std::uint8_t, kCodes> values{};
  std::array<bool, kCodes> used{};
  std::array<bool, kCodes> extended{};
  // A code's bytes, at the end: its chain gives them last first.
  std::array<std::uint8_t, kCodes> bytes{};
  unsigned next = kFirstFree;  // the free code the next one takes (kCodes: none)
};

void Unshrinker::partialClear() {
  extended.fill(false);
  for (unsigned code = kFirstFree; code < kCodes; ++code) {
    if (used[code]) extended[parents[code]] = true;
  }
  for (unsigned code = kFirstFree; code < kCodes; ++code) {
    if (!extended[code]) used[code] = false;
  }
  findFree(kFirstFree);
}

DecodeEnd Unshrinker::run() {
  unsigned width = kNarrowest;
  int previous = -1;
  for (;;) {
    bits.fill();
    // Fewer bits than a code are the last byte's padding.
    if (bits.buffered() < width) break;
    const unsigned code = bits.bits(width);
    if (code == kControl) {
      if (bits.buffered() < width) return {"data end early"};
      const unsigned control = bits.bits(width);
      if (control == kWiden && width < kWidest) {
        ++width;
      } else if (control == kPartialClear) {
        partialClear();
      } else {
        return {kBadCode};
      }
      continue;
    }
    if (!used[code]) {
      // The code being made now: the previous code's bytes and its first.
      if (code != next || previous < 0) return {kBadCode};
      unsigned first = static_cast<unsigned>(previous);
      for (unsigned steps = 0; first >= kFirstFree; ++steps) {
        if (steps == kCodes) return {kBadCode};
        first = parents[first];
      }
      parents[code] = static_cast<std::uint16_t>(previous);
      values[code] = static_cast<std::uint8_t>(first);
      used[code] = true;
      findFree(code + 1);
      previous = -1;  // its entry is made
    }
    // The code's bytes, written from the end of the buffer back.
    std::size_t start = kCodes;
    unsigned link = code;
    while (link >= kFirstFree) {
      if (start == 1) return {kBadCode};
      bytes[--start] = values[link];
      link = parents[link];
    }
    bytes[--start] = static_cast<std::uint8_t>(link);
    if (previous >= 0 && next < kCodes) {
      parents[next] = static_cast<std::uint16_t>(previous);
      values[next] = static_cast<std::uint8_t>(link);
      used[next] = true;
      findFree(next + 1);
    }
    previous = static_cast<int>(code);
    if (!window.append(std::span<const std::uint8_t>(bytes).subspan(start))) return {};
  }
  window.finish();
  return {};
}

}  // namespace

DecodeEnd decodeShrink(PackedInput& in, UnpackedOutput& out, const Member&) {
  // The window and the table are too big for a light thread's stack.
  const auto unshrinker = std::make_unique<Unshrinker>(in, out);
  return unshrinker->run();
}

}  // namespace vorka
