#pragma once
// The window of ARJ's compressed methods: the last 26,624 bytes decoded,
// which a match copies from, handed to the output each time it fills and
// once at the end. Its size is the method's own, never a header's.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "formats/unpacked_output.h"

namespace vorka {

class ArjWindow {
 public:
  static constexpr std::size_t kSize = 26624;

  explicit ArjWindow(UnpackedOutput& out) : out_(out) {}

  // The bytes decoded so far.
  std::uint64_t written() const { return written_; }

  // Each of these is false once the output refuses bytes past the
  // member's declared size: the decoder stops there.
  bool literal(std::uint8_t byte) {
    bytes_[at_++] = byte;
    ++written_;
    return at_ != kSize || flush();
  }

  // Copies length bytes from distance back; distance is at least 1 and at
  // most written() and kSize, as the decoder has checked.
  bool copy(std::size_t distance, std::size_t length) {
    written_ += length;
    std::size_t from = at_ >= distance ? at_ - distance : at_ + kSize - distance;
    if (from + length < kSize && at_ + length < kSize) {
      std::uint8_t* to = bytes_.data() + at_;
      const std::uint8_t* source = bytes_.data() + from;
      if (distance == 1) {
        std::memset(to, *source, length);
      } else if (distance >= 8) {
        // Eight bytes at a time: the source stays a whole step behind.
        std::size_t done = 0;
        for (; done + 8 <= length; done += 8)
          std::memcpy(to + done, source + done, 8);
        for (; done < length; ++done)
          to[done] = source[done];
      } else {
        for (std::size_t i = 0; i < length; ++i)
          to[i] = source[i];
      }
      at_ += length;
      return true;
    }
    for (; length > 0; --length) {
      bytes_[at_] = bytes_[from];
      if (++from == kSize) from = 0;
      if (++at_ == kSize && !flush()) return false;
    }
    return true;
  }

  // Hands the bytes not yet given to the output.
  bool flush() {
    const bool taken =
        out_.take(std::span<const std::uint8_t>(bytes_.data() + given_, at_ - given_));
    given_ = at_;
    if (at_ == kSize) at_ = given_ = 0;
    return taken;
  }

 private:
  UnpackedOutput& out_;
  std::array<std::uint8_t, kSize> bytes_;
  std::size_t at_ = 0;     // where the next byte goes
  std::size_t given_ = 0;  // the bytes before it already given
  std::uint64_t written_ = 0;
};

}  // namespace vorka
