#include "formats/member_test.h"

// The archive's answer folded from its members' tests, apart from the
// decoders (member_test.cpp), so that what only folds answers links none.
namespace vorka {

void ArchiveTest::worsen(TestAnswer answer) {
  if (answer_ == TestAnswer::Intact || static_cast<int>(answer) < static_cast<int>(answer_)) {
    if (answer != TestAnswer::Intact) answer_ = answer;
  }
}

void ArchiveTest::add(const Member& member, const MemberTest& test) {
  worsen(test.answer);
  if (test.answer == TestAnswer::Intact) return;
  std::optional<MemberFault>& kept = test.answer == TestAnswer::Damaged ? damaged_ : untested_;
  if (kept) return;
  kept =
      MemberFault{member.index, std::string(member.name.begin(), member.name.end()), member.coding,
                  test.answer == TestAnswer::Encrypted ? std::string("encrypted") : test.what};
}

void ArchiveTest::walked(const MemberWalk& walk) {
  walkDamage_ = walk.damage;
  if (!walk.damage.empty()) worsen(TestAnswer::Damaged);
}

void ArchiveTest::cutShort(std::string what) {
  cutWhere_ = std::move(what);
  worsen(TestAnswer::Unsupported);
}

}  // namespace vorka
