// vorka-scan [OPTION]... [NAME]...: what vorka tells of each of many names,
// one record a name, in one process.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>

#include "scan/names/option_file.h"
#include "scan/scan_run.h"
#include "system/posix_file_system.h"
#include "system/posix_scan_console.h"
#include "system/start_room.h"
#include "threads/processors.h"
#include "threads/thread_footprint.h"

namespace {

// The workers that keep a few CPUs busy. A file that answers from the page
// cache still spends most of its time in the kernel (the lookup, the open,
// the read), and on few CPUs two workers more than CPUs keep them busy,
// pinned with taskset over 20,000 warm files (time against the C floor at
// its best there): 4 workers on 2 CPUs 1.12 (1 worker: 1.92), 6 on 4 CPUs
// 1.18 (3: 1.54), 10 on 8 CPUs 1.09 (7: 1.14). Past 10 the warm run gains
// nothing more.
constexpr int kThreadsPastTheCpus = 2;
constexpr int kThreadsThatKeepUp = 10;

// The threads without -j. On one CPU, one thread: the run's own examines
// the names (3 workers there are 1.04 times slower). Else two more than
// the CPUs, up to 10: with tables of their own, more workers than that
// make a warm run slower on 15 CPUs (20,000 files: 11 ms at 10, 14 ms at
// 12, 38 ms at 14), and a run whose workers wait for their storage (cold
// caches, slow disks) grows its pool past them as it measures the waits.
int automaticJobs() {
  const int cpus = vorka::processorsAvailable();
  if (cpus <= 1) return 1;
  return std::min(cpus + kThreadsPastTheCpus, kThreadsThatKeepUp);
}

// The out-of-memory line, copied at compile time into bytes of their own:
// the entry's check runs before the binary relocates the pointer that
// kScanOutOfMemory holds.
constexpr auto kOutOfMemoryBytes = [] {
  std::array<char, vorka::kScanOutOfMemory.size()> bytes{};
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = vorka::kScanOutOfMemory[i];
  return bytes;
}();

}  // namespace

// Without the room to start in: the line and status the run ends with when
// memory cannot be had.
extern "C" VORKA_NO_STACK_GUARD void vorkaWithoutRoomToStart() {
  vorka::endBeforeStart(2, kOutOfMemoryBytes.data(), kOutOfMemoryBytes.size(), vorka::kScanTrouble);
}

int main(int argc, char** argv) {
  vorka::makeThreadsLight();
  vorka::PosixScanConsole console;
  vorka::PosixFileSystem files;
  const vorka::MakeFileSystem makeFiles = [] { return std::make_unique<vorka::PosixFileSystem>(); };
  // The file of default options, read through the file system like any
  // other; empty or unset: none.
  const char* const optionFile = std::getenv(vorka::kOptionFileVariable.data());
  return vorka::runScanGuarded(argc, argv, optionFile != nullptr ? optionFile : "", files,
                               makeFiles, automaticJobs(), console);
}
