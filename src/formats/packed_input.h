#pragma once
// The packed bytes of one member as a decoder reads them: count bytes from
// an offset of the file, a stretch at a time through FileBytes, so that a
// member of any size is read in bounded pieces and never held whole. The
// file may end before the count: the bytes end there, and cut() says so.
#include <cstdint>
#include <span>

#include "formats/file_bytes.h"

namespace vorka {

class PackedInput {
 public:
  // The stretch asked of the file at once.
  static constexpr std::size_t kStretch = 64 * 1024;

  PackedInput(FileBytes& bytes, std::uint64_t offset, std::uint64_t count)
      : bytes_(bytes), next_(offset), left_(count) {}
  PackedInput(const PackedInput&) = delete;
  PackedInput& operator=(const PackedInput&) = delete;

  // The next byte, or -1 when the packed bytes are all given.
  int byte() {
    if (at_ == end_ && !refill()) return -1;
    return *at_++;
  }

  // The packed bytes not given yet of the current stretch, or of the next
  // when it is used up: all are taken (the next call gives the bytes after
  // them). Empty when the packed bytes are all given.
  std::span<const std::uint8_t> take() {
    if (at_ == end_ && !refill()) return {};
    const std::span<const std::uint8_t> rest(at_, end_);
    at_ = end_;
    return rest;
  }

  // Gives back the last count bytes taken, of the current stretch (count
  // at most those taken from it): a decoder fed by a library hands back
  // what the library left unread.
  void giveBack(std::size_t count) { at_ -= count; }

  // Whether the file ended before the packed bytes did.
  bool cut() const { return cut_; }

 private:
  // Reads the next stretch: false when there is none.
  bool refill();

  FileBytes& bytes_;
  std::uint64_t next_;  // where the next stretch starts in the file
  std::uint64_t left_;  // the packed bytes not yet read
  const std::uint8_t* at_ = nullptr;
  const std::uint8_t* end_ = nullptr;
  bool cut_ = false;
};

}  // namespace vorka
