#include "formats/arc_packed.h"

#include "formats/arc_output.h"

namespace vorka {

DecodeEnd decodeArcPacked(PackedInput& in, UnpackedOutput& out, const Member&) {
  ArcRunsOut runs(out);
  for (std::span<const std::uint8_t> stretch = in.take(); !stretch.empty(); stretch = in.take()) {
    for (const std::uint8_t byte : stretch) {
      if (!runs.put(byte)) return {};
    }
  }
  runs.flush();
  return {};
}

}  // namespace vorka
