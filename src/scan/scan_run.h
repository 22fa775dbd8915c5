#pragma once
// vorka-scan from its parsed command line to its exit status: the names
// from the arguments, then from each list, each examined as vorka examines
// it and its record written in order.
#include "scan/parallel_examination.h"
#include "scan/scan_console.h"
#include "scan/scan_options.h"
#include "system/file_system.h"

namespace vorka {

// The exit statuses of vorka-scan.
inline constexpr int kScanAllVerdicts = 0;   // every name got a verdict
inline constexpr int kScanSomeWithout = 1;   // a name was missing, failed or blank
inline constexpr int kScanTrouble = 2;       // usage error, unreadable list, failed output

// Runs options: writes the records (or the help, or the version) to
// console's standard output and any complaint to its standard error, and
// returns the exit status. files is asked for every name in turn, each
// file closed before the next is opened, the current directory asked
// once; with -j N the examination is
// shared among N threads, each with a file system from makeFiles (never
// asked without -j).
int runScan(const ScanOptions& options, FileSystem& files, const MakeFileSystem& makeFiles,
            ScanConsole& console);

}  // namespace vorka
