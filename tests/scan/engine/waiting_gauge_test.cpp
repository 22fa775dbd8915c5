// The gauge's judgement of whether the workers wait for their storage,
// from samples fed to it: how much the pool grows for each share of
// waiting, and what is no reason to grow.
#include "scan/engine/waiting_gauge.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace vorka {
namespace {

constexpr std::uint64_t kCpu = 1'000'000;  // each sample's time on the CPU

struct GrowthCase {
  const char* what;
  std::uint64_t samples;
  std::uint64_t waiting;       // of them, those that gave up the CPU
  std::uint64_t waitedPerCpu;  // how many times kCpu each waiting one waited
  std::uint64_t factor;        // the growth the gauge judges
};

TEST(WaitingGauge, GrowthFactorByTheShareOfWaiting) {
  const GrowthCase cases[] = {
      {"too few samples to judge", 7, 7, 100, 1},
      {"waited 4 times the CPU time: not more than it", 8, 8, 4, 1},
      {"waited 5 times the CPU time", 8, 8, 5, 2},
      {"waited 7 times the CPU time", 8, 8, 7, 2},
      {"waited 8 times the CPU time", 8, 8, 8, 2},
      {"waited 12 times the CPU time", 8, 8, 12, 3},
      {"waited 40 times the CPU time", 8, 8, 40, 10},
      {"waited 1000 times the CPU time: at most kMostGrowth", 8, 8, 1000,
       WaitingGauge::kMostGrowth},
      {"three in four waited: 240 times kCpu over 8 samples", 8, 6, 40, 7},
      {"fewer than three in four waited, however long", 8, 5, 1000, 1},
  };
  for (const GrowthCase& row : cases) {
    SCOPED_TRACE(row.what);
    WaitingGauge gauge;
    for (std::uint64_t at = 0; at < row.samples; ++at) {
      const bool waits = at < row.waiting;
      // A sample that waited spent waitedPerCpu times kCpu off the CPU.
      const std::uint64_t wall = kCpu + (waits ? row.waitedPerCpu * kCpu : 0);
      EXPECT_EQ(gauge.add(wall, kCpu, waits), waits);
    }
    EXPECT_EQ(gauge.growthFactor(), row.factor);
  }
}

TEST(WaitingGauge, AJudgementBeginsTheSamplesAnewAndTooFewGoOn) {
  WaitingGauge gauge;
  for (int at = 0; at < 4; ++at)
    gauge.add(41 * kCpu, kCpu, true);
  EXPECT_EQ(gauge.growthFactor(), 1u);  // too few: they go on
  for (int at = 0; at < 4; ++at)
    gauge.add(41 * kCpu, kCpu, true);
  EXPECT_EQ(gauge.growthFactor(), 10u);
  EXPECT_EQ(gauge.growthFactor(), 1u);  // begun anew: none to judge
}

TEST(WaitingGauge, ASwitchWithNoTimeOffTheCpuIsNoWait) {
  WaitingGauge gauge;
  for (int at = 0; at < 8; ++at)
    EXPECT_FALSE(gauge.add(kCpu, kCpu, true));
  EXPECT_EQ(gauge.growthFactor(), 1u);
}

}  // namespace
}  // namespace vorka
