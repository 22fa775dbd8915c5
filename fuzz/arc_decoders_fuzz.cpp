// ARC's decoders (packed, squeezed, the crunched forms and squashed) on
// any bytes: the first byte picks the method, the next three give the
// declared size (at most 1 MiB), the rest are the packed data. Each ends,
// gives no byte past the declared size, and ends sound or with one of the
// decoders' fault phrases.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "formats/arc_dynamic_lzw.h"
#include "formats/arc_old_crunch.h"
#include "formats/arc_packed.h"
#include "formats/arc_squeezed.h"
#include "formats/member_test.h"
#include "fuzz/fuzz_bytes.h"
#include "fuzz/fuzz_check.h"

namespace {

constexpr std::array<vorka::MemberDecoder, 7> kDecoders = {
    vorka::decodeArcPacked,         vorka::decodeArcSqueezed,         vorka::decodeArcCrunchedPlain,
    vorka::decodeArcCrunchedPacked, vorka::decodeArcCrunchedFastHash, vorka::decodeArcCrunched,
    vorka::decodeArcSquashed,
};

constexpr std::array<std::string_view, 4> kFaults = {"data end early", "bad Huffman tree",
                                                     "bad LZW code", "bad code size"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const std::span<const std::uint8_t> file(data, size);
  const vorka::MemberDecoder decode = kDecoders[data[0] % kDecoders.size()];
  const std::uint64_t declared = (data[1] | (data[2] << 8) | (data[3] << 16)) & 0xFFFFF;
  vorka::fuzzing::FuzzBytes bytes(file);
  vorka::PackedInput in(bytes, 4, size - 4);
  vorka::UnpackedOutput out(declared, vorka::MemberChecksum::Crc16);
  const vorka::Member member;
  const vorka::DecodeEnd end = decode(in, out, member);
  FUZZ_CHECK(out.count() <= declared);
  FUZZ_CHECK(!end.undecodable);
  if (!end.fault.empty()) {
    bool known = false;
    for (const std::string_view fault : kFaults)
      known = known || end.fault == fault;
    FUZZ_CHECK(known);
  }
  return 0;
}
