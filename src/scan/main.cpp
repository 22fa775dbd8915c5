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

// The most threads without -j. Measured with the benchmark's thread curve
// on 15 CPUs: from warm caches the run stops getting faster at about 10,
// from cold ones it still gains at 14 (each thread has one open or read
// waiting for the disk); beyond 16 only the number of open files grows.
constexpr int kThreadsThatPay = 16;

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
// the names (3 workers there are 1.04 times slower). On a few, two more
// than the CPUs, up to 10. On many, one CPU is left to the run's own
// thread, which reads the names and writes the records, as cold caches
// still gain from more threads: 14 workers on 15 CPUs, where 16 take 15 %
// more CPU time warm for nothing faster.
int automaticJobs() {
  const int cpus = vorka::processorsAvailable();
  if (cpus <= 1) return 1;
  const int fewCpus = std::min(cpus + kThreadsPastTheCpus, kThreadsThatKeepUp);
  return std::min(std::max(fewCpus, cpus - 1), kThreadsThatPay);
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
