#pragma once
// Whether a pool's workers wait for their storage: samples of single
// examinations, taken on the workers' threads, judged by the giver. A
// sample counts the time off CPU only when the thread gave up its CPU to
// wait (a voluntary switch: a read, an open, a reply from a network file
// system), so that a loaded machine, whose threads wait for a CPU, or
// files that answer from the page cache, never look like slow storage.
#include <atomic>
#include <chrono>
#include <cstdint>

#include "system/thread_times.h"

namespace vorka {

class WaitingGauge {
 public:
  // The samples a judgement needs, and how many times their CPU time the
  // workers must have waited in all.
  static constexpr std::uint64_t kSamplesToJudge = 8;
  static constexpr std::uint64_t kWaitPerCpu = 4;

  // A sample begun on a worker's thread, before an examination.
  struct Start {
    std::chrono::steady_clock::time_point wall;
    ThreadTimes times;
  };
  static Start begin() { return {std::chrono::steady_clock::now(), callingThreadTimes()}; }
  // Ends the sample begun at start, on the same thread: true when the
  // thread gave up its CPU to wait meanwhile.
  bool end(const Start& start);
  // Counts one sample: wall time spent, cpu time of it on the CPU, and
  // whether the thread gave up its CPU to wait meanwhile (switched); true
  // when it waited (switched, and off the CPU for some of the time). What
  // end counts, from its clocks.
  bool add(std::uint64_t wallNanoseconds, std::uint64_t cpuNanoseconds, bool switched);

  // The giver's: over the samples since the last judgement (at least
  // kSamplesToJudge of them), when three in four waited and the workers
  // waited more than kWaitPerCpu times their CPU time in all, by how much
  // to multiply the workers: the share of that waiting past kWaitPerCpu,
  // from 2 to kMostGrowth; else 1. The samples then begin anew; with too
  // few, 1 and they go on.
  static constexpr std::uint64_t kMostGrowth = 16;
  std::uint64_t growthFactor();

 private:
  std::atomic<std::uint64_t> waitedNanoseconds_{0};
  std::atomic<std::uint64_t> cpuNanoseconds_{0};
  std::atomic<std::uint64_t> samples_{0};
  std::atomic<std::uint64_t> waitingSamples_{0};
};

}  // namespace vorka
