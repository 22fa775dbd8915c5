#pragma once
// The window of an LZ decoder: the last Size bytes decoded, a ring that
// is handed to UnpackedOutput whole each time it fills, and at the end
// what is left of it, so that output goes out in big pieces and nothing
// beyond the window is kept. Size is the method's constant, a power of
// two at least its longest distance.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "formats/unpacked_output.h"

namespace vorka {

template <std::size_t Size>
class SlidingWindow {
  static_assert((Size & (Size - 1)) == 0, "a power of two");

 public:
  explicit SlidingWindow(UnpackedOutput& out) : out_(out) {}

  // Appends one byte: false once out refuses bytes past the declared size.
  bool put(std::uint8_t byte) {
    bytes_[at_] = byte;
    return ++at_ != Size || flush();
  }

  // Appends bytes.
  bool append(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
      const std::size_t piece = std::min(bytes.size(), Size - at_);
      std::memcpy(&bytes_[at_], bytes.data(), piece);
      at_ += piece;
      bytes = bytes.subspan(piece);
      if (at_ == Size && !flush()) return false;
    }
    return true;
  }

  // Appends length bytes copied from distance back (1 the last byte),
  // distance at most Size: the caller checks it. The window starts zeroed,
  // so a distance before the start of the output copies zeros, as the
  // readers of ZIP's methods take it.
  bool copy(std::size_t distance, std::size_t length) {
    std::size_t from = (at_ - distance) & (Size - 1);
    while (length > 0) {
      // The piece that wraps neither the source nor the destination.
      std::size_t piece = std::min(length, std::min(Size - at_, Size - from));
      if (distance >= piece) {
        std::memmove(&bytes_[at_], &bytes_[from], piece);
      } else {
        for (std::size_t i = 0; i < piece; ++i)
          bytes_[at_ + i] = bytes_[from + i];
      }
      at_ += piece;
      from = (from + piece) & (Size - 1);
      length -= piece;
      if (at_ == Size && !flush()) return false;
    }
    return true;
  }

  // The bytes decoded so far.
  std::uint64_t written() const { return flushed_ + at_; }

  // At the end: hands the bytes not yet given to out, false if it
  // refuses them. The window is not used after it.
  bool finish() {
    const bool taken = out_.take(std::span<const std::uint8_t>(bytes_.data(), at_));
    flushed_ += at_;
    at_ = 0;
    return taken;
  }

 private:
  bool flush() {
    at_ = 0;
    flushed_ += Size;
    return out_.take(bytes_);
  }

  UnpackedOutput& out_;
  std::array<std::uint8_t, Size> bytes_{};
  std::size_t at_ = 0;  // where the next byte goes; the bytes before it are not yet given
  std::uint64_t flushed_ = 0;
};

}  // namespace vorka
