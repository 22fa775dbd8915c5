#include "scan/output/csv_text.h"

#include "scan/output/name_escape.h"

namespace vorka {

void appendCsvField(std::string& into, std::string_view field) {
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
    into += field;
    return;
  }
  into += '"';
  for (const char c : field) {
    if (c == '"') into += '"';
    into += c;
  }
  into += '"';
}

void appendCsvName(std::string& into, std::string_view name) {
  // The characters that make a cell a formula in a spreadsheet, and the
  // single quote that marks the one put in front of them.
  constexpr std::string_view kFormulaStarts = "=+-@\t\r'";
  std::string cell;
  appendEscapedName(cell, name);
  if (!cell.empty() && kFormulaStarts.find(cell.front()) != std::string_view::npos) {
    cell.insert(cell.begin(), '\'');
  }
  appendCsvField(into, cell);
}

}  // namespace vorka
