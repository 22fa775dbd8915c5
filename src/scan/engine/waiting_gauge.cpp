#include "scan/engine/waiting_gauge.h"

#include <algorithm>

namespace vorka {

bool WaitingGauge::end(const Start& start) {
  const ThreadTimes now = callingThreadTimes();
  const auto wall = static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                   std::chrono::steady_clock::now() - start.wall)
                                                   .count());
  return add(wall, now.cpuNanoseconds - start.times.cpuNanoseconds,
             now.voluntarySwitches != start.times.voluntarySwitches);
}

bool WaitingGauge::add(std::uint64_t wall, std::uint64_t cpu, bool switched) {
  cpuNanoseconds_.fetch_add(cpu);
  const bool waited = switched && wall > cpu;
  if (waited) {
    waitedNanoseconds_.fetch_add(wall - cpu);
    waitingSamples_.fetch_add(1);
  }
  samples_.fetch_add(1);
  return waited;
}

std::uint64_t WaitingGauge::growthFactor() {
  const std::uint64_t samples = samples_.load();
  if (samples < kSamplesToJudge) return 1;
  samples_.fetch_sub(samples);
  const std::uint64_t waiting = waitingSamples_.exchange(0);
  const std::uint64_t waited = waitedNanoseconds_.exchange(0);
  const std::uint64_t cpu = cpuNanoseconds_.exchange(0);
  // Storage that makes the workers wait does so at nearly every
  // examination; a lock or a page fault that sleeps now and then, however
  // long, is no reason for more threads (it would only find more of them).
  // Three in four samples waited.
  if (4 * waiting < 3 * samples || waited <= kWaitPerCpu * cpu) return 1;
  // Storage that keeps a worker waiting for many times its CPU time needs
  // many times the workers to keep the CPUs busy: grown in large steps, a
  // short run gets them while it lasts.
  const std::uint64_t share = cpu == 0 ? kMostGrowth : waited / (kWaitPerCpu * cpu);
  return std::clamp<std::uint64_t>(share, 2, kMostGrowth);
}

}  // namespace vorka
