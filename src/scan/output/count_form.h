#pragma once
// The count form (--count): what a run writes at the end in place of, or
// after, its records: the counts of each kind, as lines or (--json) as one
// JSON object. Pure.
#include <string>

#include "scan/output/record_tally.h"

namespace vorka {

// Appends the counts of tally to into: as one JSON object on a line when
// json is set (RecordTally::appendJson), else as lines
// (RecordTally::appendLines).
void appendCounts(std::string& into, const RecordTally& tally, bool json);

}  // namespace vorka
