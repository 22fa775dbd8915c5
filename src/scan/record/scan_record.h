#pragma once
// One record of vorka-scan: what vorka says of one name, as the engine
// makes it, the names' checks look at it and every form writes it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "examine/examination.h"
#include "failures/name_refusal.h"
#include "failures/raise_site.h"
#include "formats/archive_kind.h"

namespace vorka {

// What a record's FORMAT names; its word is made only as it is written
// (formatWord).
enum class RecordFormat : std::uint8_t {
  Archive,  // a kind of archive, zip2 ... unknown: the record's kind
  Missing,  // missing: the name names no file
  Error,    // error-NN: a failure, NN the record's error
  Usage,    // usage: a blank name
};

struct ScanRecord {
  int status = 0;  // the exit status vorka ends with for the name
  RecordFormat format = RecordFormat::Usage;
  ArchiveKind kind = ArchiveKind::Unknown;  // of RecordFormat::Archive
  std::int32_t error = 0;                   // the error number of status 255; 0 for none
  bool verdict = false;                     // the name got a verdict (statuses 0 to 98)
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
  // Of a run that lists members (--members): the record says how many its
  // walk gave, what damage stopped it (empty for none) and whether the
  // file is a part of a split set or volume; memberLines holds the member
  // records, already in the run's form, written after this one. A record
  // written already, as the walk went (its members too many to hold), is
  // not written again (written). The flags sit together: a window of
  // names holds 16,384 records.
  bool listsMembers = false;
  bool walked = false;  // a walk ran (an archive's verdict)
  bool part = false;
  bool written = false;
  bool tests = false;
  std::optional<TestAnswer> test;
  std::uint64_t members = 0;
  std::string damage;
  std::string memberLines;
  // Of a run that tests members (--test, tests): the archive's answer
  // (none where no walk ran), damage then the first damaged member's
  // (memberFaultText) or else the walk's, and the first member that could
  // not be tested and why (empty for none).
  std::string untested;
};

// The record of an examination's outcome: by the signature tests, or under
// Examination::Confirming by the confirming examination's kind, status,
// offset and basis. With listsMembers, or an outcome whose members were
// walked but not tested, the record lists members; with tests, or an
// outcome tested, it has the test's fields.
ScanRecord recordOf(const Outcome& outcome, Examination examination = Examination::Signature,
                    bool listsMembers = false, bool tests = false);

// The record of a blank name (empty, or spaces only), for which vorka shows
// its usage panel with status 0: no verdict.
ScanRecord usageRecord(Examination examination = Examination::Signature);

// The FORMAT word of record, as every form and count writes it: its
// kind's word (zip2 ... unknown), missing, error-NN or usage;
// appendFormatWord appends it to into.
std::string formatWord(const ScanRecord& record);
void appendFormatWord(std::string& into, const ScanRecord& record);

// The kind of archive record names; none for a record of no kind
// (missing, error-NN, usage).
std::optional<ArchiveKind> archiveKindOf(const ScanRecord& record);

}  // namespace vorka
