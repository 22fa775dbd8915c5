#include "scan/scan_run.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "examine/error_number.h"
#include "examine/header_probe.h"
#include "examine/run_time_error.h"
#include "examine/trap_failure.h"
#include "scan/block_writer.h"
#include "scan/current_directory_cache.h"
#include "scan/name_escape.h"
#include "scan/name_record.h"
#include "scan/name_stream.h"
#include "scan/scan_pool.h"
#include "scan/scan_help.h"
#include "scan/scan_record.h"
#include "scan/shared_descriptors.h"
#include "scan/tree_walk.h"
#include "scan/walk_aside.h"

namespace vorka {
namespace {

// Writes "vorka-scan: WHAT[ 'SUBJECT']: REASON" to standard error, the
// subject escaped as a record's name is.
void complain(ScanConsole& console, std::string_view what, std::string_view subject, int error) {
  std::string line = "vorka-scan: ";
  line += what;
  if (!subject.empty()) {
    line += " '";
    appendEscapedName(line, subject);
    line += '\'';
  }
  line += ": ";
  line += std::strerror(error);
  line += '\n';
  console.writeError(line);
}

// Writes "vorka-scan: cannot write standard output: REASON" for a failed
// write of the records, except when the reader has gone (EPIPE): a
// pipeline that stops early, as `| head -1` does, is no trouble to report.
void complainOfOutput(ScanConsole& console, int error) {
  if (error != EPIPE) complain(console, "cannot write standard output", {}, error);
}

// Examines names and writes their records in order: one at a time, or
// with more than one job by a pool of threads fed as the names come. The
// records decided so far are written out before any read that waits (a
// FIFO, a pipe or a terminal among the names, a list whose writer is slow);
// on a terminal each record is written as it is decided.
class Scanner final : private WaitNotice {
 public:
  Scanner(const ScanOptions& options, int jobs, CurrentDirectoryCache& files,
          const MakeFileSystem& makeFiles, BlockWriter& writer, bool recordAtATime)
      : files_(files), makeFiles_(makeFiles), writer_(writer), file_(files),
        form_(options.form()), recursive_(options.recursive), jobs_(jobs),
        recordAtATime_(recordAtATime), posixNames_(options.posixNames),
        takeRecord_([this](const std::optional<ScanRecord>& record, std::string_view name) {
          write(record, name);
          return writer_.error() == 0;
        }) {
    files_.setWaitNotice(this);
  }
  ~Scanner() { files_.setWaitNotice(nullptr); }
  Scanner(const Scanner&) = delete;
  Scanner& operator=(const Scanner&) = delete;

  // Writes the record of name, or with -r the records of the tree under
  // it (with a pool, records may wait for finish()). False when the output
  // has failed and the run must stop.
  bool scan(std::string_view name) {
    const NameSource given = nameSourceOf(false, posixNames_);
    if (!recursive_ || namesNothing(name, given)) return take(name, given);
    const VisitPath visit = [this](const std::string& path, bool found) {
      return take(path, nameSourceOf(found, posixNames_));
    };
    // With workers, the walk runs on a thread of its own beside them, and
    // its listings share their descriptors.
    ScanPool* const workers = pool();
    if (workers == nullptr) return walkTree(files_, std::string(name), visit);
    ListingSharingFiles walkFiles(files_, workers->descriptors());
    return walkTreeAside(walkFiles, workers->descriptors(), std::string(name), visit);
  }

  // Writes the records still in flight. False when the output has failed.
  bool finish() {
    if (pool_) pool_->finish(takeRecord_);
    return writer_.error() == 0;
  }

  // Whether every name scanned so far got a verdict.
  bool allVerdicts() const { return allVerdicts_; }

 private:
  // Before a read of the names waits: the records of the names given so
  // far go out (the read would wait anyway).
  void beforeWaiting() override {
    if (pool_) pool_->finish(takeRecord_);
    writer_.flush();
  }

  bool take(std::string_view name, NameSource source) {
    if (ScanPool* const workers = pool()) return workers->give(name, source, takeRecord_);
    write(recordOfName(files_, file_, name, source), name);
    return writer_.error() == 0;
  }

  // The pool, started at its first use with more than one job; none with
  // one, or when no thread can be had (the names are then examined here,
  // one at a time).
  ScanPool* pool() {
    if (jobs_ > 1 && !pool_) {
      pool_.emplace(jobs_, makeFiles_, [this] { writer_.flush(); });
      if (pool_->started() == 0) {
        pool_.reset();
        jobs_ = 1;
      }
    }
    return pool_ ? &*pool_ : nullptr;
  }

  void write(const std::optional<ScanRecord>& record, std::string_view name) {
    if (!record) return;
    allVerdicts_ = allVerdicts_ && record->verdict;
    text_.clear();
    appendRecord(text_, *record, name, form_);
    writer_.append(text_);
    if (recordAtATime_) writer_.flush();
  }

