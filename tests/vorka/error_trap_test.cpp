// The trap's states: a failure before it is armed, and a failure while its
// report is written, take the fatal path.
#include "vorka/error_trap.h"

#include <gtest/gtest.h>

#include <new>
#include <string>

#include "examine/header_probe.h"
#include "support/expected_text.h"
#include "support/fake_system.h"
#include "vorka/console_writer.h"
#include "vorka/output_buffer.h"
#include "vorka/program_end.h"

namespace vorka {
namespace {

using testing::expectedFatalReport;
using testing::FakeExit;
using testing::FakeSystem;

// A report whose first colour the writer refuses, so that writing it fails.
constexpr Fragment kFailingReport[] = {{40, "never shown"}};

// What a run left behind: the exit status, or -1 when the step returned without ending the
// program, with the text written and the system calls in order.
struct TrapRun {
  int status;
  std::string output;
  std::vector<std::string> calls;
};

// Runs one step under a newly built trap. The caller owns the system, so it can set up terminals
// before the run. The step gets the trap itself, because whether and when to call arm() is what
// the tests vary.
template <typename Step>
TrapRun runTrap(FakeSystem& system, Message report, Step step) {
  OutputBuffer output(system);
  ConsoleWriter writer(
      output, writerSetupFor(system.stdoutTerminal, system.stdoutColumns, nullptr, nullptr));
  ProgramEnd end(system, writer);
  OpenFile file(system);
  ErrorTrap trap(system, writer, end, file, report);
  int status = -1;
  // The fake system ends the program by throwing FakeExit, so that exception has to pass out of
  // guard() and not be handled there as a failure.
  try {
    trap.guard([&] { step(trap, end, file); });
  } catch (const FakeExit& exit) {
    status = exit.status;
  }
  // The strings are copied before the output buffer is destroyed, so text that the program's end
  // left unwritten would be absent here.
  return {status, system.output, system.calls};
}

// The number brings a space in place of a sign, which explains the two spaces before 57: one ends
// the label, one belongs to " 57 ".
TEST(ErrorTrap, ArmedTrapWritesTheReport) {
  FakeSystem system;
  const TrapRun run =
      runTrap(system, kErrorReport, [](ErrorTrap& trap, ProgramEnd& end, OpenFile&) {
        trap.arm();
        end.setExitStatus(ExitStatus::Arj);  // an earlier status is not left behind
        raiseError(ErrorNumber::DeviceIoError, RaiseSite::Read);
      });
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(run.output, "\a\aError!\r\nError Info: Error #  57 At Line:  0 \r\n");
}

TEST(ErrorTrap, FailureBeforeArmingTakesTheFatalPath) {
  FakeSystem system;
  const TrapRun run = runTrap(system, kErrorReport, [](ErrorTrap&, ProgramEnd&, OpenFile& file) {
    // Gives the file a descriptor, so that the list of calls can show it being closed before the
    // fatal report is written.
    file.adopt(7);
    raiseError(ErrorNumber::IllegalFunctionCall, RaiseSite::SetColour);
  });
  EXPECT_EQ(run.output, expectedFatalReport("Illegal function call", "0002:0010"));
  // A failure is never reported as success.
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(run.calls, (std::vector<std::string>{"close", "write", "exit 255"}));
}

// The reported error is not the step's PathNotFound. Colour 40 is above the limit of 31, so the
// writer raises its own illegal function call, and that replaces the first error.
TEST(ErrorTrap, FailureInsideTheTrapTakesTheFatalPath) {
  FakeSystem system;
  const TrapRun run = runTrap(system, kFailingReport, [](ErrorTrap& trap, ProgramEnd&, OpenFile&) {
    trap.arm();
    raiseError(ErrorNumber::PathNotFound, RaiseSite::Open);
  });
  EXPECT_EQ(run.status, 255);
  // The bells of the report came first; then the failure of the report.
  EXPECT_EQ(run.output, "\a\a" + expectedFatalReport("Illegal function call", "0002:0010"));
}

// The prompt needs standard output and standard input to be terminals both; with either one
// redirected the program ends at once. The fatal report itself has the same bytes in all three
// rows, on a terminal or not.
TEST(ErrorTrap, FatalPathWaitsForAKeyOnlyOnATerminal) {
  const struct {
    const char* name;
    bool stdoutTerminal;
    bool stdinTerminal;
    bool waits;
  } rows[] = {
      {"both terminals", true, true, true},
      {"output redirected", false, true, false},
      {"input redirected", true, false, false},
  };
  for (const auto& row : rows) {
    FakeSystem system;
    if (row.stdoutTerminal) system.outputToTerminal(80);
    system.stdinTerminal = row.stdinTerminal;
    const TrapRun run = runTrap(system, kErrorReport, [](ErrorTrap&, ProgramEnd&, OpenFile&) {
      raiseError(ErrorNumber::BadFileName, RaiseSite::NameCheck);
    });
    EXPECT_EQ(run.status, 255) << row.name;
    const bool waited =
        std::find(run.calls.begin(), run.calls.end(),
                  row.stdoutTerminal ? "wait-key 500 10" : "wait-key 500 0") != run.calls.end();
    EXPECT_EQ(waited, row.waits) << row.name;
    const std::string fatal = expectedFatalReport("Bad file name", "0001:0010");
    EXPECT_EQ(run.output, row.waits ? fatal + "\r\nHit any key to return to system\r\n" : fatal)
        << row.name;
  }
}

// std::bad_alloc does not come from raiseError(), so guard() has to turn it into an error itself.
// Before arming it gives the fatal report, and after arming the usual one with number 7.
TEST(ErrorTrap, MemoryThatCannotBeHadIsOutOfMemory) {
  FakeSystem before;
  const TrapRun fatal = runTrap(before, kErrorReport,
                                [](ErrorTrap&, ProgramEnd&, OpenFile&) { throw std::bad_alloc(); });
  EXPECT_EQ(fatal.status, 255);
  EXPECT_EQ(fatal.output, expectedFatalReport("Out of memory", "0001:0050"));

  FakeSystem armed;
  const TrapRun trapped = runTrap(armed, kErrorReport, [](ErrorTrap& trap, ProgramEnd&, OpenFile&) {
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
  const TrapRun run = runTrap(system, kErrorReport, [&](ErrorTrap& trap, ProgramEnd&, OpenFile&) {
    trap.arm();
    raiseError(ErrorNumber::PermissionDenied, RaiseSite::Open);
    // Reached only if control came back into the step after the error.
    ++resumed;
  });
  EXPECT_EQ(resumed, 0);
  EXPECT_EQ(run.output, "\a\aError!\r\nError Info: Error #  70 At Line:  0 \r\n");
}

}  // namespace
}  // namespace vorka
