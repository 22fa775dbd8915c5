#pragma once
// Where ARC's decoders put the bytes they decode: a fixed buffer handed to
// the member's output in big pieces, with or without the run-length coding
// (the marker 0x90) that methods 3, 4, 6, 7 and 8 apply after their own.
// put() is inline, so a decoder pays no call per byte; it returns false
// once the output refuses bytes past the member's declared size, and the
// decoder stops there.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "formats/unpacked_output.h"

namespace vorka {

// The decoded bytes as they are.
class ArcBytesOut {
 public:
  explicit ArcBytesOut(UnpackedOutput& out) : out_(out) {}
  ArcBytesOut(const ArcBytesOut&) = delete;
  ArcBytesOut& operator=(const ArcBytesOut&) = delete;

  bool put(std::uint8_t byte) {
    buffer_[count_++] = byte;
    return count_ < buffer_.size() || flush();
  }
  // The same byte times times.
  bool repeat(std::uint8_t byte, unsigned times) {
    while (times > 0) {
      const std::size_t room = buffer_.size() - count_;
      const std::size_t now = times < room ? times : room;
      std::fill_n(buffer_.begin() + static_cast<std::ptrdiff_t>(count_), now, byte);
      count_ += now;
      times -= static_cast<unsigned>(now);
      if (count_ == buffer_.size() && !flush()) return false;
    }
    return true;
  }
  // Hands the buffered bytes on: false once the output refused some.
  bool flush() {
    const bool taken = out_.take(std::span(buffer_).first(count_));
    count_ = 0;
    return taken;
  }

 private:
  UnpackedOutput& out_;
  std::array<std::uint8_t, 64 * 1024> buffer_;
  std::size_t count_ = 0;
};

// The run-length coding undone before the bytes go to an ArcBytesOut: a
// byte is itself, but 0x90 N repeats the byte before it until N bytes of
// it have been given (N 1 adds none), and 0x90 0 is the byte 0x90, which
// is not taken as the byte that a repeat after it repeats (arc keeps the
// last byte that was not the marker).
class ArcRunsOut {
 public:
  explicit ArcRunsOut(UnpackedOutput& out) : bytes_(out) {}

  bool put(std::uint8_t byte) {
    if (afterMarker_) {
      afterMarker_ = false;
      if (byte == 0) return bytes_.put(kMarker);
      return bytes_.repeat(last_, byte - 1U);
    }
    if (byte == kMarker) {
      afterMarker_ = true;
      return true;
    }
    last_ = byte;
    return bytes_.put(byte);
  }
  bool flush() { return bytes_.flush(); }

 private:
  static constexpr std::uint8_t kMarker = 0x90;
  ArcBytesOut bytes_;
  std::uint8_t last_ = 0;
  bool afterMarker_ = false;
};

}  // namespace vorka
