#include "scan/name_record.h"

#include <cerrno>

#include "examine/command_line.h"
#include "examine/examination.h"
#include "examine/name_check.h"
#include "scan/forwarding_file_system.h"

namespace vorka {
namespace {

// The file system of a walk entry, found as a regular file: each open is an
// entry open, which does not follow a link at the last part, and no read
// waits. It tells whether the entry is no regular file any more: a link
// (the open refused) or a FIFO or device put in its place (a read that
// would have waited).
class WalkEntryFiles final : public ForwardingFileSystem {
 public:
  using ForwardingFileSystem::ForwardingFileSystem;

  OpenAnswer openForReading(const char* path) override {
    const OpenAnswer answer = files_.openEntryForReading(path);
    if (answer.error == ELOOP) replaced_ = true;
    return answer;
  }
  ReadAnswer read(int handle, std::uint8_t* into, std::size_t count) override {
    const ReadAnswer answer = files_.readWithoutWaiting(handle, into, count);
    if (answer.wouldWait) replaced_ = true;
    return answer;
  }
  bool replaced() const { return replaced_; }

 private:
  bool replaced_ = false;
};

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
Outcome outcomeOf(FileSystem& files, std::string_view name, NameSource source, OpenFile& file) {
  return readAsPosixPath(source) ? examinePath(files, name, file) : examineName(files, name, file);
}

}  // namespace

bool namesNothing(std::string_view name, NameSource source) {
  // Blank as typed is blank as commandText: only spaces either way.
  return readAsPosixPath(source) ? name.empty() : isBlank(name);
}

std::optional<ScanRecord> recordOfName(CurrentDirectoryCache& files, OpenFile& file,
                                       std::string_view name, NameSource source) {
  if (namesNothing(name, source)) return usageRecord();
  Outcome outcome;
  if (source == NameSource::Walk || source == NameSource::WalkPosix) {
    WalkEntryFiles entryFiles(files);
    outcome = outcomeOf(entryFiles, name, source, file);
    file.close();
    if (entryFiles.replaced()) return std::nullopt;
  } else {
    outcome = outcomeOf(files, name, source, file);
    file.close();
  }
  if (!readAsPosixPath(source) && notFound(outcome) && isRelativeName(trimmedName(name)) &&
      files.askAgain()) {
    return recordOfName(files, file, name, source);
  }
  return recordOf(outcome);
}

}  // namespace vorka
