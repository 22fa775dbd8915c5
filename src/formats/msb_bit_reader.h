#pragma once
// The bits of a member's packed data as the methods of ARJ and LZH read
// them: the high bit of each byte first, through a 64-bit buffer filled a
// stretch of the packed input at a time. Past the packed bytes the bits
// are zeros, as arj and the LHA programs read them; overrun() says whether
// a decoder used any of those, which the packed data of a sound member
// never need ("data end early"), and no byte past those there are is read.
#include <cstdint>
#include <cstring>
#include <span>

#include "formats/packed_input.h"

namespace vorka {

class MsbBitReader {
 public:
  // The bits refill() makes ready at least.
  static constexpr int kReady = 56;

  explicit MsbBitReader(PackedInput& in) : in_(in) {}

  // Makes at least kReady bits ready.
  void refill() {
    if (count_ > kReady) return;
    if (end_ - at_ >= 8) {
      // Eight bytes at once: those wholly taken in are passed, the bits
      // of the next one put in early are put in again alike.
      std::uint64_t next = 0;
      std::memcpy(&next, at_, sizeof next);
      bits_ |= __builtin_bswap64(next) >> count_;
      at_ += (63 - count_) >> 3;
      count_ |= 56;
      return;
    }
    while (count_ <= kReady) {
      if (at_ == end_ && !nextStretch()) {
        count_ += 8;
        ++padded_;
        continue;
      }
      bits_ |= std::uint64_t{*at_++} << (56 - count_);
      count_ += 8;
    }
  }

  // The next count bits (1 to 32), left in place.
  std::uint32_t peek(int count) const { return static_cast<std::uint32_t>(bits_ >> (64 - count)); }
  // The next 16 bits, left in place.
  std::uint32_t peek16() const { return peek(16); }
  // All the ready bits, the next first, left in place.
  std::uint64_t peekAll() const { return bits_; }
  void skip(int count) {
    bits_ <<= count;
    count_ -= count;
  }
  // The next count bits (0 to 32) as a number, taken.
  std::uint32_t take(int count) {
    const auto value = static_cast<std::uint32_t>((bits_ >> 1) >> (63 - count));
    skip(count);
    return value;
  }

  // The next count bits (0 to 32), taken, refilling first when fewer are
  // ready.
  std::uint32_t bits(int count) {
    if (count_ < count) refill();
    return take(count);
  }

  // Whether bits past the packed bytes were taken.
  bool overrun() const { return padded_ * 8 > static_cast<std::uint64_t>(count_); }

 private:
  bool nextStretch() {
    const std::span<const std::uint8_t> stretch = in_.take();
    if (stretch.empty()) return false;
    at_ = stretch.data();
    end_ = stretch.data() + stretch.size();
    return true;
  }

  PackedInput& in_;
  const std::uint8_t* at_ = nullptr;
  const std::uint8_t* end_ = nullptr;
  std::uint64_t bits_ = 0;    // the ready bits, the next at the top
  int count_ = 0;             // how many are ready
  std::uint64_t padded_ = 0;  // the zero bytes put in past the packed bytes
};

}  // namespace vorka
