// The line that ends a run whose names the rules refused: the number of
// names, its plural by that number whatever the number of rules, each rule
// with its count, the most first, and nothing of a rule --posix-names does
// not examine.
#include "scan/output/refusal_summary.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace vorka {
namespace {

struct SummaryCase {
  const char* what;
  std::vector<std::pair<NameRule, std::uint64_t>> counts;
  const char* line;
};

TEST(RefusalSummary, LineByTheNamesRefused) {
  const SummaryCase cases[] = {
      {"none refused", {}, ""},
      {"one name, one rule",
       {{NameRule::TwoDots, 1}},
       "vorka-scan: 1 name refused by vorka's name rules (1 a part with two dots); "
       "--posix-names examines them\n"},
      {"several names, one rule",
       {{NameRule::HiddenFile, 3}},
       "vorka-scan: 3 names refused by vorka's name rules (3 a hidden file); "
       "--posix-names examines them\n"},
      {"the most first, a tie in the order of the table",
       {{NameRule::Wildcard, 1}, {NameRule::ControlCharacter, 1}, {NameRule::HiddenDirectory, 2}},
       "vorka-scan: 4 names refused by vorka's name rules (2 a hidden directory, 1 a control "
       "character, 1 a wildcard in the last part); --posix-names examines them\n"},
      {"a rule --posix-names does not examine is not counted",
       {{NameRule::NulByte, 5}, {NameRule::TwoDots, 1}},
       "vorka-scan: 1 name refused by vorka's name rules (1 a part with two dots); "
       "--posix-names examines them\n"},
      {"only such a rule: no line", {{NameRule::NulByte, 5}}, ""},
  };
  for (const SummaryCase& row : cases) {
    SCOPED_TRACE(row.what);
    RefusalCounts counts{};
    for (const auto& [rule, count] : row.counts)
      counts[indexOf(rule)] = count;
    EXPECT_EQ(refusalSummary(counts), row.line);
  }
}

}  // namespace
}  // namespace vorka
