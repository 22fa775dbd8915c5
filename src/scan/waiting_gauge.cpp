#include "scan/waiting_gauge.h"

namespace vorka {

void WaitingGauge::end(const Start& start) {
  const ThreadTimes now = callingThreadTimes();
  const auto wall = static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() -
                                                           start.wall)
          .count());
  const std::uint64_t cpu = now.cpuNanoseconds - start.times.cpuNanoseconds;
  cpuNanoseconds_.fetch_add(cpu);
  if (now.voluntarySwitches != start.times.voluntarySwitches && wall > cpu) {
    waitedNanoseconds_.fetch_add(wall - cpu);
    waitingSamples_.fetch_add(1);
  }
  samples_.fetch_add(1);
}

bool WaitingGauge::workersMostlyWait() {
  const std::uint64_t samples = samples_.load();
  if (samples < kSamplesToJudge) return false;
  samples_.fetch_sub(samples);
  const std::uint64_t waiting = waitingSamples_.exchange(0);
  const std::uint64_t waited = waitedNanoseconds_.exchange(0);
  const std::uint64_t cpu = cpuNanoseconds_.exchange(0);
  // Storage that makes the workers wait does so at nearly every
  // examination; a lock or a page fault that sleeps now and then, however
  // long, is no reason for more threads (it would only find more of them).
  return waiting * kWaitingShareOf4 >= 3 * samples && waited > kWaitPerCpu * cpu;
}

}  // namespace vorka
