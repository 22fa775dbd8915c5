#pragma once
// vorka-scan's command line: options in the GNU manner (short ones bundled,
// long ones abbreviated to any unambiguous prefix, options anywhere before
// "--"), and the names. Pure.
#include <string>
#include <string_view>
#include <vector>

#include "scan/scan_record.h"

namespace vorka {

// The most threads -j may ask for.
inline constexpr int kMostJobs = 256;

enum class ScanAction {
  Scan,        // examine the names
  Help,        // --help
  Version,     // --version
  UsageError,  // a command line that cannot be run: problem says why
};

struct ScanOptions {
  ScanAction action = ScanAction::Scan;
  std::string problem;                 // the first line of a usage error
  bool nullSeparated = false;          // -0: lists and records end in NUL
  bool json = false;                   // --json
  bool recursive = false;              // -r
  bool posixNames = false;             // --posix-names: each name a POSIX path as given
  Examination examination = Examination::Signature;  // --deep: Confirming
  int jobs = 0;                        // -j N: names examined at once; 0 when not given
  std::vector<std::string_view> lists; // -f FILE, in order ("-": standard input)
  std::vector<std::string_view> names; // the NAME arguments, in order

  // The form the records are written in: JSON when asked for, whatever -0
  // says (which then only separates the names of a list).
  RecordForm form() const {
    if (json) return RecordForm::Json;
    return nullSeparated ? RecordForm::Null : RecordForm::Lines;
  }
};

// Reads the arguments after the program name. The views point into
// arguments, which must outlive the result. The first of --help, --version
// and a usage error decides the action.
ScanOptions parseScanOptions(int argumentCount, const char* const* arguments);

}  // namespace vorka
