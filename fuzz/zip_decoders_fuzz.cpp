// ZIP's library-decoded methods on any packed bytes: the first byte
// chooses the method (deflated, bzip2, LZMA, xz, zstd; its bit 3 is flag
// bit 1, LZMA's end marker), the next three the declared size (at most
// 1 MiB), the rest are the packed data. Each decoder ends, gives no byte
// past the declared size, reads no byte past the packed data, and names
// what it cannot decode.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "formats/member_test.h"
#include "fuzz/fuzz_bytes.h"
#include "fuzz/fuzz_check.h"

namespace {

constexpr auto kMethods = std::to_array<std::uint16_t>({8, 12, 14, 93, 95});
constexpr std::uint64_t kMostSize = 1024 * 1024;
constexpr std::size_t kLead = 4;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kLead) return 0;
  const std::span<const std::uint8_t> file(data, size);
  vorka::Member member;
  member.methodNumber = kMethods[data[0] % kMethods.size()];
  member.flags = (data[0] & 0x08) != 0 ? 0x0002 : 0;
  member.size =
      (data[1] | std::uint64_t{data[2]} << 8 | std::uint64_t{data[3]} << 16) % (kMostSize + 1);
  member.dataAt = kLead;
  member.packed = size - kLead;
  const vorka::MemberDecoder decode = vorka::decoderFor(vorka::Family::Zip, member);
  FUZZ_CHECK(decode != nullptr);
  vorka::fuzzing::FuzzBytes bytes(file);
  vorka::PackedInput in(bytes, member.dataAt, member.packed);
  vorka::UnpackedOutput out(member.size, vorka::MemberChecksum::Crc32);
  const vorka::DecodeEnd end = decode(in, out, member);
  FUZZ_CHECK(out.count() <= member.size);
  FUZZ_CHECK(!in.cut());
  FUZZ_CHECK(!end.undecodable || !end.fault.empty());
  return 0;
}
