// The LZH member walk on any bytes, from their start: it ends, asks for
// no more than kMostBytesAtOnce a read and a few reads a member, gives
// its members in order, each name within what a header can hold and each
// member's data within the file, counts what it gave, and names its
// damage, when it has one, at the member after the last it gave.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "formats/file_bytes.h"
#include "formats/lzh_members.h"
#include "fuzz/fuzz_bytes.h"
#include "fuzz/fuzz_check.h"

namespace {

class CheckingSink final : public vorka::MemberSink {
 public:
  explicit CheckingSink(std::uint64_t fileSize) : fileSize_(fileSize) {}
  void member(const vorka::Member& member) override {
    FUZZ_CHECK(member.index == given);
    FUZZ_CHECK(member.dataAt <= fileSize_ && member.packed <= fileSize_ - member.dataAt);
    // A directory header and a name, each within a header of at most
    // 64 KiB, and the '/' between them.
    FUZZ_CHECK(member.name.size() <= 2 * 65536 + 1);
    FUZZ_CHECK(member.crcDigits == 4);
    FUZZ_CHECK(!member.method.empty());
    ++given;
  }
  std::uint64_t given = 0;

 private:
  std::uint64_t fileSize_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vorka::fuzzing::FuzzBytes bytes(std::span<const std::uint8_t>(data, size));
  CheckingSink sink(size);
  const vorka::MemberWalk walk = vorka::walkLzhMembers(bytes, 0, sink);
  FUZZ_CHECK(walk.members == sink.given);
  FUZZ_CHECK(bytes.reads <= 5 * (walk.members + 1));
  FUZZ_CHECK(!walk.part);
  if (!walk.damage.empty()) {
    const std::string where = "member " + std::to_string(walk.members) + ": ";
    FUZZ_CHECK(walk.damage.compare(0, where.size(), where) == 0);
  }
  return 0;
}
