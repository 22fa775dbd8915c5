#pragma once
// vorka-scan's command line: options in the GNU manner (short ones bundled,
// long ones abbreviated to any unambiguous prefix, options anywhere before
// "--"), and the names. Pure.
#include <string>
#include <string_view>
#include <vector>

#include "scan/engine/job_count.h"
#include "scan/output/record_form.h"

namespace vorka {

// Whether a line on standard error shows how far the run has got.
enum class ProgressLine {
  WhenATerminal,  // when standard error is a terminal (the default)
  Always,         // --progress
  Never,          // --no-progress
};

// The depth of a walk without --max-depth: every level.
inline constexpr int kEveryDepth = -1;

enum class ScanAction {
  Scan,        // examine the names
  Help,        // --help
  Version,     // --version
  UsageError,  // a command line that cannot be run: problem says why
};

struct ScanOptions {
  ScanAction action = ScanAction::Scan;
  std::string problem;         // the first line of a usage error
  bool nullSeparated = false;  // -0: lists and records end in NUL
  bool json = false;           // --json
  bool recursive = false;      // -r
  bool posixNames = false;     // --posix-names: each name a POSIX path as given
  Examination examination = Examination::Signature;  // --deep: Confirming
  bool members = false;                 // --members: each archive's members too (and --deep)
  bool test = false;                    // --test: each archive's members tested (and the walk)
  int jobs = 0;                         // -j N: names examined at once; 0 when not given
  std::vector<std::string_view> lists;  // -f FILE, in order ("-": standard input)
  std::vector<std::string_view> names;  // the NAME arguments, in order
  // Of what goes out.
  std::vector<std::string_view> onlyKinds;  // --only: the kind words kept, in order given
  bool mismatched = false;  // --mismatched: records whose extension names another kind
  bool namesOnly = false;   // -l, --names: the names of the records kept, no more
  bool count = false;       // -c, --count: one count a kind in place of the records
  bool csv = false;         // --csv
  ProgressLine progress = ProgressLine::WhenATerminal;  // --progress, --no-progress
  // Of the walk.
  int maxDepth = kEveryDepth;              // --max-depth N: 0 the names given, 1 their entries, ...
  std::vector<std::string_view> excludes;  // --exclude GLOB, in order
  bool oneFileSystem = false;              // --one-file-system: no directory of another file system
  bool noConfig = false;                   // --no-config: no options from VORKA_SCAN_CONFIG's file

  // The form the records are written in: JSON or CSV when asked for,
  // whatever -0 says (which then only separates the names of a list); the
  // names alone for -l, NUL-ended with -0.
  RecordForm form() const {
    if (json) return RecordForm::Json;
    if (csv) return RecordForm::Csv;
    if (namesOnly) return nullSeparated ? RecordForm::NameNull : RecordForm::NameLines;
    return nullSeparated ? RecordForm::Null : RecordForm::Lines;
  }
};

// Whether word names a kind --only may keep, in any case (ARJ is arj): a
// kind word of the records (zip1 ... unknown, missing, usage), zip for both
// ZIP kinds, error for every error, or error-N for one; or a test's answer
// (intact, damaged, encrypted, unsupported), kept only with --test.
bool isSelectableKind(std::string_view word);

// The first of the forms given together that cannot be, or of the walk's
// controls given without -r: empty when they can.
std::string clashOf(const ScanOptions& options);

// Reads the arguments after the program name. The views point into
// arguments, which must outlive the result. The first of --help, --version
// and a usage error decides the action.
ScanOptions parseScanOptions(int argumentCount, const char* const* arguments);
// Reads them as parseScanOptions does, but leaves out its check of the
// options that cannot be given together (or not without -r): for a part
// of the options, which the rest may complete.
ScanOptions readScanArguments(int argumentCount, const char* const* arguments);

}  // namespace vorka
