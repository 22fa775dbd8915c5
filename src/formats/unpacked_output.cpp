#include "formats/unpacked_output.h"

#include "formats/crc.h"

namespace vorka {

bool UnpackedOutput::take(std::span<const std::uint8_t> bytes) {
  if (bytes.size() > left()) {
    bytes = bytes.first(static_cast<std::size_t>(left()));
    over_ = true;
  }
  if (checksum_ == MemberChecksum::Crc32) {
    crc_ = crc32After(crc_, bytes);
  } else {
    crc_ = crc16Of(bytes, static_cast<std::uint16_t>(crc_));
  }
  count_ += bytes.size();
  return !over_;
}

std::uint32_t UnpackedOutput::checksum() const { return crc_; }

}  // namespace vorka
