// The trap's states: a failure before it is armed, and a failure while its
// report is written, take the fatal path.
#include "identify/error_trap.h"

#include <gtest/gtest.h>

#include <new>
#include <string>

#include "console/console_writer.h"
#include "console/output_buffer.h"
#include "console/program_end.h"
#include "support/fake_system.h"

namespace vorka {
namespace {

using testing::FakeExit;
using testing::FakeSystem;

// A report whose first colour the writer refuses, so that writing it fails.
constexpr Fragment kFailingReport[] = {{40, "never shown"}};

struct TrapRun {
  int status;
  std::string output;
  std::vector<std::string> calls;
};

template <typename Step>
TrapRun runTrap(FakeSystem& system, Message report, Step step) {
  OutputBuffer output(system);
  ConsoleWriter writer(output, writerSetupFor(system.stdoutColumns >= 0, system.stdoutColumns,
                                              nullptr));
  ProgramEnd end(system, writer);
  ErrorTrap trap(system, writer, end, report);
  int status = -1;
  try {
    trap.guard([&] { step(trap, end); });
  } catch (const FakeExit& exit) {
    status = exit.status;
  }
  return {status, system.output, system.calls};
}

TEST(ErrorTrap, ArmedTrapWritesTheReport) {
  FakeSystem system;
  const TrapRun run = runTrap(system, kErrorReport, [](ErrorTrap& trap, ProgramEnd& end) {
    trap.arm();
    end.setExitStatus(11);  // an earlier status is not left behind
    raiseError(57, 0x0001'0040);
  });
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(run.output, "\a\aError!\r\nError Info: Error #  57 At Line:  0 \r\n");
}

TEST(ErrorTrap, FailureBeforeArmingTakesTheFatalPath) {
  FakeSystem system;
  const TrapRun run = runTrap(system, kErrorReport, [](ErrorTrap&, ProgramEnd& end) {
    end.adoptFile(7);
    raiseError(5, kSiteSetColour);
  });
  EXPECT_EQ(run.output,
            "\r\nIllegal function call in line 0 of module VORKA    at address 0002:0010\r\n");
  // A failure is never reported as success.
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(run.calls, (std::vector<std::string>{"close", "write", "exit 255"}));
}

TEST(ErrorTrap, FailureInsideTheTrapTakesTheFatalPath) {
  FakeSystem system;
  const TrapRun run = runTrap(system, kFailingReport, [](ErrorTrap& trap, ProgramEnd&) {
    trap.arm();
    raiseError(76, 0x0001'0030);
  });
  EXPECT_EQ(run.status, 255);
  // The bells of the report came first; then the failure of the report.
  EXPECT_EQ(run.output,
            "\a\a\r\nIllegal function call in line 0 of module VORKA    at address 0002:0010\r\n");
}

TEST(ErrorTrap, FatalPathWaitsForAKeyOnlyOnATerminal) {
  const struct {
    const char* name;
    int stdoutColumns;
    bool stdinTerminal;
    bool waits;
  } rows[] = {
      {"both terminals", 80, true, true},
      {"output redirected", -1, true, false},
      {"input redirected", 80, false, false},
  };
  for (const auto& row : rows) {
    FakeSystem system;
    system.stdoutColumns = row.stdoutColumns;
    system.stdinTerminal = row.stdinTerminal;
    const TrapRun run =
        runTrap(system, kErrorReport, [](ErrorTrap&, ProgramEnd&) { raiseError(64, 0x0001'0010); });
    EXPECT_EQ(run.status, 255) << row.name;
    const bool waited =
        std::find(run.calls.begin(), run.calls.end(),
                  row.stdoutColumns >= 0 ? "wait-key 500 10" : "wait-key 500 0") != run.calls.end();
    EXPECT_EQ(waited, row.waits) << row.name;
    const std::string fatal = "\r\nBad file name in line 0 of module VORKA    at address 0001:0010\r\n";
    EXPECT_EQ(run.output, row.waits ? fatal + "\r\nHit any key to return to system\r\n" : fatal)
        << row.name;
  }
}

TEST(ErrorTrap, MemoryThatCannotBeHadIsOutOfMemory) {
  FakeSystem before;
  const TrapRun fatal = runTrap(before, kErrorReport, [](ErrorTrap&, ProgramEnd&) {
    throw std::bad_alloc();
  });
  EXPECT_EQ(fatal.status, 255);
  EXPECT_EQ(fatal.output,
            "\r\nOut of memory in line 0 of module VORKA    at address 0001:0050\r\n");

  FakeSystem armed;
  const TrapRun trapped = runTrap(armed, kErrorReport, [](ErrorTrap& trap, ProgramEnd&) {
    trap.arm();
    throw std::bad_alloc();
  });
  EXPECT_EQ(trapped.status, 255);
  EXPECT_EQ(trapped.output, "\a\aError!\r\nError Info: Error #  7 At Line:  0 \r\n");
}

TEST(ErrorTrap, TheTrapRunsOnce) {
  // The report is written once even though the step raises after arming;
  // the trap does not return to the step.
  FakeSystem system;
  int resumed = 0;
  const TrapRun run = runTrap(system, kErrorReport, [&](ErrorTrap& trap, ProgramEnd&) {
    trap.arm();
    raiseError(70, 0x0001'0030);
    ++resumed;
  });
  EXPECT_EQ(resumed, 0);
  EXPECT_EQ(run.output, "\a\aError!\r\nError Info: Error #  70 At Line:  0 \r\n");
}

}  // namespace
}  // namespace vorka
