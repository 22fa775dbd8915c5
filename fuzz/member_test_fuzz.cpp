// The whole member test on any bytes, as vorka-scan --test runs it: the
// bytes confirmed as an archive, its members walked, and each member
// tested with its data read through a file of its own. Each test ends with
// an answer and, unless intact, a phrase; reads its packed bytes a stretch
// at a time, never more often than they need; and the archive's answer is
// the worst of its members'. A member declaring more than kMostSize is
// left untested: its decoding costs time in proportion to that size, not
// a fault a fuzz run can find.
#include <cstddef>
#include <cstdint>
#include <span>

#include "formats/confirm_archive.h"
#include "formats/member_test.h"
#include "formats/member_walk.h"
#include "formats/packed_input.h"
#include "fuzz/fuzz_bytes.h"
#include "fuzz/fuzz_check.h"

namespace {

constexpr std::uint64_t kMostSize = 4 * 1024 * 1024;

class TestingSink final : public vorka::MemberSink {
 public:
  TestingSink(vorka::ArchiveKind kind, std::span<const std::uint8_t> file)
      : kind_(kind), data_(file) {}
  void member(const vorka::Member& member) override {
    if (member.size > kMostSize) return;
    const std::uint64_t readsBefore = data_.reads;
    const vorka::MemberTest test = vorka::testMember(kind_, member, data_);
    FUZZ_CHECK((test.answer == vorka::TestAnswer::Intact) == test.what.empty() ||
               test.answer == vorka::TestAnswer::Encrypted);
    // A stretch a read, and one read more that finds the file's end.
    FUZZ_CHECK(data_.reads - readsBefore <= member.packed / vorka::PackedInput::kStretch + 2);
    archive.add(member, test);
    if (test.answer == vorka::TestAnswer::Damaged) FUZZ_CHECK(archive.damaged().has_value());
  }
  vorka::ArchiveTest archive;

 private:
  vorka::ArchiveKind kind_;
  vorka::fuzzing::FuzzBytes data_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> file(data, size);
  vorka::fuzzing::FuzzBytes bytes(file);
  const vorka::Confirmation found = vorka::confirmArchive(bytes);
  if (found.kind == vorka::ArchiveKind::Unknown) return 0;
  TestingSink sink(found.kind, file);
  sink.archive.walked(vorka::walkMembers(found.kind, bytes, found.offset, sink));
  if (sink.archive.damaged()) FUZZ_CHECK(sink.archive.answer() == vorka::TestAnswer::Damaged);
  return 0;
}
