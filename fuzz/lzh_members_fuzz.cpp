// The LZH member walk on any bytes, from their start: it ends, reads only
// what it was given, and gives as many members as it counts.
#include <cstddef>
#include <cstdint>
#include <span>

#include "formats/file_bytes.h"
#include "formats/lzh_members.h"
#include "fuzz/fuzz_check.h"

namespace {

class CountingSink final : public vorka::MemberSink {
 public:
  void member(const vorka::Member& member) override {
    FUZZ_CHECK(member.index == given);
    ++given;
  }
  std::uint64_t given = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vorka::MemoryBytes bytes(std::span<const std::uint8_t>(data, size));
  CountingSink sink;
  const vorka::MemberWalk walk = vorka::walkLzhMembers(bytes, 0, sink);
  FUZZ_CHECK(walk.members == sink.given);
  return 0;
}
