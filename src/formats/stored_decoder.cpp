#include "formats/stored_decoder.h"

namespace vorka {

DecodeEnd decodeStored(PackedInput& in, UnpackedOutput& out, const Member&) {
  for (std::span<const std::uint8_t> stretch = in.take(); !stretch.empty(); stretch = in.take()) {
    if (!out.take(stretch)) break;
  }
  return {};
}

}  // namespace vorka
