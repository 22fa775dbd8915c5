#include "scan/scan_run.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "examine/header_probe.h"
#include "failures/error_number.h"
#include "failures/kernel_errors.h"
#include "failures/run_time_error.h"
#include "failures/trap_failure.h"
#include "scan/engine/descriptor_gate.h"
#include "scan/engine/member_lines.h"
#include "scan/engine/name_examiner.h"
#include "scan/engine/name_record.h"
#include "scan/engine/scan_files.h"
#include "scan/names/name_stream.h"
#include "scan/names/option_file.h"
#include "scan/names/tree_walk.h"
#include "scan/names/walk_aside.h"
#include "scan/names/walk_rules.h"
#include "scan/output/block_writer.h"
#include "scan/output/count_form.h"
#include "scan/output/member_record.h"
#include "scan/output/name_escape.h"
#include "scan/output/progress_line.h"
#include "scan/output/record_sink.h"
#include "scan/output/record_tally.h"
#include "scan/output/refusal_summary.h"
#include "scan/output/scan_help.h"

namespace vorka {
namespace {

// Writes "vorka-scan: WHAT[ 'SUBJECT']: REASON" to standard error, the
// subject escaped as a record's name is, REASON the system's words for
// error and its name ("Permission denied (EACCES)").
void complain(ScanConsole& console, std::string_view what, std::string_view subject, int error) {
  std::string line = "vorka-scan: ";
  line += what;
  if (!subject.empty()) {
    line += " '";
    appendEscapedName(line, subject);
    line += '\'';
  }
  line += ": ";
  appendSystemErrorWords(line, error);
  line += '\n';
  console.writeError(line);
}

// Writes "vorka-scan: cannot write standard output: REASON" for a failed
// write of the records, except when the reader has gone (EPIPE): a
// pipeline that stops early, as `| head -1` does, is no trouble to report.
void complainOfOutput(ScanConsole& console, int error) {
  if (error != EPIPE) complain(console, "cannot write standard output", {}, error);
}

// Writes to standard error, after the records, how many names were
// directories examined as files in a run without -r, when any were, and
// the count of the names that vorka's name rules refused, when any were
// (never with posixNames, under which no name is read by those rules).
void reportAfterRecords(ScanConsole& console, const RecordSink& sink, bool posixNames) {
  if (const std::uint64_t directories = sink.directories(); directories != 0) {
    console.writeError("vorka-scan: " + std::to_string(directories) +
                       (directories == 1 ? " name is a directory (error-75); use -r to walk it\n"
                                         : " names are directories (error-75); use -r to walk "
                                           "them\n"));
  }
  if (posixNames) return;
  const std::string line = refusalSummary(sink.refusals());
  if (!line.empty()) console.writeError(line);
}

// Examines name, or with -r (recursive) the tree under it by rules, through
// examiner; with a pool, the walk runs on a thread of its own beside the
// workers, listing through system. False when the output has failed and
// the run must stop.
bool scanName(std::string_view name, bool recursive, const WalkRules& rules, bool posixNames,
              NameExaminer& examiner, FileSystem& system, ScanFiles& files, DescriptorGate& gate) {
  const NameSource given = nameSourceOf(false, posixNames);
  if (!recursive || !rules.walks() || namesNothing(name, given)) {
    return examiner.examine(name, given);
  }
  // The tree is walked beneath its directory, opened once: what the walk
  // lists and opens is beneath it, whatever is renamed or replaced by a
  // link meanwhile. A name that is no directory to walk (a file, a link)
  // is examined as a name.
  const std::string path(name);
  const WalkRoot* const opened = files.openWalkRoot(path);
  if (opened == nullptr) return examiner.examine(name, given);
  const WalkRoot& root = *opened;
  const VisitPath visit = [&](const std::string& entry, bool found) {
    return found ? examiner.examine(entry, nameSourceOf(true, posixNames), &root)
                 : examiner.examine(entry, given);
  };
  const bool going = examiner.pooled()
                         ? walkTreeAside(system, files, gate, root, path, rules, visit)
                         : walkTree(files, root, path, rules, visit);
  // The directory stays open until every name found in it is examined;
  // when the output has failed, workers may still be at them, and it is
  // closed once they have stopped, with the run's files.
  if (!going || !examiner.finish()) return false;
  files.closeWalkRoot();
  return true;
}

// Whether the list open as handle is the regular file that standard
// output writes to: its names would then grow with its own records, without
// end. Asked only when standard output is a regular file.
bool listIsTheOutput(ScanFiles& files, int handle, ScanConsole& console) {
  const std::optional<FileIdentity> output = console.standardOutputFile();
  if (!output) return false;
  const FileFacts facts = files.fileFacts(handle);
  return facts.error == 0 && facts.kind == FileKind::Regular &&
         FileIdentity{facts.device, facts.inode} == *output;
}

// The end of one list of names.
enum class ListEnd { Read, OutputFailed, Unreadable };

// Scans the names of the list named list ("-": standard input), each as
// scan does. As with one thread, the names before it are examined before
// the list is opened, and every name of the list while it is open
// (examiner finishes them before it is closed), so that under a descriptor
// limit each name gets the answer one thread gives. With share, a list
// that is a regular file tells it its size, and how much of it is read
// as its names are.
template <typename Scan>
ListEnd scanList(std::string_view list, char separator, ScanFiles& files, ScanConsole& console,
                 NameExaminer& examiner, ProgressCount* share, const Scan& scan) {
  int handle = 0;
  const bool standardInput = list == "-";
  if (!standardInput) {
    if (!examiner.finish()) return ListEnd::OutputFailed;
    const OpenAnswer answer = files.openList(std::string(list).c_str());
    if (answer.handle < 0) {
      complain(console, "cannot read names from", list, answer.error);
      return ListEnd::Unreadable;
    }
    handle = answer.handle;
  }
  if (listIsTheOutput(files, handle, console)) {
    std::string line = "vorka-scan: cannot read names from '";
    appendEscapedName(line, list);
    line += "': it is the file standard output writes to\n";
    console.writeError(line);
    if (!standardInput) files.close(handle);
    return ListEnd::Unreadable;
  }
  if (share != nullptr && !standardInput) {
    const FileFacts facts = files.fileFacts(handle);
    if (facts.error != 0 || facts.kind != FileKind::Regular) share = nullptr;
    if (share != nullptr) share->listSize(facts.size);
  }
  ListEnd end = ListEnd::Read;
  {
    NameStream stream(files, handle, separator);
    std::string name;
    while (end == ListEnd::Read && stream.next(name)) {
      if (share != nullptr) share->listRead(stream.bytesTaken());
      if (!scan(name)) end = ListEnd::OutputFailed;
    }
    if (end == ListEnd::Read && stream.error() != 0) {
      complain(console, "cannot read names from", standardInput ? "-" : list, stream.error());
      end = ListEnd::Unreadable;
    }
  }
  if (!standardInput) {
    if (end == ListEnd::Read && !examiner.finish()) end = ListEnd::OutputFailed;
    files.close(handle);
  }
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

// Whether the run shows the progress line on standard error: by default
// when standard error is a terminal, never in a pipe or a file.
bool showsProgress(ProgressLine progress, ScanConsole& console) {
  switch (progress) {
    case ProgressLine::Always:
      return true;
    case ProgressLine::Never:
      return false;
    case ProgressLine::WhenATerminal:
      break;
  }
  return console.standardErrorIsTerminal();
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

// Writes the counts of tally in the count form through writer.
void writeTally(const RecordTally& tally, bool json, BlockWriter& writer) {
  std::string text;
  appendCounts(text, tally, json);
  writer.append(text);
}

// The exit status of an action other than a scan, once its text is
// written: the help, the version, a usage error; none for a scan.
std::optional<int> answerOtherThanScan(const ScanOptions& options, ScanConsole& console) {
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
  return std::nullopt;
}

// The names a scan examines, and the lists it reads names from.
struct NamesToScan {
  std::vector<std::string_view> names;
  std::vector<std::string_view> lists;
};

// The names and lists options give; with none, standard input as the list
// when it is no terminal, else with -r the current directory. None, the
// usage line written, when there are none to be had.
std::optional<NamesToScan> namesToScan(const ScanOptions& options, ScanConsole& console) {
  NamesToScan given{options.names, options.lists};
  if (!given.names.empty() || !given.lists.empty()) return given;
  // No names from a terminal: -r walks the current directory, as a
  // recursive grep does; anything else is a usage error.
  if (!console.standardInputIsTerminal()) {
    given.lists.push_back("-");
  } else if (options.recursive) {
    given.names.push_back(".");
  } else {
    console.writeError(kScanUsageLine);
    return std::nullopt;
  }
  return given;
}

// Scans the names given, then the names of each list, each as scan does
// (scanList), until the output fails or a list cannot be read: how the
// last list, or the names, ended.
template <typename Scan>
ListEnd scanEveryName(const NamesToScan& given, char separator, ScanFiles& runFiles,
                      ScanConsole& out, NameExaminer& examiner, ProgressCount* listShare,
                      const Scan& scan) {
  for (const std::string_view name : given.names) {
    if (!scan(name)) return ListEnd::OutputFailed;
  }
  for (const std::string_view list : given.lists) {
    const ListEnd end = scanList(list, separator, runFiles, out, examiner, listShare, scan);
    if (end != ListEnd::Read) return end;
  }
  return ListEnd::Read;
}

// The exit status of a scan whose records are all out: by the records
// kept under a selection, else by whether an archive was found damaged,
// else by whether every name got a verdict.
int statusOfRecords(const RecordSink& sink) {
  if (sink.selects()) return sink.keptOne() ? kScanSelected : kScanNoneSelected;
  if (sink.damagedOne()) return kScanDamaged;
  return sink.allVerdicts() ? kScanAllVerdicts : kScanSomeWithout;
}

}  // namespace

int runScan(const ScanOptions& options, FileSystem& files, const MakeFileSystem& makeFiles,
            int automaticJobs, ScanConsole& console) {
  if (const std::optional<int> status = answerOtherThanScan(options, console)) return *status;
  const std::optional<NamesToScan> given = namesToScan(options, console);
  if (!given) return kScanTrouble;
  if (!console.standardOutputIsOpen()) {
    complain(console, "cannot write standard output", {}, EBADF);
    return kScanTrouble;
  }

  // The progress line, while the names are examined: every write of the
  // run goes through it (out), and it counts the names the sink takes.
  ProgressCount progressCount;
  std::optional<ProgressDisplay> progress;
  if (showsProgress(options.progress, console)) {
    progress.emplace(console, progressCount, std::chrono::steady_clock::now());
    if (!progress->startTimer()) progress.reset();
  }
  ScanConsole& out = progress ? static_cast<ScanConsole&>(*progress) : console;

  // The descriptors of the run, and its own thread's file system: the
  // current directory asked once (vorka-scan never changes it), a list's
  // read and a stream's waited for after the records before it are out.
  DescriptorGate gate;
  const int jobs = options.jobs > 0 ? options.jobs : std::max(automaticJobs, 1);
  ScanFiles runFiles(files, jobs > 1 ? &gate : nullptr, StreamRule::Wait);
  // Blocks that a pipe takes whole or not at all.
  BlockWriter writer(
      out, console.standardOutputIsPipe() ? BlockWriter::kPipeBlockSize : BlockWriter::kBlockSize);
  RecordTally tally(options.test);
  if (options.members && options.csv) {
    writer.append(options.test ? kCsvMembersTestHeader : kCsvMembersHeader);
  } else {
    writer.append(recordsHeader(options.form(), options.examination, options.test));
  }
  RecordSink sink(writer, options.form(), console.standardOutputIsTerminal(),
                  RecordSelection(options.onlyKinds, options.mismatched),
                  options.count ? &tally : nullptr);
  if (progress) sink.tellProgress(progressCount);
  if (!options.recursive) sink.tellNoWalk();
  std::optional<MembersPlan> members;
  if (options.members || options.test)
    members.emplace(options.form(), options.members, options.test);
  NameExaminer examiner(jobs, runFiles, makeFiles, gate, sink, options.examination,
                        options.jobs == 0, members ? &*members : nullptr);
  const WalkRules rules(options);
  const auto scan = [&](std::string_view name) {
    return scanName(name, options.recursive, rules, options.posixNames, examiner, files, runFiles,
                    gate);
  };
  const char separator = options.nullSeparated ? '\0' : '\n';
  // The line shows the share of the list read when the run reads one.
  ProgressCount* const listShare = progress && given->lists.size() == 1 ? &progressCount : nullptr;
  const ListEnd end = scanEveryName(*given, separator, runFiles, out, examiner, listShare, scan);
  if (end == ListEnd::Unreadable) {
    examiner.finish();
    if (options.count) writeTally(tally, options.json, writer);
    if (writer.flush() == 0) reportAfterRecords(out, sink, options.posixNames);
    return kScanTrouble;
  }
  const bool going = end == ListEnd::Read;
  if (going) examiner.finish();
  if (going && options.count) writeTally(tally, options.json, writer);
  // The line goes before the run's last writes.
  if (progress) progress->stop();
  if (const int error = writer.flush(); error != 0) {
    complainOfOutput(out, error);
    return kScanTrouble;
  }
  reportAfterRecords(out, sink, options.posixNames);
  return statusOfRecords(sink);
}

int runScanGuarded(int argumentCount, const char* const* arguments, std::string_view optionFile,
                   FileSystem& files, const MakeFileSystem& makeFiles, int automaticJobs,
                   ScanConsole& console) {
  int status = kScanTrouble;
  const std::optional<RunTimeError> failure = trapFailure([&] {
    const ConfiguredOptions configured(argumentCount, arguments, optionFile, files);
    if (!configured.readFailure().empty()) {
      console.writeError(configured.readFailure());
      return;
    }
    status = runScan(configured.options(), files, makeFiles, automaticJobs, console);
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
