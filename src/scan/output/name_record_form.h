#pragma once
// The names form of a record (-l): the name alone, whatever the record
// says. Pure.
#include <string>
#include <string_view>

#include "scan/output/text_record.h"

namespace vorka {

// Appends name to into as a record of the names form, ended as end says:
// escaped as in the text form and a line feed, or its raw bytes and a NUL.
void appendNameRecord(std::string& into, std::string_view name, RecordEnd end);

}  // namespace vorka
