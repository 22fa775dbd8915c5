#include "formats/unpacked_output.h"

#include <zlib.h>

#include "formats/crc.h"

namespace vorka {

bool UnpackedOutput::take(std::span<const std::uint8_t> bytes) {
  if (bytes.size() > left()) {
    bytes = bytes.first(static_cast<std::size_t>(left()));
    over_ = true;
  }
  if (checksum_ == MemberChecksum::Crc32) {
    // zlib's CRC-32, which computes the same as crc32After three times as
    // fast on large pieces (it folds several words at a step): a member's
    // test spends a good part of its time here.
    crc_ = static_cast<std::uint32_t>(crc32_z(crc_, bytes.data(), bytes.size()));
  } else {
    crc_ = crc16Of(bytes, static_cast<std::uint16_t>(crc_));
  }
  count_ += bytes.size();
  return !over_;
}

std::uint32_t UnpackedOutput::checksum() const { return crc_; }

}  // namespace vorka
