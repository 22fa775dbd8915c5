#pragma once
// The packed bits of an LZH member as its Huffman methods read them: most
// significant bit first, from a 64-bit buffer refilled from the packed
// input's stretches. Past the end of the packed bytes the buffer fills
// with zero bits, counted, so that a decoder asks overran() whether it has
// used bits the member does not hold ("data end early") and never reads
// past the bytes there are.
#include <cstdint>
#include <span>

#include "formats/packed_input.h"

namespace vorka {

class LzhBits {
 public:
  explicit LzhBits(PackedInput& in) : in_(in) {}

  // Makes at least 56 bits ready for peek() and skip().
  void refill() {
    while (count_ <= 56) {
      if (end_ - at_ >= 8) {
        // Eight bytes at once: the bytes that fit are taken; the bits of
        // the next byte ORed below them are the same bits the next refill
        // ORs in again.
        std::uint64_t word = 0;
        for (int i = 0; i < 8; ++i)
          word = (word << 8) | at_[i];
        buffer_ |= word >> count_;
        at_ += (63 - count_) >> 3;
        count_ |= 56;
        return;
      }
      if (at_ == end_ && !nextStretch()) {
        padded_ += 64 - count_;
        count_ = 64;
        return;
      }
      buffer_ |= static_cast<std::uint64_t>(*at_++) << (56 - count_);
      count_ += 8;
    }
  }

  // The next count bits (1 to 32), not used up.
  std::uint32_t peek(int count) const {
    return static_cast<std::uint32_t>(buffer_ >> (64 - count));
  }
  // Uses up count bits (at most those ready).
  void skip(int count) {
    buffer_ <<= count;
    count_ -= count;
  }
  // The next count bits (0 to 24), used up: refills first.
  std::uint32_t bits(int count) {
    if (count == 0) return 0;
    if (count_ < count) refill();
    const std::uint32_t value = peek(count);
    skip(count);
    return value;
  }

  // Whether bits past the end of the packed bytes were used.
  bool overran() const { return padded_ > count_; }

 private:
  bool nextStretch() {
    const std::span<const std::uint8_t> stretch = in_.take();
    at_ = stretch.data();
    end_ = stretch.data() + stretch.size();
    return !stretch.empty();
  }

  PackedInput& in_;
  const std::uint8_t* at_ = nullptr;
  const std::uint8_t* end_ = nullptr;
  std::uint64_t buffer_ = 0;  // the ready bits, the next at the top
  int count_ = 0;             // how many bits are ready
  std::int64_t padded_ = 0;   // the zero bits put in past the end, ever
};

}  // namespace vorka
