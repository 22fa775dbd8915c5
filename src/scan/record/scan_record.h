#pragma once
// One record of vorka-scan: what vorka says of one name, as the engine
// makes it, the names' checks look at it and every form writes it.
#include <cstdint>
#include <string>
#include <string_view>

#include "examine/examination.h"
#include "examine/name_refusal.h"
#include "examine/raise_site.h"

namespace vorka {

struct ScanRecord {
  int status = 0;          // the exit status vorka ends with for the name
  std::string format;      // zip2 ... unknown, missing, error-NN, usage
  std::int32_t error = 0;  // the error number of status 255; 0 for none
  bool verdict = false;    // the name got a verdict (statuses 0 to 98)
  // Of the confirming examination (--deep): the JSON form then says where
  // the archive starts and what confirmed it, basis empty for none.
  bool confirming = false;
  std::uint64_t offset = 0;
  std::string_view basis;
  // Of a failure, its cause, for its reason: the errno of the system's
  // refusal it came from (0 for none) and where that was raised; or the
  // name rule that refused the name, with the refused byte, the refused
  // part (copied from the name: empty, nothing allocated, for every record
  // that is no refusal) and the length of a path over the limit.
  int systemError = 0;
  RaiseSite site = RaiseSite::NameCheck;
  NameRule refusedBy = NameRule::None;
  unsigned char refusedCharacter = 0;
  std::size_t pathLength = 0;
  std::string refusedPart;
  // A directory examined as a file in a run that walks none: its reason
  // says that -r walks it.
  bool walkable = false;
};

// The record of an examination's outcome: by the signature tests, or under
// Examination::Confirming by the confirming examination's kind, status,
// offset and basis.
ScanRecord recordOf(const Outcome& outcome, Examination examination = Examination::Signature);

// The record of a blank name (empty, or spaces only), for which vorka shows
// its usage panel with status 0: no verdict.
ScanRecord usageRecord(Examination examination = Examination::Signature);

// The kind word of record, as every form and count writes it: the one
// place a form takes it from.
inline std::string_view formatWord(const ScanRecord& record) { return record.format; }

}  // namespace vorka
