#pragma once
// The JSON form of a record (--json): one object a line. Pure.
#include <string>
#include <string_view>

#include "scan/record/scan_record.h"

namespace vorka {

// Appends record, for name, to into as one JSON object and a line feed. A
// name that is not valid UTF-8 is written lossily in "name" and exactly,
// in base64, in "name_base64"; "error" is the error number of a failure
// and "reason" its reason in words (recordReason), both null for every
// other record; a record of the confirming examination has "offset" and
// "basis" after "format", both null where nothing was confirmed; the last
// member, "extension", is "agrees" or "differs" as the name's extension
// does with the format (extensionAgreement), null where it names no
// format. A record of a run that lists members ends with "members" (the
// count its walk gave, null where none ran), "damage" (the walk's phrase,
// null for none) and "part" (true for a part of a split set or volume).
// A record of a run that tests members (--test) ends with "test" (its
// answer's word, null where no walk ran), "damage" (unless it is there
// already: the first damaged member's text, else the walk's) and
// "untested" (the first member that could not be tested, null for none).
void appendJsonRecord(std::string& into, const ScanRecord& record, std::string_view name);

}  // namespace vorka
