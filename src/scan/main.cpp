// vorka-scan [OPTION]... [NAME]...: what vorka tells of each of many names,
// one record a name, in one process.
#include <algorithm>
#include <memory>

#include "scan/posix_scan_console.h"
#include "scan/scan_run.h"
#include "system/posix_file_system.h"
#include "system/processors.h"
#include "system/thread_footprint.h"

namespace {

// The most threads without -j. Measured with the benchmark's thread curve
// on 15 CPUs: from warm caches the run stops getting faster at about 10,
// from cold ones it still gains at 14 (each thread has one open or read
// waiting for the disk); beyond 16 only the number of open files grows.
constexpr int kThreadsThatPay = 16;

// The threads without -j: one CPU is left to the run's own thread, which
// reads the names and writes the records; with every CPU taken by workers
// it is the one that waits, and the run is slower (15 workers on 15 CPUs:
// half as fast again as 14, warm).
int automaticJobs() {
  return std::clamp(vorka::processorsAvailable() - 1, 1, kThreadsThatPay);
}

}  // namespace

int main(int argc, char** argv) {
  vorka::makeThreadsLight();
  vorka::PosixScanConsole console;
  vorka::PosixFileSystem files;
  const vorka::MakeFileSystem makeFiles = [] { return std::make_unique<vorka::PosixFileSystem>(); };
  return vorka::runScanGuarded(argc, argv, files, makeFiles, automaticJobs(), console);
}
