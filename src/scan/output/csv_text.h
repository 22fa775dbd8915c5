#pragma once
// CSV text for the records of --csv: fields as RFC 4180 has them, and the
// name in a form a spreadsheet neither runs nor shows other than as text.
// Pure.
#include <string>
#include <string_view>

namespace vorka {

// Appends field to into as one CSV field: as it is, or, when it holds a
// comma, a double quote, a carriage return or a line feed, between double
// quotes with each double quote in it doubled.
void appendCsvField(std::string& into, std::string_view field);

// Appends name to into as the name field: escaped as the default record
// form writes it (appendEscapedName), so no control byte or byte that is
// not UTF-8 is written and the escapes decode back to its exact bytes; an
// escaped name that begins with =, +, -, @, a tab, a carriage return or a
// single quote gets one single quote in front, so that no spreadsheet
// takes the cell for a formula, and a reader gets the name back by taking
// away the first character of a field that begins with a single quote.
void appendCsvName(std::string& into, std::string_view name);

}  // namespace vorka
