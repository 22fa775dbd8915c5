// The ARJ member walk on any bytes, from their start: it ends, gives as
// many members as it counts, in order, each within the file unless its
// damage says otherwise, costs a few reads a member, and never keeps a
// view past its read (each read lands in one buffer that the next
// overwrites).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "formats/arj.h"
#include "formats/arj_members.h"
#include "formats/file_bytes.h"
#include "fuzz/fuzz_bytes.h"
#include "fuzz/fuzz_check.h"

namespace {

class CheckingSink final : public vorka::MemberSink {
 public:
  explicit CheckingSink(std::span<const std::uint8_t> file) : file_(file) {}
  void member(const vorka::Member& member) override {
    FUZZ_CHECK(member.index == given);
    FUZZ_CHECK(member.name.size() < vorka::kMostArjBasicHeader);
    FUZZ_CHECK(member.dataAt <= file_.size() && member.packed <= file_.size() - member.dataAt);
    FUZZ_CHECK(member.dataAt > lastDataAt || given == 0);
    FUZZ_CHECK(member.method.empty() == (member.methodNumber > 4));
    // The name is the header's: the bytes just before its data hold it
    // somewhere, so a name read from a stale buffer (0xA5 filled) shows
    // as bytes the file does not hold there.
    const auto before = file_.first(static_cast<std::size_t>(member.dataAt));
    FUZZ_CHECK(std::search(before.begin(), before.end(), member.name.begin(), member.name.end()) !=
               before.end());
    lastDataAt = member.dataAt;
    ++given;
  }
  std::uint64_t given = 0;

 private:
  std::span<const std::uint8_t> file_;
  std::uint64_t lastDataAt = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> file(data, size);
  vorka::fuzzing::FuzzBytes bytes(file);
  CheckingSink sink(file);
  const vorka::MemberWalk walk = vorka::walkArjMembers(bytes, 0, sink);
  FUZZ_CHECK(walk.members == sink.given);
  // Each member takes at least 40 bytes of the file. Each header costs
  // two reads and one for each of its extended headers' sizes (at most
  // five); the header that ends the walk two (its start, then the whole
  // of it), and a break two more (its fault).
  FUZZ_CHECK(walk.members <= size / 40);
  FUZZ_CHECK(bytes.reads <= 7 * (walk.members + 1) + 2 + 2);
  return 0;
}
