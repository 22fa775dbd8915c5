#pragma once
// The packed bytes of a member as a stream of bits, the first bit of each
// byte its lowest, as the ZIP methods (shrink, reduce, implode, deflate)
// pack them. Bits are buffered 64 at a time from PackedInput's stretches.
// Past the end the stream reads as zero bits, and consuming any of them
// marks it overrun: a decoder may peek past the end (a table lookup of
// more bits than the last code has), but must not use bits that are not
// there.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>

#include "formats/packed_input.h"

namespace vorka {

class LsbBitReader {
 public:
  explicit LsbBitReader(PackedInput& in) : in_(in) {}

  // Makes at least 32 bits (real or, past the end, zero) ready to peek.
  void fill() {
    while (count_ <= 56) {
      if (at_ == end_ && !nextStretch()) return;
      if constexpr (std::endian::native == std::endian::little) {
        if (end_ - at_ >= 8) {
          std::uint64_t word;
          std::memcpy(&word, at_, 8);
          buffer_ |= word << count_;
          at_ += (63 - count_) >> 3;
          count_ |= 56;
          return;
        }
      }
      buffer_ |= std::uint64_t{*at_++} << count_;
      count_ += 8;
    }
  }

  // The next count bits (at most 32, after fill()), the first in bit 0.
  std::uint32_t peek(unsigned count) const {
    return static_cast<std::uint32_t>(buffer_ & ((std::uint64_t{1} << count) - 1));
  }

  // Consumes count bits peeked (at most those fill() made ready).
  void drop(unsigned count) {
    if (count > count_) {
      overrun_ = true;
      buffer_ = 0;
      count_ = 0;
      return;
    }
    buffer_ >>= count;
    count_ -= count;
  }

  // The next count bits (at most 32), consumed.
  std::uint32_t bits(unsigned count) {
    if (count_ < count) fill();
    const std::uint32_t value = peek(count);
    drop(count);
    return value;
  }

  // Skips to the next byte boundary of the packed bytes.
  void alignToByte() { drop(count_ & 7); }

  // Copies up to count whole bytes at a byte boundary into to, from the
  // buffer first, then straight from the stretches; returns how many
  // there were.
  std::size_t copyBytes(std::uint8_t* to, std::size_t count) {
    std::size_t copied = 0;
    while (copied < count && count_ >= 8) {
      to[copied++] = static_cast<std::uint8_t>(buffer_);
      buffer_ >>= 8;
      count_ -= 8;
    }
    // The buffer is empty of whole bytes: the bits it holds past the count
    // are those of the bytes copied next, which the next fill must not meet.
    if (copied < count) buffer_ = 0;
    while (copied < count) {
      if (at_ == end_ && !nextStretch()) break;
      const std::size_t piece = std::min(count - copied, static_cast<std::size_t>(end_ - at_));
      std::memcpy(to + copied, at_, piece);
      at_ += piece;
      copied += piece;
    }
    if (copied < count) overrun_ = true;
    return copied;
  }

  // Whether bits past the end of the packed bytes were consumed.
  bool overrun() const { return overrun_; }
  // The real bits left in the buffer (after fill(), at least 32 unless
  // the packed bytes end sooner).
  unsigned buffered() const { return count_; }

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
  std::uint64_t buffer_ = 0;  // the bits not yet consumed, the next in bit 0
  unsigned count_ = 0;        // the real bits in buffer_
  bool overrun_ = false;
};

}  // namespace vorka
