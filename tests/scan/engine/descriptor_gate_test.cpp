// The descriptor gate: a refusal for want of descriptors waits for a
// passing lease of another thread to end, and for nothing else; every other
// answer, and a refusal with only standing leases held, stands at once.
#include "scan/engine/descriptor_gate.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <mutex>
#include <string>

#include "scan/thread_waits.h"
#include "support/fake_system.h"

namespace vorka {
namespace {

using testing::CallLog;
using testing::FakeFile;
using testing::FakeFileSystem;
using testing::mustEndSoon;
using testing::TestThread;

// A fake with room for one open file, shared by the test's threads.
struct OneDescriptor {
  CallLog log;
  FakeFileSystem files{log};
  std::mutex lock;
  DescriptorGate gate;

  explicit OneDescriptor(int limitError = EMFILE) {
    files.files["a"] = FakeFile("a");
    files.files["b"] = FakeFile("b");
    files.openLimit = 1;
    files.limitError = limitError;
  }
  // Opens path through the gate into lease: the handle, or -errno.
  int open(const char* path, DescriptorLease& lease) {
    int handle = -1;
    const int error = gate.take(lease, [&] {
      const std::lock_guard<std::mutex> hold(lock);
      const OpenAnswer answer = files.openForReading(path);
      handle = answer.handle;
      return answer.handle >= 0 ? 0 : answer.error;
    });
    return error == 0 ? handle : -error;
  }
  void close(int handle, DescriptorLease& lease) {
    {
      const std::lock_guard<std::mutex> hold(lock);
      files.close(handle);
    }
    lease.letGo();
  }
};

TEST(DescriptorGate, ARefusalWaitsForAPassingLeaseOfAnotherThread) {
  for (const int limitError : {EMFILE, ENFILE}) {
    SCOPED_TRACE(limitError == EMFILE ? "EMFILE" : "ENFILE");
    OneDescriptor run(limitError);
    DescriptorLease first;
    const int held = run.open("a", first);
    ASSERT_GE(held, 0);
    int second = -1;
    DescriptorLease secondLease;
    {
      TestThread other([&] { second = run.open("b", secondLease); });
      ASSERT_TRUE(other.waitUntilSleeping()) << "the refused open did not wait";
      EXPECT_EQ(run.gate.waiting(), 1);
      run.close(held, first);
    }
    EXPECT_GE(second, 0) << "tried again once the first was closed";
    EXPECT_EQ(run.gate.passing(), 1u);
    secondLease.letGo();
    EXPECT_EQ(run.gate.passing(), 0u);
  }
}

TEST(DescriptorGate, WhatStandsAtOnce) {
  // Each row: what the other descriptor is, and what an open of b answers.
  struct Row {
    const char* what;
    bool otherHeld;
    bool otherStanding;
    std::size_t limit;  // the most files open at once
    int openError;      // what the open of b answers within the limit
    int expected;       // -errno
  };
  const Row rows[] = {
      {"no other descriptor held: the limit is the answer", false, false, 0, 0, -EMFILE},
      {"the other one standing: never waited for", true, true, 1, 0, -EMFILE},
      {"an answer other than the limit, the other one passing", true, false, 2, EACCES, -EACCES},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    OneDescriptor run;
    run.files.openLimit = row.limit;
    run.files.files["b"].openError = row.openError;
    DescriptorLease other;
    int held = -1;
    if (row.otherHeld) {
      held = run.open("a", other);
      ASSERT_GE(held, 0);
      if (row.otherStanding) other.stand();
    }
    int answer = 0;
    DescriptorLease lease;
    mustEndSoon(row.what, [&] { answer = run.open("b", lease); });
    EXPECT_EQ(answer, row.expected);
    EXPECT_FALSE(lease.held());
    EXPECT_EQ(run.gate.standing(), row.otherStanding ? 1 : 0);
    if (held >= 0) run.close(held, other);
  }
}

TEST(DescriptorGate, ALeaseThatStandsStopsTheWaitForIt) {
  // A worker's stream parked for its turn: a thread refused while it was
  // passing stops waiting once it is counted standing, and the refusal
  // stands, for the stream is let go only after that thread's record.
  OneDescriptor run;
  DescriptorLease stream;
  ASSERT_GE(run.open("a", stream), 0);
  stream.standLater();
  int answer = 0;
  DescriptorLease lease;
  {
    TestThread refused([&] { answer = run.open("b", lease); });
    ASSERT_TRUE(refused.waitUntilSleeping()) << "a lease not yet settled is waited for";
    run.gate.settleStanding();
  }
  EXPECT_EQ(answer, -EMFILE);
  EXPECT_EQ(run.gate.standing(), 1);
  EXPECT_EQ(run.gate.passing(), 0u);
  // Taken up by the run's own thread to read, it is passing again, and its
  // end is the end of a passing lease.
  stream.pass();
  EXPECT_EQ(run.gate.passing(), 1u);
  EXPECT_EQ(run.gate.standing(), 0);
  stream.letGo();
  EXPECT_EQ(run.gate.passing(), 0u);
}

TEST(DescriptorGate, ALeaseEndsWithItsObject) {
  DescriptorGate gate;
  {
    DescriptorLease starting = gate.hold();
    DescriptorLease moved = std::move(starting);
    EXPECT_FALSE(starting.held());
    EXPECT_EQ(gate.passing(), 1u);
  }
  EXPECT_EQ(gate.passing(), 0u);
}

}  // namespace
}  // namespace vorka
