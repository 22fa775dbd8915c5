#pragma once
// The fields of a line of a fixture table (TSV): what stands between its
// tabs, an empty last field when the line ends in a tab.
#include <string>
#include <vector>

namespace vorka::testing {

inline std::vector<std::string> fieldsOf(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t from = 0;
  for (std::size_t tab = line.find('\t'); tab != std::string::npos; tab = line.find('\t', from)) {
    fields.push_back(line.substr(from, tab - from));
    from = tab + 1;
  }
  fields.push_back(line.substr(from));
  return fields;
}

}  // namespace vorka::testing
