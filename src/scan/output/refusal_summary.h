#pragma once
// How many names of a run each name rule refused, and the line that says
// so at the end of the run.
#include <array>
#include <cstdint>
#include <string>

#include "failures/name_refusal.h"

namespace vorka {

// The names refused by each rule, indexed by the rule (indexOf).
using RefusalCounts = std::array<std::uint64_t, kNameRuleCount>;

// The line for standard error at the end of a run whose names the name
// rules refused, counting only the rules whose names --posix-names
// examines (NameRuleFacts::examinedAsPath):
//   vorka-scan: 4263 names refused by vorka's name rules (2519 a hidden
//   directory, 1726 a character the rules refuse, ...); --posix-names
//   examines them
// (one line), each rule with its count, the most first, rules of the same
// count in the order of the table. Empty when none was refused.
std::string refusalSummary(const RefusalCounts& counts);

}  // namespace vorka
