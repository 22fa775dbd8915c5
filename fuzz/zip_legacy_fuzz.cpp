// ZIP's decoders of its own (shrink, reduce 1-4, implode's four kinds,
// deflate64) on any bytes: the first byte picks the method and the flags,
// the next three a declared size (at most 1 MiB), the rest are the packed
// data. Each decoder ends, reads no byte past the packed data, gives out
// no byte past the declared size, and ends sound or with one of its fixed
// phrases.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "formats/member_test.h"
#include "fuzz/fuzz_bytes.h"
#include "fuzz/fuzz_check.h"

namespace {

constexpr std::uint16_t kMethods[] = {1, 2, 3, 4, 5, 6, 9};
constexpr std::string_view kFaults[] = {
    "bad LZW code",          "data end early",          "bad follower set",  "bad follower index",
    "distance too far back", "bad Shannon-Fano tree",   "bad Huffman table", "bad Huffman code",
    "bad block type",        "bad stored block length",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const std::span<const std::uint8_t> packed(data + 4, size - 4);
  vorka::fuzzing::FuzzBytes bytes(packed);
  vorka::Member member;
  member.methodNumber = kMethods[data[0] % std::size(kMethods)];
  // Implode's flags: bit 1 the 8 KiB window, bit 2 the literal tree.
  member.flags = static_cast<std::uint16_t>((data[0] >> 3) & 6);
  member.size = (std::uint64_t{data[1]} | std::uint64_t{data[2]} << 8 |
                 (std::uint64_t{data[3]} & 0x0F) << 16) +
                1;
  member.packed = packed.size();
  const vorka::MemberDecoder decode = vorka::decoderFor(vorka::Family::Zip, member);
  FUZZ_CHECK(decode != nullptr);
  vorka::PackedInput in(bytes, 0, member.packed);
  vorka::UnpackedOutput out(member.size, vorka::MemberChecksum::Crc32);
  const vorka::DecodeEnd end = decode(in, out, member);
  FUZZ_CHECK(out.count() <= member.size);
  FUZZ_CHECK(!in.cut());
  FUZZ_CHECK(!end.undecodable);
  if (!end.fault.empty()) {
    bool known = false;
    for (const std::string_view fault : kFaults)
      known = known || fault == end.fault;
    FUZZ_CHECK(known);
  }
  return 0;
}
