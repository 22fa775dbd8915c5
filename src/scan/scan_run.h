#pragma once
// vorka-scan from its command line to its exit status: the names from the
// arguments, then from each list, each examined as vorka examines it and
// its record written in order.
#include <string_view>

#include "scan/engine/scan_pool.h"
#include "scan/names/scan_options.h"
#include "system/file_system.h"
#include "system/scan_console.h"

namespace vorka {

// The exit statuses of vorka-scan.
inline constexpr int kScanAllVerdicts = 0;  // every name got a verdict
inline constexpr int kScanSomeWithout = 1;  // a name was missing, failed or blank
inline constexpr int kScanTrouble = 2;      // usage error, unreadable list, failed output,
                                            // memory that cannot be had
// With --test, an archive found damaged, as the archivers' testers end:
// before 1 and 0, after trouble.
inline constexpr int kScanDamaged = 3;
// With a selection (--only, --mismatched), as grep's: whether a record was
// kept; trouble stays kScanTrouble.
inline constexpr int kScanSelected = 0;      // a record was kept
inline constexpr int kScanNoneSelected = 1;  // none was

// The line written to standard error when memory cannot be had outside
// the examination of a name.
inline constexpr std::string_view kScanOutOfMemory = "vorka-scan: out of memory\n";

// Runs options: writes the records (or the help, or the version) to
// console's standard output and any complaint to its standard error, and
// returns the exit status. Once the records are out (after an unreadable
// list too, not after a failed output), a run some of whose names vorka's
// name rules refused writes refusalSummary's line to standard error,
// except with --posix-names. Without -j, automaticJobs threads examine the
// names (1: none but this one); with -j N, N. With one, files is asked for
// every name in turn, each file closed before the next is opened, the
// current directory asked once; with more, a pool of that many threads
// examines them, each with a file system from makeFiles (never asked with
// one).
int runScan(const ScanOptions& options, FileSystem& files, const MakeFileSystem& makeFiles,
            int automaticJobs, ScanConsole& console);

// The whole run from the arguments after the program name (as
// parseScanOptions reads them, after the options of the file optionFile
// names, as ConfiguredOptions puts them together: none when it is empty)
// to the exit status: runScan on the parsed options, with nothing thrown
// out of it; an option file that cannot be read ends the run with its
// line on console's standard error and status kScanTrouble. Memory that cannot be had outside
// the examination of a name (for the options, the buffers, a list, the
// walk, the records, a thread's file system) ends the run at once with
// kScanOutOfMemory on console's standard error, written without taking
// memory, and status kScanTrouble: records already written to standard
// output stand, those still gathered in the buffer are not written. (In
// the examination of a name it is that name's failure, error-7, as it is
// for vorka.) A failure of another kind raised outside the examination
// ends the run the same way, with "vorka-scan: failure: " and its message
// text.
int runScanGuarded(int argumentCount, const char* const* arguments, std::string_view optionFile,
                   FileSystem& files, const MakeFileSystem& makeFiles, int automaticJobs,
                   ScanConsole& console);

}  // namespace vorka
