#include "scan/output/refusal_summary.h"

#include <algorithm>

namespace vorka {

std::string refusalSummary(const RefusalCounts& counts) {
  std::array<NameRule, kNameRuleCount> rules{};
  std::size_t counted = 0;
  std::uint64_t total = 0;
  for (const NameRuleFacts& facts : kNameRuleFacts) {
    if (!facts.examinedAsPath || counts[indexOf(facts.rule)] == 0) continue;
    rules[counted++] = facts.rule;
    total += counts[indexOf(facts.rule)];
  }
  if (total == 0) return {};
  std::stable_sort(rules.begin(), rules.begin() + static_cast<std::ptrdiff_t>(counted),
                   [&](NameRule a, NameRule b) { return counts[indexOf(a)] > counts[indexOf(b)]; });
  std::string line = "vorka-scan: " + std::to_string(total);
  line += total == 1 ? " name" : " names";
  line += " refused by vorka's name rules (";
  for (std::size_t i = 0; i < counted; ++i) {
    if (i > 0) line += ", ";
    line += std::to_string(counts[indexOf(rules[i])]);
    line += ' ';
    line += factsOf(rules[i]).words;
  }
  line += "); --posix-names examines them\n";
  return line;
}

}  // namespace vorka
