#include "scan/output/record_selection.h"

#include <algorithm>

#include "scan/output/extension_kind.h"
#include "text/ascii_case.h"

namespace vorka {
namespace {

// Whether word, a word --only takes in small letters, names record's kind:
// a kind of archive by its word or its family's (wordNamesKind), error
// every error and error-N one.
bool names(std::string_view word, const ScanRecord& record) {
  if (isTestWord(word)) return record.test && testWord(*record.test) == word;
  switch (record.format) {
    case RecordFormat::Archive:
      return wordNamesKind(word, record.kind);
    case RecordFormat::Missing:
      return word == "missing";
    case RecordFormat::Error:
      return word == "error" || word == formatWord(record);
    case RecordFormat::Usage:
      break;
  }
  return word == "usage";
}

}  // namespace

bool isTestWord(std::string_view word) {
  for (const TestAnswer answer :
       {TestAnswer::Intact, TestAnswer::Damaged, TestAnswer::Encrypted, TestAnswer::Unsupported}) {
    if (word == testWord(answer)) return true;
  }
  return false;
}

RecordSelection::RecordSelection(const std::vector<std::string_view>& kinds, bool mismatched)
    : mismatched_(mismatched) {
  for (const std::string_view kind : kinds)
    kinds_.push_back(asciiLowered(kind));
}

bool RecordSelection::keeps(const ScanRecord& record, std::string_view name) const {
  if (!kinds_.empty() && std::none_of(kinds_.begin(), kinds_.end(), [&](const std::string& kind) {
        return names(kind, record);
      })) {
    return false;
  }
  return !mismatched_ ||
         extensionAgreement(name, archiveKindOf(record)) == ExtensionAgreement::Differs;
}

}  // namespace vorka
