#pragma once
// The texts of --help, --version and the short usage line.
#include <string_view>

namespace vorka {

// What --help prints: the synopsis, the options, the record forms and the
// exit statuses.
extern const std::string_view kScanHelp;

// What --version prints, in the GNU form: the program, the project and its
// version number; then the copyright, the licence, and that there is no
// warranty.
extern const std::string_view kScanVersion;

// The one line written to standard error when there are no names to read:
// none given, standard input is a terminal, and no -r to walk '.'.
extern const std::string_view kScanUsageLine;

// The line that follows a usage error.
extern const std::string_view kScanTryHelp;

}  // namespace vorka
