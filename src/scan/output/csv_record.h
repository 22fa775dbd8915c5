#pragma once
// The CSV form of a record (--csv): one row a record after a header line.
// Pure.
#include <string>
#include <string_view>

#include "examine/examination.h"
#include "scan/record/scan_record.h"

namespace vorka {

// Appends record, for name, to into as one CSV row: the fields of the JSON
// form in the same order, as RFC 4180 has them, each null an empty field,
// the name escaped and guarded as appendCsvName writes it, ending in
// CR LF. A record of a run that lists members begins with "archive" and
// goes on with its count, part and damage, the member's fields empty
// (member_record.h has the header of those rows). A record of a run that
// tests members goes on with its test, its damage (unless the members'
// fields hold it already) and its first member untested.
void appendCsvRecord(std::string& into, const ScanRecord& record, std::string_view name);

// The header line of the columns the records of examination have, with
// the test's columns when tests.
std::string_view csvRecordsHeader(Examination examination, bool tests = false);

}  // namespace vorka
