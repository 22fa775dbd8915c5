// The ARC member walk on any bytes, from their start: it ends, asks for
// no more than kMostBytesAtOnce a read and at most one read a header it
// looks at, gives as many members as it counts, each a whole header's
// worth after the last with its data within the file (whatever the
// damage), its name the bytes its header holds there while the sink
// looks, and a damage that is empty or one of the walk's phrases at the
// index of the member after the last given.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "formats/arc_members.h"
#include "formats/file_bytes.h"
#include "fuzz/fuzz_bytes.h"
#include "fuzz/fuzz_check.h"

namespace {

class CheckingSink final : public vorka::MemberSink {
 public:
  explicit CheckingSink(std::span<const std::uint8_t> file) : file_(file) {}
  void member(const vorka::Member& member) override {
    FUZZ_CHECK(member.index == given);
    ++given;
    const std::uint64_t headerSize = member.methodNumber == 1 ? 25 : 29;
    FUZZ_CHECK(member.dataAt >= nextAt + headerSize);
    FUZZ_CHECK(member.dataAt + member.packed <= file_.size());
    FUZZ_CHECK(!member.method.empty());
    FUZZ_CHECK(member.crcDigits == 4);
    FUZZ_CHECK(member.coding == vorka::NameCoding::CodePage437);
    FUZZ_CHECK(!member.name.empty() && member.name.size() <= 12);
    const auto stored =
        file_.subspan(static_cast<std::size_t>(member.dataAt - headerSize + 2), member.name.size());
    FUZZ_CHECK(std::equal(stored.begin(), stored.end(), member.name.begin()));
    nextAt = member.dataAt + member.packed;
  }
  std::uint64_t given = 0;
  std::uint64_t nextAt = 0;

 private:
  std::span<const std::uint8_t> file_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> file(data, size);
  vorka::fuzzing::FuzzBytes bytes(file);
  CheckingSink sink(file);
  const vorka::MemberWalk walk = vorka::walkArcMembers(bytes, 0, sink);
  FUZZ_CHECK(walk.members == sink.given);
  FUZZ_CHECK(bytes.reads <= walk.members + 1);
  FUZZ_CHECK(!walk.part);
  if (!walk.damage.empty()) {
    const std::string at = "member " + std::to_string(walk.members) + ": ";
    FUZZ_CHECK(walk.damage.starts_with(at));
    const std::string phrase = walk.damage.substr(at.size());
    FUZZ_CHECK(phrase == "no end marker" || phrase == "header past the end of the file" ||
               phrase == "not a member header" || phrase == "data past the end of the file");
  }
  return 0;
}
