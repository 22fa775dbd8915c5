#include "scan/names/option_file.h"

#include <cerrno>
#include <cstdint>
#include <memory>

#include "failures/kernel_errors.h"
#include "scan/output/name_escape.h"

namespace vorka {
namespace {

// The bytes trimmed from both ends of a line.
constexpr std::string_view kBlanks = " \t\r";

// "VORKA_SCAN_CONFIG 'FILE'", the name escaped.
std::string fileTitle(std::string_view optionFile) {
  std::string title(kOptionFileVariable);
  title += " '";
  appendEscapedName(title, optionFile);
  title += '\'';
  return title;
}

// The problem of the file's options read alone, which hold no name and
// nothing that is for the command line only; empty when there is none.
std::string problemOfTheFile(const ScanOptions& options) {
  if (options.action == ScanAction::UsageError) return options.problem;
  if (!options.names.empty()) {
    std::string problem = "'";
    appendEscapedName(problem, options.names.front());
    return problem + "' is no option: the file holds options only";
  }
  if (options.action == ScanAction::Help) return "--help belongs on the command line";
  if (options.action == ScanAction::Version) return "--version belongs on the command line";
  if (options.noConfig) return "--no-config belongs on the command line";
  return {};
}

}  // namespace

std::string optionFileArguments(std::string_view text, std::vector<std::string>& into) {
  if (text.find('\0') != std::string_view::npos) return "holds a NUL byte";
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    const std::size_t first = line.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) continue;
    line = line.substr(first, line.find_last_not_of(kBlanks) - first + 1);
    if (line.front() == '#') continue;
    // "--" would make names of the command line's options.
    if (line == "--") return "'--' is no option: the file holds options only";
    into.emplace_back(line);
  }
  return {};
}

ConfiguredOptions::ConfiguredOptions(int argumentCount, const char* const* arguments,
                                     std::string_view optionFile, FileSystem& files) {
  // The command line alone first: what it asks may leave the file unread.
  options_ = readScanArguments(argumentCount, arguments);
  const bool readsTheFile =
      !optionFile.empty() && options_.action == ScanAction::Scan && !options_.noConfig;
  if (readsTheFile) {
    if (!readFile(optionFile, files)) return;
    if (std::string problem = optionFileArguments(text_, lines_); !problem.empty()) {
      options_.action = ScanAction::UsageError;
      options_.problem = fileTitle(optionFile) + ": " + problem;
      return;
    }
    // The program's name, the file's arguments, then the command line's.
    arguments_.push_back(argumentCount > 0 ? arguments[0] : "vorka-scan");
    for (const std::string& line : lines_)
      arguments_.push_back(line.c_str());
    const ScanOptions fileAlone =
        readScanArguments(static_cast<int>(arguments_.size()), arguments_.data());
    if (std::string problem = problemOfTheFile(fileAlone); !problem.empty()) {
      options_.action = ScanAction::UsageError;
      options_.problem = fileTitle(optionFile) + ": " + problem;
      return;
    }
    for (int index = 1; index < argumentCount; ++index)
      arguments_.push_back(arguments[index]);
    const ScanOptions commandLine = options_;
    options_ = readScanArguments(static_cast<int>(arguments_.size()), arguments_.data());
    // The file's walk controls are defaults for a walk: a run without -r
    // leaves them out rather than be refused for them; the command line's
    // own are refused without -r as ever.
    if (!options_.recursive) {
      options_.maxDepth = commandLine.maxDepth;
      options_.excludes = commandLine.excludes;
      options_.oneFileSystem = commandLine.oneFileSystem;
    }
    if (std::string clash = clashOf(options_);
        options_.action == ScanAction::Scan && !clash.empty()) {
      // One the command line makes alone is its own; any other takes an
      // option of the file, which the problem names.
      if (clashOf(commandLine).empty()) clash = fileTitle(optionFile) + ": " + clash;
      options_.action = ScanAction::UsageError;
      options_.problem = std::move(clash);
    }
    return;
  }
  options_ = parseScanOptions(argumentCount, arguments);
}

bool ConfiguredOptions::readFile(std::string_view optionFile, FileSystem& files) {
  const auto fail = [&](std::string_view why, int error) {
    readFailure_ = "vorka-scan: " + fileTitle(optionFile) + ": ";
    if (error != 0) {
      readFailure_ += "cannot read options: ";
      appendSystemErrorWords(readFailure_, error);
    } else {
      readFailure_ += why;
    }
    readFailure_ += '\n';
    return false;
  };
  const std::string path(optionFile);
  const OpenAnswer opened = files.openForReading(path.c_str());
  if (opened.handle < 0) return fail({}, opened.error);
  // A regular file alone: a FIFO with no writer, or a terminal, would have
  // the run wait for its options without end.
  if (const FileKind kind = files.fileKind(opened.handle); kind != FileKind::Regular) {
    files.close(opened.handle);
    return kind == FileKind::Directory ? fail({}, EISDIR)
                                       : fail("cannot read options: not a regular file", 0);
  }
  // One byte more than the file may hold tells one too large.
  const std::unique_ptr<std::uint8_t[]> block(new std::uint8_t[kMostOptionFileBytes + 1]);
  std::size_t held = 0;
  int error = 0;
  while (held <= kMostOptionFileBytes) {
    const ReadAnswer answer =
        files.read(opened.handle, block.get() + held, kMostOptionFileBytes + 1 - held);
    if (answer.error != 0) error = answer.error;
    if (answer.error != 0 || answer.count == 0) break;
    held += answer.count;
  }
  files.close(opened.handle);
  if (error != 0) return fail({}, error);
  if (held > kMostOptionFileBytes) return fail("cannot read options: larger than 64 KiB", 0);
  text_.assign(reinterpret_cast<const char*>(block.get()), held);
  return true;
}

}  // namespace vorka
