// The LZH decoders on any bytes: the first byte picks the method (lh1,
// lh4 to lh7, lzs, lz5), the next three the declared size (at most 1 MiB),
// the rest are the packed data. Each decoder ends, asks for no more than
// kMostBytesAtOnce a read, gives no byte past the declared size, and ends
// sound or with one of its fixed phrases, never as undecodable.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "formats/member_test.h"
#include "fuzz/fuzz_bytes.h"
#include "fuzz/fuzz_check.h"

namespace {

constexpr auto kMethods =
    std::to_array<std::string_view>({"lh1", "lh4", "lh5", "lh6", "lh7", "lzs", "lz5"});
constexpr std::uint64_t kMostDeclared = 1 << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  vorka::Member member;
  member.method = kMethods[data[0] % kMethods.size()];
  member.size =
      (data[1] | data[2] << 8 | static_cast<std::uint64_t>(data[3]) << 16) % (kMostDeclared + 1);
  member.packed = size - 4;
  member.crcDigits = 4;
  const vorka::MemberDecoder decode = vorka::decoderFor(vorka::Family::Lzh, member);
  FUZZ_CHECK(decode != nullptr);
  vorka::fuzzing::FuzzBytes bytes(std::span<const std::uint8_t>(data + 4, size - 4));
  vorka::PackedInput in(bytes, 0, member.packed);
  vorka::UnpackedOutput out(member.size, vorka::MemberChecksum::Crc16);
  const vorka::DecodeEnd end = decode(in, out, member);
  FUZZ_CHECK(out.count() <= member.size);
  FUZZ_CHECK(!end.undecodable);
  FUZZ_CHECK(end.fault.empty() || end.fault == "bad Huffman table" ||
             end.fault == "bad Huffman code" || end.fault == "distance too far back" ||
             end.fault == "data end early");
  // A sound end gave the whole declared size, or stopped at a refusal.
  FUZZ_CHECK(!end.fault.empty() || out.count() == member.size);
  return 0;
}
