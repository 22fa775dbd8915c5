// The member lines of a name under --test: a member given with its test
// is written with its answer; a run that tests without --members makes
// no line and holds every name; a worker whose lines overflow gives the
// name back and tests no further member (the giver tests them all in the
// name's turn).
#include "scan/engine/member_lines.h"

#include <gtest/gtest.h>

#include <string>

namespace vorka {
namespace {

Member memberNamed(const std::string& name) {
  Member member;
  member.name = {reinterpret_cast<const std::uint8_t*>(name.data()), name.size()};
  member.method = "stored";
  return member;
}

TEST(MemberLines, UnderTestEachLineHasItsAnswer) {
  MembersPlan plan(RecordForm::Lines, true, true);
  MemberLines lines(plan, nullptr);
  lines.begin("a.zip");
  EXPECT_TRUE(lines.testsMembers());
  const std::string name = "x.txt";
  lines.tested(memberNamed(name), {TestAnswer::Damaged, "CRC 00000001, expected 00000002"});
  EXPECT_EQ(lines.takeLines(), "member\t0\t0\t0\tstored\t00000000\t-\t-\tdamaged\ta.zip\tx.txt\n");
}

TEST(MemberLines, ATestWithoutMembersMakesNoLineAndHoldsAll) {
  MembersPlan plan(RecordForm::Lines, false, true);
  MemberLines lines(plan, nullptr);
  lines.begin("a.zip");
  const std::string name(1000, 'n');
  for (int copy = 0; copy < 200; ++copy)
    lines.tested(memberNamed(name), {});
  EXPECT_TRUE(lines.heldAll());
  EXPECT_TRUE(lines.testsMembers());
  EXPECT_FALSE(lines.givenBack());
  EXPECT_EQ(lines.takeLines(), "");
}

TEST(MemberLines, AWorkerThatGivesTheNameBackTestsNoFurther) {
  MembersPlan plan(RecordForm::Lines, true, true);
  MemberLines lines(plan, nullptr);
  lines.begin("a.zip");
  const std::string name(1000, 'n');
  int given = 0;
  while (lines.testsMembers() && given < 1000) {
    lines.tested(memberNamed(name), {});
    ++given;
  }
  EXPECT_LT(given, 100) << "over 64 KiB of lines";
  EXPECT_TRUE(lines.givenBack());
  // The next name starts afresh.
  lines.begin("b.zip");
  EXPECT_TRUE(lines.testsMembers());
}

}  // namespace
}  // namespace vorka
