// ARJ's compressed methods on any bytes: the first byte chooses the method
// (1 to 4 by its value modulo 5, 0 taken as 4), the next three the
// declared size (at most 1 MiB), the rest are the packed data. Whatever
// they are, the decoder ends, gives no byte past the declared size, ends
// with no fault only at or past that size, and names a fault by one of its
// phrases.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "formats/archive_kind.h"
#include "formats/member_test.h"
#include "formats/member_walk.h"
#include "formats/packed_input.h"
#include "formats/unpacked_output.h"
#include "fuzz/fuzz_bytes.h"
#include "fuzz/fuzz_check.h"

namespace {

constexpr std::size_t kHead = 4;
constexpr std::uint64_t kMostSize = 1 << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kHead) return 0;
  vorka::Member member;
  member.methodNumber = data[0] % 5 == 0 ? 4 : data[0] % 5;
  member.size =
      (data[1] | (std::uint64_t{data[2]} << 8) | (std::uint64_t{data[3]} << 16)) % (kMostSize + 1);
  const vorka::MemberDecoder decode = vorka::decoderFor(vorka::Family::Arj, member);
  FUZZ_CHECK(decode != nullptr);
  vorka::fuzzing::FuzzBytes bytes(std::span<const std::uint8_t>(data + kHead, size - kHead));
  vorka::PackedInput in(bytes, 0, size - kHead);
  vorka::UnpackedOutput out(member.size, vorka::MemberChecksum::Crc32);
  const vorka::DecodeEnd end = decode(in, out, member);
  FUZZ_CHECK(!end.undecodable);
  FUZZ_CHECK(out.count() <= member.size);
  FUZZ_CHECK(!in.cut());
  if (end.fault.empty()) {
    FUZZ_CHECK(out.count() == member.size || out.over());
  } else {
    const std::string_view fault = end.fault;
    FUZZ_CHECK(fault == "bad Huffman table" || fault == "bad Huffman code" ||
               fault == "distance too far back" || fault == "data end early");
  }
  return 0;
}
