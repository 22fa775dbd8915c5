// vorka-scan [OPTION]... [NAME]...: what vorka tells of each of many names,
// one record a name, in one process.
#include <algorithm>
#include <memory>

#include "scan/posix_scan_console.h"
#include "scan/scan_run.h"
#include "system/posix_file_system.h"
#include "system/processors.h"

namespace {

// The most threads that pay without -j: measured (the benchmark's thread
// curve), warm and cold, the run stops getting faster about there.
constexpr int kThreadsThatPay = 8;

}  // namespace

int main(int argc, char** argv) {
  vorka::PosixScanConsole console;
  vorka::PosixFileSystem files;
  const vorka::MakeFileSystem makeFiles = [] { return std::make_unique<vorka::PosixFileSystem>(); };
  const int automaticJobs = std::min(vorka::processorsAvailable(), kThreadsThatPay);
  return vorka::runScanGuarded(argc, argv, files, makeFiles, automaticJobs, console);
}
