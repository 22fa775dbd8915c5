#pragma once
// The first bytes of the headers of vorka's own formats, the cheap tests
// run before a header is decoded whole: an ARJ main header's, an LZH
// header's. Pure.
#include <cstdint>
#include <span>

#include "formats/arj.h"
#include "formats/byte_order.h"

namespace vorka {

// An ARJ main header's first bytes at here: the marker, a basic header
// size that holds the fixed part, a fixed part of at least 30 bytes
// within it, and the main header's file type.
inline bool mayBeArjMainHeader(std::span<const std::uint8_t> here) {
  if (here.size() <= 10 || here[0] != 0x60 || here[1] != 0xEA) return false;
  const std::uint16_t basicSize = *le16At(here, 2);
  const std::uint8_t firstHeaderSize = here[4];
  return basicSize >= 30 && basicSize <= kMostArjBasicHeader && firstHeaderSize >= 30 &&
         firstHeaderSize <= basicSize && here[10] == 2;
}

// An LZH header's first bytes at here: a method's form, '-' 'l' or 'p',
// two bytes and '-' from offset 2, and a level of 0 to 3 at 20.
inline bool mayBeLzhHeader(std::span<const std::uint8_t> here) {
  return here.size() > 20 && here[2] == '-' && (here[3] == 'l' || here[3] == 'p') &&
         here[6] == '-' && here[20] <= 3;
}

}  // namespace vorka
