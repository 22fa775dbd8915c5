#pragma once
// One record of vorka-scan: what vorka says of one name, and the forms it
// is written in.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "examine/examination.h"
#include "failures/name_refusal.h"
#include "formats/archive_kind.h"
#include "failures/raise_site.h"

namespace vorka {

enum class RecordForm {
  Lines,      // STATUS<TAB>FORMAT<TAB>NAME<LF>, the name escaped
  Null,       // STATUS<TAB>FORMAT<TAB>NAME<NUL>, the name's raw bytes
  Json,       // one JSON object a line
  Csv,        // one CSV row a record, after a header line (recordsHeader)
  NameLines,  // -l: NAME<LF> alone, the name escaped as in Lines
  NameNull,   // -l -0: NAME<NUL> alone, the name's raw bytes
};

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

// The FORMAT word of record: its kind's word (zip2 ... unknown), missing,
// error-NN or usage; appendFormatWord appends it to into.
std::string formatWord(const ScanRecord& record);
void appendFormatWord(std::string& into, const ScanRecord& record);

// The kind of archive record names; none for a record of no kind
// (missing, error-NN, usage).
std::optional<ArchiveKind> archiveKindOf(const ScanRecord& record);

// The reason in words of a failed record, as every form that gives one
// says it; empty for every other record. A name the rules refused: the
// rule's words, then the refused byte and part, the part quoted as a JSON
// string ("a part with two dots: \"backup.2024.zip\"", "a character the
// rules refuse (','): \"a,b.zip\"", "a control character (0x1B): ..."),
// for a path over the limit its length. A failure the system's refusal
// caused: its words and errno name ("Permission denied (EACCES)"), after
// "no current directory: " when the current directory was refused, and
// for a walkable directory "; use -r to walk it" after them. Every other
// failure: the words of its error number (errorReason).
std::string recordReason(const ScanRecord& record);

// Appends record, for name, to into in form; the two name forms write the
// name alone, whatever the record says. In the JSON form a name that
// is not valid UTF-8 is written lossily in "name" and exactly, in base64,
// in "name_base64"; "error" is the error number of a failure and "reason"
// its reason in words (recordReason), both null for every other record; a
// record of the confirming examination has "offset" and "basis" after
// "format", both null where nothing was confirmed; the last member,
// "extension", is "agrees" or "differs" as the name's extension does with
// the format (extensionAgreement), null where it names no format. The CSV
// form has the same fields in the same order, as RFC 4180 has them, each
// null an empty field, the name escaped and guarded as appendCsvName
// writes it, and ends in CR LF.
void appendRecord(std::string& into, const ScanRecord& record, std::string_view name,
                  RecordForm form);

// What comes before the records of a run in form: the CSV header line of
// the columns the records of examination have; nothing for the other forms.
std::string_view recordsHeader(RecordForm form, Examination examination);

}  // namespace vorka
