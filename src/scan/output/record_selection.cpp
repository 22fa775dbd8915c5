#include "scan/output/record_selection.h"

#include <algorithm>

#include "scan/output/extension_kind.h"
#include "text/ascii_case.h"

namespace vorka {
namespace {

// Whether kind, a word --only takes, names format, a record's kind word.
bool names(std::string_view kind, std::string_view format) {
  if (kind == format) return true;
  if (kind == "zip") return format == "zip1" || format == "zip2";
  if (kind == "error") return format.starts_with("error-");
  return false;
}

}  // namespace

RecordSelection::RecordSelection(const std::vector<std::string_view>& kinds, bool mismatched)
    : mismatched_(mismatched) {
  for (const std::string_view kind : kinds) kinds_.push_back(asciiLowered(kind));
}

bool RecordSelection::keeps(const ScanRecord& record, std::string_view name) const {
  if (!kinds_.empty() &&
      std::none_of(kinds_.begin(), kinds_.end(),
                   [&](const std::string& kind) { return names(kind, formatWord(record)); })) {
    return false;
  }
  return !mismatched_ ||
         extensionAgreement(name, formatWord(record)) == ExtensionAgreement::Differs;
}

}  // namespace vorka
