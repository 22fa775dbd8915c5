#pragma once
// Which records of a run are kept: by their kind (--only) and by whether
// their name's extension names another archive format (--mismatched).
#include <string>
#include <string_view>
#include <vector>

#include "scan/record/scan_record.h"

namespace vorka {

// Whether word, in small letters, is a test's answer (intact, damaged,
// encrypted, unsupported): --only keeps the records of that answer.
bool isTestWord(std::string_view word);

class RecordSelection {
 public:
  // Keeps the records of kinds (the words --only takes, in any case:
  // zip1 ... usage, zip for both ZIP kinds, error for every error, error-N
  // for one, a test's answer the records of that answer); every kind when
  // kinds is empty. With mismatched, of those
  // only the records whose extension names another archive format than the
  // file holds.
  RecordSelection(const std::vector<std::string_view>& kinds, bool mismatched);

  // Whether any record may be passed over: the run's exit status then says
  // whether a record was kept, as grep's says whether a line was.
  bool selects() const { return !kinds_.empty() || mismatched_; }
  // Whether the record of name is kept.
  bool keeps(const ScanRecord& record, std::string_view name) const;

 private:
  std::vector<std::string> kinds_;  // in small letters, as the records' words are
  bool mismatched_;
};

}  // namespace vorka
