#pragma once
// The text form of a record, the default: STATUS<TAB>FORMAT<TAB>NAME, the
// name escaped and the record ending in a line feed, or (-0) the name's raw
// bytes and a NUL. Pure.
#include <string>
#include <string_view>

#include "scan/record/scan_record.h"

namespace vorka {

// How a record of the text and name forms ends, and what its name is.
enum class RecordEnd {
  Line,  // the name escaped (appendEscapedName), then a line feed
  Null,  // the name's raw bytes, then a NUL
};

// Appends name, ended as end says, to into.
void appendEndedName(std::string& into, std::string_view name, RecordEnd end);

// Appends record, for name, to into in the text form ended by end. A
// record of a run that lists members (ended by a line feed) goes on after
// the name: <TAB>MEMBERS<TAB>PART<TAB>DAMAGE, MEMBERS the count its walk
// gave, PART "part" for a part of a split set or volume, DAMAGE the walk's
// phrase, each "-" for none. A record of a run that tests members goes on
// after those (or after the name): <TAB>TEST<TAB>DAMAGE<TAB>UNTESTED, TEST
// the answer's word, DAMAGE (only where the members' fields do not hold it
// already) the first damaged member's text or the walk's, UNTESTED the
// first member that could not be tested, each "-" for none, each text
// escaped as a name is.
void appendTextRecord(std::string& into, const ScanRecord& record, std::string_view name,
                      RecordEnd end);

}  // namespace vorka
