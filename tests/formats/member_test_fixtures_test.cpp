// The test of every member, on archives made by the real archivers
// (fixtures/test/README.md says how each was made and which tester read
// it): each archive's answer, and the member that makes it, are those
// fixtures/test/expected.tsv records, which agree with the archivers' own
// testers.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/archive_test_row.h"
#include "tab_fields.h"

namespace vorka {
namespace {

const std::filesystem::path kFixtures = VORKA_FIXTURES_ROOT;

using testing::fieldsOf;

TEST(MemberTestFixtures, EachArchiveTestsAsItsArchiverTestsIt) {
  std::ifstream table(kFixtures / "test" / "expected.tsv");
  ASSERT_TRUE(table.is_open());
  std::string line;
  std::getline(table, line);
  ASSERT_EQ(line, "file\ttest\tfault");
  while (std::getline(table, line)) {
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string> row = fieldsOf(line);
    ASSERT_EQ(row.size(), 3U) << "not a row of 3 fields: " << line;
    SCOPED_TRACE(row[0]);
    std::ifstream in(kFixtures / row[0], std::ios::binary);
    ASSERT_TRUE(in.is_open()) << "no fixture " << row[0];
    const std::vector<std::uint8_t> contents((std::istreambuf_iterator<char>(in)),
                                             std::istreambuf_iterator<char>());
    EXPECT_EQ(testing::archiveTestRow(contents), row[1] + "\t" + row[2]);
  }
}

}  // namespace
}  // namespace vorka