  CurrentDirectoryCache& files_;
  const MakeFileSystem& makeFiles_;
  BlockWriter& writer_;
  OpenFile file_;
  RecordForm form_;
  bool recursive_;
  int jobs_;
  bool recordAtATime_;
  bool posixNames_;  // --posix-names: each name read as a POSIX path
  bool allVerdicts_ = true;
  std::string text_;  // the record being made, its memory kept from name to name
  TakeRecord takeRecord_;
  std::optional<ScanPool> pool_;
};

// The end of one list of names.
enum class ListEnd { Read, OutputFailed, Unreadable };

// Scans the names of the list named list ("-": standard input).
ListEnd scanList(std::string_view list, char separator, FileSystem& files, Scanner& scanner,
                 ScanConsole& console) {
  int handle = 0;
  const bool standardInput = list == "-";
  if (!standardInput) {
    const OpenAnswer answer = files.openForReading(std::string(list).c_str());
    if (answer.handle < 0) {
      complain(console, "cannot read names from", list, answer.error);
      return ListEnd::Unreadable;
    }
    handle = answer.handle;
  }
  ListEnd end = ListEnd::Read;
  {
    NameStream stream(files, handle, separator);
    std::string name;
    while (end == ListEnd::Read && stream.next(name)) {
      if (!scanner.scan(name)) end = ListEnd::OutputFailed;
    }
    if (end == ListEnd::Read && stream.error() != 0) {
      complain(console, "cannot read names from", standardInput ? "-" : list, stream.error());
      end = ListEnd::Unreadable;
    }
  }
  if (!standardInput) files.close(handle);
  return end;
}

// Writes "vorka-scan: failure: TEXT" to standard error, TEXT the message
// text of the failure's error number, for a failure raised outside the
// examination that is not for want of memory. The line is made in a buffer
// of its own: the trap that calls it takes no memory.
void complainOfFailure(ScanConsole& console, const RunTimeError& failure) {
  constexpr std::string_view kLead = "vorka-scan: failure: ";
  const std::string_view text = errorMessageText(failure.errorNumber);
  char line[96];
  const std::size_t textSize = std::min(text.size(), sizeof line - kLead.size() - 1);
  std::memcpy(line, kLead.data(), kLead.size());
  std::memcpy(line + kLead.size(), text.data(), textSize);
  line[kLead.size() + textSize] = '\n';
  console.writeError(std::string_view(line, kLead.size() + textSize + 1));
}

// Writes text alone (the help or the version) and returns the exit status.
int writeText(std::string_view text, ScanConsole& console) {
  BlockWriter writer(console);
  writer.append(text);
  if (const int error = writer.flush(); error != 0) {
    complainOfOutput(console, error);
    return kScanTrouble;
  }
  return kScanAllVerdicts;
}

}  // namespace

int runScan(const ScanOptions& options, FileSystem& files, const MakeFileSystem& makeFiles,
            int automaticJobs, ScanConsole& console) {
  switch (options.action) {
    case ScanAction::Help:
      return writeText(kScanHelp, console);
    case ScanAction::Version:
      return writeText(kScanVersion, console);
    case ScanAction::UsageError:
      console.writeError("vorka-scan: " + options.problem + "\n");
      console.writeError(kScanTryHelp);
      return kScanTrouble;
    case ScanAction::Scan:
      break;
  }
  std::vector<std::string_view> lists = options.lists;
  if (options.names.empty() && lists.empty()) {
    if (console.standardInputIsTerminal()) {
      console.writeError(kScanUsageLine);
      return kScanTrouble;
    }
    lists.push_back("-");
  }
  if (!console.standardOutputIsOpen()) {
    complain(console, "cannot write standard output", {}, EBADF);
    return kScanTrouble;
  }

  // The examination asks for the current directory for every relative
  // name; vorka-scan never changes it, so it is asked once.
  CurrentDirectoryCache cachedFiles(files);
  BlockWriter writer(console);
  const int jobs = options.jobs > 0 ? options.jobs : std::max(automaticJobs, 1);
  Scanner scanner(options, jobs, cachedFiles, makeFiles, writer, console.standardOutputIsTerminal());
  bool going = true;
  for (const std::string_view name : options.names) {
    going = scanner.scan(name);
    if (!going) break;
  }
  const char separator = options.nullSeparated ? '\0' : '\n';
  for (const std::string_view list : lists) {
    if (!going) break;
    const ListEnd end = scanList(list, separator, cachedFiles, scanner, console);
    if (end == ListEnd::Unreadable) {
      scanner.finish();
      writer.flush();
      return kScanTrouble;
    }
    going = end == ListEnd::Read;
  }
  if (going) scanner.finish();
  if (const int error = writer.flush(); error != 0) {
    complainOfOutput(console, error);
    return kScanTrouble;
  }
  return scanner.allVerdicts() ? kScanAllVerdicts : kScanSomeWithout;
}

int runScanGuarded(int argumentCount, const char* const* arguments, FileSystem& files,
                   const MakeFileSystem& makeFiles, int automaticJobs, ScanConsole& console) {
  int status = kScanTrouble;
  const std::optional<RunTimeError> failure = trapFailure([&] {
    status = runScan(parseScanOptions(argumentCount, arguments), files, makeFiles, automaticJobs,
                     console);
  });
  if (!failure) return status;
  if (failure->errorNumber == ErrorNumber::OutOfMemory) {
    console.writeError(kScanOutOfMemory);
  } else {
    complainOfFailure(console, *failure);
  }
  return kScanTrouble;
}

}  // namespace vorka
