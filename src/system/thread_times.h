#pragma once
// What the kernel counts of the calling thread: a raw fact of the machine.
#include <cstdint>

namespace vorka {

struct ThreadTimes {
  std::uint64_t cpuNanoseconds = 0;     // user and system time
  std::uint64_t voluntarySwitches = 0;  // times it gave up its CPU to wait
};

// The calling thread's CPU time so far and the number of times it gave up
// its CPU to wait (for a read, a reply, a lock), as getrusage(RUSAGE_THREAD)
// counts them; zeros where the kernel does not tell. A thread taken off its
// CPU for another (a loaded machine) is not counted as having waited.
ThreadTimes callingThreadTimes();

}  // namespace vorka
