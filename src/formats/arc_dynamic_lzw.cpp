#include "formats/arc_dynamic_lzw.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "formats/arc_output.h"

namespace vorka {
namespace {

constexpr unsigned kFirstBits = 9;
constexpr unsigned kMostBits = 13;
constexpr std::uint32_t kClear = 256;
constexpr std::uint32_t kFirstFree = 257;
constexpr std::uint32_t kMostCodes = 1U << kMostBits;

// The codes of the data, read a group of bytes at a time.
class GrowingCodes {
 public:
  GrowingCodes(PackedInput& in, unsigned mostBits)
      : in_(in), most_((1U << mostBits) - 1), mostBits_(mostBits) {}

  // The next code, or -1 at the end of the data. free is the code the
  // next string will get: once it passes the largest code of the current
  // size, codes grow by a bit.
  int next(std::uint32_t free) {
    if (cleared_ || offset_ >= size_ || free > largest_) {
      if (free > largest_ && bits_ < mostBits_) {
        ++bits_;
        largest_ = bits_ == mostBits_ ? most_ + 1 : (1U << bits_) - 1;
      }
      if (cleared_) {
        bits_ = kFirstBits;
        largest_ = (1U << bits_) - 1;
        cleared_ = false;
      }
      unsigned count = 0;
      for (; count < bits_; ++count) {
        const int byte = in_.byte();
        if (byte < 0) break;
        group_[count] = static_cast<std::uint8_t>(byte);
      }
      if (count == 0) return -1;
      offset_ = 0;
      size_ = count * 8 + 1 > bits_ ? count * 8 - (bits_ - 1) : 0;
      if (offset_ >= size_) return -1;
    }
    std::uint32_t value = 0;
    unsigned got = 0;
    unsigned at = offset_;
    while (got < bits_) {
      const unsigned byte = at >> 3;
      const unsigned shift = at & 7;
      const unsigned take = 8 - shift < bits_ - got ? 8 - shift : bits_ - got;
      value |= ((static_cast<std::uint32_t>(group_[byte]) >> shift) & ((1U << take) - 1)) << got;
      got += take;
      at += take;
    }
    offset_ += bits_;
    return static_cast<int>(value);
  }

  // The table was cleared: the next code starts a new group of 9 bits.
  void clear() { cleared_ = true; }

 private:
  PackedInput& in_;
  std::uint32_t most_;
  unsigned mostBits_;
  unsigned bits_ = kFirstBits;
  std::uint32_t largest_ = (1U << kFirstBits) - 1;
  std::array<std::uint8_t, kMostBits> group_{};
  unsigned offset_ = 0;  // in bits
  unsigned size_ = 0;    // the bits of the group a code may start at
  bool cleared_ = false;
};

template <typename Out>
DecodeEnd decode(PackedInput& in, UnpackedOutput& unpacked, unsigned mostBits) {
  const std::uint32_t codesAtMost = 1U << mostBits;
  std::array<std::uint16_t, kMostCodes> prefix;
  std::array<std::uint8_t, kMostCodes> last;
  for (std::uint32_t byte = 0; byte < 256; ++byte)
    last[byte] = static_cast<std::uint8_t>(byte);
  // Each string is written from its last byte back, then given forwards.
  std::array<std::uint8_t, kMostCodes> string;
  GrowingCodes codes(in, mostBits);
  Out out(unpacked);
  std::uint32_t free = kFirstFree;
  int code = codes.next(free);
  if (code < 0) return {};
  if (code >= 256) return {"bad LZW code"};
  std::uint32_t previous = static_cast<std::uint32_t>(code);
  std::uint8_t first = static_cast<std::uint8_t>(code);
  if (!out.put(first)) return {};
  while ((code = codes.next(free)) >= 0) {
    if (static_cast<std::uint32_t>(code) == kClear) {
      codes.clear();
      // The code after a clear is a byte; the table gets a string 256
      // from it, which no code can name, and the strings from 257 on.
      free = kClear;
      code = codes.next(free);
      if (code < 0) break;
      if (code >= 256) return {"bad LZW code"};
    }
    std::size_t at = string.size();
    std::uint32_t walk = static_cast<std::uint32_t>(code);
    if (walk > free || (walk == free && free >= codesAtMost)) return {"bad LZW code"};
    if (walk == free) {
      string[--at] = first;
      walk = previous;
    }
    // Each string's prefix has a smaller code: a string is at most the
    // table long.
    while (walk >= 256) {
      if (at == 1) return {"bad LZW code"};
      string[--at] = last[walk];
      walk = prefix[walk];
    }
    first = static_cast<std::uint8_t>(walk);
    string[--at] = first;
    if (free < codesAtMost) {
      prefix[free] = static_cast<std::uint16_t>(previous);
      last[free] = first;
      ++free;
    }
    previous = static_cast<std::uint32_t>(code);
    if (!out.put(std::span(string).subspan(at))) return {};
  }
  out.flush();
  return {};
}

}  // namespace

DecodeEnd decodeArcCrunched(PackedInput& in, UnpackedOutput& out, const Member&) {
  const int bits = in.byte();
  if (bits < 0) return {"data end early"};
  if (bits != 12) return {"bad code size"};
  return decode<ArcRunsOut>(in, out, 12);
}

DecodeEnd decodeArcSquashed(PackedInput& in, UnpackedOutput& out, const Member&) {
  return decode<ArcBytesOut>(in, out, kMostBits);
}

}  // namespace vorka
