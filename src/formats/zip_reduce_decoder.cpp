#include "formats/zip_reduce_decoder.h"

#include <array>
#include <cstdint>
#include <memory>

#include "formats/lsb_bit_reader.h"
#include "formats/sliding_window.h"

namespace vorka {
namespace {

constexpr std::uint32_t kFirstReducedMethod = 2;  // factor 1; methods 3 to 5 factors 2 to 4
constexpr unsigned kMostFollowers = 32;
constexpr std::uint8_t kEscape = 144;

// The bits of an index into a follower set of n bytes (1 to 32).
constexpr unsigned indexBits(unsigned n) {
  unsigned count = 1;
  while ((1U << count) < n)
    ++count;
  return count;
}

struct Expander {
  Expander(PackedInput& in, UnpackedOutput& out) : bits(in), window(out) {}
  DecodeEnd run(std::uint64_t size, unsigned factor);

  LsbBitReader bits;
  SlidingWindow<64 * 1024> window;
  std::array<std::array<std::uint8_t, kMostFollowers>, 256> followers{};
  std::array<std::uint8_t, 256> followerCounts{};
};

DecodeEnd Expander::run(std::uint64_t size, unsigned factor) {
  for (int byte = 255; byte >= 0; --byte) {
    const unsigned count = bits.bits(6);
    if (count > kMostFollowers) return {"bad follower set"};
    followerCounts[static_cast<std::size_t>(byte)] = static_cast<std::uint8_t>(count);
    for (unsigned i = 0; i < count; ++i) {
      followers[static_cast<std::size_t>(byte)][i] = static_cast<std::uint8_t>(bits.bits(8));
    }
  }
  if (bits.overrun()) return {"data end early"};
  // The low bits of the byte after an escape count the length less 3;
  // all of them set, the next byte adds to it; the high bits and the byte
  // after give the distance.
  const unsigned lengthMask = 0x7FU >> (factor - 1);
  enum class State : std::uint8_t { Literal, Escaped, MoreLength, Distance };
  State state = State::Literal;
  unsigned last = 0;
  unsigned lead = 0;
  std::size_t length = 0;
  while (window.written() < size) {
    bits.fill();
    const unsigned count = followerCounts[last];
    unsigned byte;
    if (count == 0 || bits.bits(1) != 0) {
      byte = bits.bits(8);
    } else {
      const unsigned index = bits.bits(indexBits(count));
      if (index >= count) return {"bad follower index"};
      byte = followers[last][index];
    }
    if (bits.overrun()) return {"data end early"};
    last = byte;
    switch (state) {
      case State::Literal:
        if (byte == kEscape) {
          state = State::Escaped;
        } else if (!window.put(static_cast<std::uint8_t>(byte))) {
          return {};
        }
        break;
      case State::Escaped:
        if (byte == 0) {
          state = State::Literal;
          if (!window.put(kEscape)) return {};
        } else {
          lead = byte;
          length = byte & lengthMask;
          state = length == lengthMask ? State::MoreLength : State::Distance;
        }
        break;
      case State::MoreLength:
        length += byte;
        state = State::Distance;
        break;
      case State::Distance: {
        const std::size_t distance = (std::size_t{lead >> (8 - factor)} << 8) + byte + 1;
        // A distance before the start copies the zeros the window starts
        // with, as the unreducers of the time take it.
        if (!window.copy(distance, length + 3)) return {};
        state = State::Literal;
        break;
      }
    }
  }
  window.finish();
  return {};
}

}  // namespace

DecodeEnd decodeReduce(PackedInput& in, UnpackedOutput& out, const Member& member) {
  // The window and the follower sets are too big for a light thread's stack.
  const auto expander = std::make_unique<Expander>(in, out);
  return expander->run(out.left(), member.methodNumber - kFirstReducedMethod + 1);
}

}  // namespace vorka
