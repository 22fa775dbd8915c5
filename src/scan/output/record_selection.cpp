#include "scan/output/record_selection.h"

#include <algorithm>

#include "scan/output/extension_kind.h"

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

bool RecordSelection::keeps(const ScanRecord& record, std::string_view name) const {
  if (!kinds_.empty() &&
      std::none_of(kinds_.begin(), kinds_.end(),
                   [&](std::string_view kind) { return names(kind, record.format); })) {
    return false;
  }
  return !mismatched_ ||
         extensionAgreement(name, record.format) == ExtensionAgreement::Differs;
}

}  // namespace vorka
