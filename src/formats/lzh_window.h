#pragma once
// The sliding window of the LZH methods: the last bytes decoded, of a size
// fixed by the method (a power of two), written in a ring and handed to
// the output a whole window at a time, and what is left at the end. A copy
// reads from a position of the window given by the caller, who has
// checked it; so nothing outside the window is ever read or written.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "formats/unpacked_output.h"

namespace vorka {

class LzhWindow {
 public:
  // A window of size bytes (a power of two) of initial bytes fill, the
  // first byte written at start.
  LzhWindow(UnpackedOutput& out, std::size_t size, std::uint8_t fill, std::size_t start = 0)
      : out_(out), bytes_(size, fill), mask_(size - 1), at_(start), flushedTo_(start) {}

  std::uint8_t* data() { return bytes_.data(); }
  std::size_t size() const { return bytes_.size(); }
  std::size_t mask() const { return mask_; }
  // Where the next byte goes.
  std::size_t at() const { return at_; }
  // The bytes written so far.
  std::uint64_t written() const { return written_; }

  // Writes one byte: false once the output refuses bytes past its size.
  bool put(std::uint8_t byte) {
    bytes_[at_++] = byte;
    ++written_;
    if (at_ == bytes_.size()) return wrap();
    return true;
  }

  // Copies count bytes from the window's position from on (forward, so a
  // copy may repeat the bytes it writes): false as put().
  bool copy(std::size_t from, std::size_t count) {
    written_ += count;
    std::uint8_t* const window = bytes_.data();
    if (from + count <= bytes_.size() && at_ + count < bytes_.size()) {
      std::uint8_t* to = window + at_;
      const std::uint8_t* source = window + from;
      if (from + count <= at_ || at_ + count <= from) {
        std::memcpy(to, source, count);
      } else {
        for (std::size_t i = 0; i < count; ++i)
          to[i] = source[i];
      }
      at_ += count;
      return true;
    }
    for (std::size_t i = 0; i < count; ++i) {
      window[at_++] = window[from];
      from = (from + 1) & mask_;
      if (at_ == bytes_.size() && !wrap()) return false;
    }
    return true;
  }

  // Hands the bytes not yet given to the output: false as put().
  bool flush() {
    const bool taken =
        out_.take(std::span<const std::uint8_t>(bytes_.data() + flushedTo_, at_ - flushedTo_));
    flushedTo_ = at_;
    return taken;
  }

 private:
  bool wrap() {
    const bool taken = flush();
    at_ = 0;
    flushedTo_ = 0;
    return taken;
  }

  UnpackedOutput& out_;
  std::vector<std::uint8_t> bytes_;
  std::size_t mask_;
  std::size_t at_;
  std::size_t flushedTo_;
  std::uint64_t written_ = 0;
};

}  // namespace vorka
