#pragma once
// Default options for vorka-scan from a file: the one the environment
// variable VORKA_SCAN_CONFIG names, read before the command line, one
// argument a line. Blank lines and those whose first character (after
// spaces and tabs) is '#' are left out; each line is trimmed of spaces,
// tabs and carriage returns at both ends and is then one argument as it
// stands, with no quoting of any kind. The file holds options only: a
// line that would be a name, a line "--", and --help, --version and
// --no-config are refused, as is an option left without its value at
// the end of the file. The command line's options come after the file's,
// so that the last word is theirs (--progress, then --no-progress; -j 4,
// then -j 8); --no-config on the command line leaves the file unread. The
// file's walk controls (--max-depth, --exclude, --one-file-system) count
// only in a run with -r; a form of the file's that cannot be given with
// another (--json, then --csv) is a usage error that names the file.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "scan/names/scan_options.h"
#include "system/file_system.h"

namespace vorka {

// The environment variable that names the file.
inline constexpr std::string_view kOptionFileVariable = "VORKA_SCAN_CONFIG";
// The most bytes an option file may hold: one larger is refused unread
// past this, never taken in by its size.
inline constexpr std::size_t kMostOptionFileBytes = 64 * 1024;

// The arguments of text, the bytes of an option file, put in into. Empty,
// or the problem that refuses the file (a NUL byte, a line "--").
std::string optionFileArguments(std::string_view text, std::vector<std::string>& into);

// The options of a run: the file's arguments, then those of the command
// line. Kept together, as the options point into both.
class ConfiguredOptions {
 public:
  // Reads the command line (as parseScanOptions does); unless it asks for
  // --no-config, --help or --version, or is a usage error of its own, and
  // when optionFile (the variable's value) is not empty, reads that file
  // through files and puts its options first. arguments must outlive this.
  ConfiguredOptions(int argumentCount, const char* const* arguments, std::string_view optionFile,
                    FileSystem& files);
  ConfiguredOptions(const ConfiguredOptions&) = delete;
  ConfiguredOptions& operator=(const ConfiguredOptions&) = delete;

  // What the run does. A problem of the file's options is a usage error
  // whose problem starts "VORKA_SCAN_CONFIG 'FILE': ".
  const ScanOptions& options() const { return options_; }
  // The line for standard error when the file cannot be read (it is
  // missing, unreadable, no regular file (a directory, a FIFO, a device:
  // one may never end), or over kMostOptionFileBytes), the
  // file's name escaped as a record's is: the run then ends with it, and
  // status 2. Empty when the file was read, or none was to be.
  const std::string& readFailure() const { return readFailure_; }

 private:
  // Reads the file into text_; false, with readFailure_ set, when it
  // cannot be.
  bool readFile(std::string_view optionFile, FileSystem& files);

  std::string text_;
  std::vector<std::string> lines_;
  std::vector<const char*> arguments_;
  ScanOptions options_;
  std::string readFailure_;
};

}  // namespace vorka
