#pragma once
// Where ARC's decoders put the bytes they decode: a fixed buffer handed to
// the member's output in big pieces, with or without the run-length coding
// (the marker 0x90) that methods 3, 4, 6, 7 and 8 apply after their own.
// put() is inline, so a decoder pays no call per byte; it returns false
// once the output refuses bytes past the member's declared size, and the
// decoder stops there.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "formats/unpacked_output.h"

namespace vorka {

// The decoded bytes as they are. The buffer is on the heap: a decoder runs
// on a worker thread's small stack.
class ArcBytesOut {
 public:
  explicit ArcBytesOut(UnpackedOutput& out)
      : out_(out), buffer_(std::make_unique<std::uint8_t[]>(kSize)) {}
  ArcBytesOut(const ArcBytesOut&) = delete;
  ArcBytesOut& operator=(const ArcBytesOut&) = delete;

  bool put(std::uint8_t byte) {
    buffer_[count_++] = byte;
    return count_ < kSize || flush();
  }
  bool put(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
      const std::size_t now = std::min(bytes.size(), kSize - count_);
      std::copy_n(bytes.begin(), now, buffer_.get() + count_);
      count_ += now;
      bytes = bytes.subspan(now);
      if (count_ == kSize && !flush()) return false;
    }
    return true;
  }
  // The same byte times times.
  bool repeat(std::uint8_t byte, unsigned times) {
    while (times > 0) {
      const std::size_t room = kSize - count_;
      const std::size_t now = times < room ? times : room;
      std::fill_n(buffer_.get() + count_, now, byte);
      count_ += now;
      times -= static_cast<unsigned>(now);
      if (count_ == kSize && !flush()) return false;
    }
    return true;
  }
  // Hands the buffered bytes on: false once the output refused some.
  bool flush() {
    const bool taken = out_.take(std::span(buffer_.get(), count_));
    count_ = 0;
    return taken;
  }

 private:
  static constexpr std::size_t kSize = 64 * 1024;
  UnpackedOutput& out_;
  std::unique_ptr<std::uint8_t[]> buffer_;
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
  bool put(std::span<const std::uint8_t> bytes) {
    for (const std::uint8_t byte : bytes) {
      if (!put(byte)) return false;
    }
    return true;
  }
  bool flush() { return bytes_.flush(); }

 private:
  static constexpr std::uint8_t kMarker = 0x90;
  ArcBytesOut bytes_;
  std::uint8_t last_ = 0;
  bool afterMarker_ = false;
};

}  // namespace vorka
