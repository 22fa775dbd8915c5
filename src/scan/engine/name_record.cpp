#include "scan/engine/name_record.h"

#include <cerrno>

#include "examine/examination.h"
#include "rules/command_line.h"
#include "rules/name_check.h"

namespace vorka {
namespace {

// Whether outcome says that a name was not found where it was looked for.
bool notFound(const Outcome& outcome) {
  return outcome.kind == OutcomeKind::MissingFile ||
         (outcome.kind == OutcomeKind::Failure && outcome.failure.site == RaiseSite::Open &&
          outcome.failure.errorNumber == ErrorNumber::PathNotFound);
}

bool readAsPosixPath(NameSource source) {
  return source == NameSource::GivenPosix || source == NameSource::WalkPosix;
}

// The outcome of name by the rules of source, through files.
Outcome outcomeOf(FileSystem& files, std::string_view name, NameSource source, OpenFile& file,
                  Examination examination, MemberLines* lines) {
  return readAsPosixPath(source) ? examinePath(files, name, file, examination, lines)
                                 : examineName(files, name, file, examination, lines);
}

}  // namespace

bool namesNothing(std::string_view name, NameSource source) {
  // Blank as typed is blank as commandText: only spaces either way.
  return readAsPosixPath(source) ? name.empty() : isBlank(name);
}

std::optional<ScanRecord> recordOfName(ScanFiles& files, OpenFile& file, std::string_view name,
                                       NameSource source, ParkedStream* resume,
                                       const WalkRoot* root, Examination examination,
                                       MemberLines* lines) {
  if (namesNothing(name, source)) {
    ScanRecord usage = usageRecord(examination);
    usage.listsMembers = lines != nullptr && lines->listsMembers();
    usage.tests = lines != nullptr && lines->testsMembers();
    return usage;
  }
  if (lines != nullptr) lines->begin(name);
  const bool walkEntry = source == NameSource::Walk || source == NameSource::WalkPosix;
  Outcome outcome;
  {
    // The file is closed, and the examination of the name ended, whatever
    // way this block is left.
    struct EndOfName {
      ScanFiles& files;
      OpenFile& file;
      ~EndOfName() {
        file.close();
        files.endName();
      }
    } end{files, file};
    files.beginName(walkEntry, resume, root);
    outcome = outcomeOf(files, name, source, file, examination, lines);
  }
  if (walkEntry && files.replaced()) return std::nullopt;
  if (files.parked() || files.deferred()) return std::nullopt;
  if (!readAsPosixPath(source) && notFound(outcome) && isRelativeName(trimmedName(name)) &&
      files.askAgain()) {
    return recordOfName(files, file, name, source, nullptr, root, examination, lines);
  }
  ScanRecord record = recordOf(outcome, examination, lines != nullptr && lines->listsMembers(),
                               lines != nullptr && lines->testsMembers());
  if (lines != nullptr) {
    record.written = lines->written();
    record.memberLines = lines->takeLines();
  }
  return record;
}

}  // namespace vorka
