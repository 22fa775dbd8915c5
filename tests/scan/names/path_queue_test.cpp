// The walk's queue of paths: batches come out in the order handed over;
// the walk waits while the queue is full, and a stop ends that wait; the
// end of the walk, with what it raised, comes after every batch.
#include "scan/names/path_queue.h"

#include <gtest/gtest.h>

#include <string>

#include "scan/thread_waits.h"

namespace vorka {
namespace {

using testing::TestThread;

PathBatch batchOf(const std::string& path) {
  PathBatch batch;
  batch.paths = path;
  batch.entries.push_back({path.size(), true});
  return batch;
}

TEST(PathQueue, AFullQueueHoldsTheWalkUntilABatchIsTaken) {
  PathQueue queue;
  for (std::size_t i = 0; i < PathQueue::kBatchesAhead; ++i) {
    ASSERT_TRUE(queue.handOver(batchOf(std::to_string(i))));
  }
  bool handed = false;
  {
    TestThread walk([&] {
      handed = queue.handOver(batchOf("last"));
      queue.end(true, std::nullopt);
    });
    ASSERT_TRUE(walk.waitUntilSleeping()) << "the walk ran past a full queue";
    const std::optional<PathBatch> first = queue.next();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->paths, "0");
  }
  EXPECT_TRUE(handed);
  for (std::size_t i = 1; i < PathQueue::kBatchesAhead; ++i) {
    const std::optional<PathBatch> batch = queue.next();
    ASSERT_TRUE(batch);
    ASSERT_EQ(batch->paths, std::to_string(i));
  }
  const std::optional<PathBatch> last = queue.next();
  ASSERT_TRUE(last);
  EXPECT_EQ(last->paths, "last");
  EXPECT_FALSE(queue.next()) << "the end comes after every batch";
  EXPECT_TRUE(queue.walked());
  EXPECT_FALSE(queue.failure());
}

TEST(PathQueue, AStopEndsTheWalksWaitAndTheFailureComesAtTheEnd) {
  PathQueue queue;
  for (std::size_t i = 0; i < PathQueue::kBatchesAhead; ++i)
    queue.handOver(batchOf("x"));
  bool handed = true;
  {
    TestThread walk([&] {
      handed = queue.handOver(batchOf("held"));
      queue.end(false, RunTimeError{ErrorNumber::OutOfMemory, RaiseSite::MemoryExhausted});
    });
    ASSERT_TRUE(walk.waitUntilSleeping());
    queue.stop();
  }
  EXPECT_FALSE(handed);
  EXPECT_FALSE(queue.handOver(batchOf("after"))) << "stopped: no wait, no batch";
  std::size_t batches = 0;
  while (queue.next())
    ++batches;
  EXPECT_EQ(batches, PathQueue::kBatchesAhead);
  EXPECT_FALSE(queue.walked());
  ASSERT_TRUE(queue.failure());
  EXPECT_EQ(queue.failure()->errorNumber, ErrorNumber::OutOfMemory);
}

}  // namespace
}  // namespace vorka
