// The ZIP member walk on any bytes, from their start: it ends, gives as
// many members as it counts, each in order, reads a bounded number of
// times (a few reads a member, the directory a window at a time), and
// every member whose local header is in the file has its data within it.
#include <cstddef>
#include <cstdint>
#include <span>

#include "formats/file_bytes.h"
#include "formats/zip_members.h"
#include "fuzz/fuzz_bytes.h"
#include "fuzz/fuzz_check.h"

namespace {

// The smallest central header: every member takes one.
constexpr std::uint64_t kCentralHeaderSize = 46;

class CheckingSink final : public vorka::MemberSink {
 public:
  explicit CheckingSink(std::uint64_t size) : size_(size) {}
  void member(const vorka::Member& member) override {
    FUZZ_CHECK(member.index == given);
    // A member of another part of a split set has no data here.
    if (member.dataAt == 0) {
      ++elsewhere;
    } else {
      FUZZ_CHECK(member.dataAt <= size_ && member.packed <= size_ - member.dataAt);
    }
    ++given;
  }
  std::uint64_t given = 0;
  std::uint64_t elsewhere = 0;

 private:
  std::uint64_t size_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vorka::fuzzing::FuzzBytes bytes(std::span<const std::uint8_t>(data, size));
  CheckingSink sink(size);
  const vorka::MemberWalk walk = vorka::walkZipMembers(bytes, 0, sink);
  FUZZ_CHECK(walk.members == sink.given);
  FUZZ_CHECK(walk.members <= size / kCentralHeaderSize);
  FUZZ_CHECK(sink.elsewhere == 0 || walk.part);
  FUZZ_CHECK(bytes.reads <= 6 * (size / kCentralHeaderSize + 1) + 32);
  return 0;
}
