#include "identify/error_trap.h"

#include <cstdio>
#include <string>

#include "console/console_writer.h"
#include "console/program_end.h"
#include "console/system.h"

namespace vorka {
namespace {

// The program's statements carry no line numbers.
constexpr std::int32_t kErrorLine = 0;

constexpr int kTrappedStatus = 255;

// "<text> in line 0 of module VORKA    at address SSSS:OOOO" between line ends.
std::string fatalReport(const RunTimeError& failure) {
  char address[10];
  std::snprintf(address, sizeof address, "%04X:%04X", (failure.site >> 16) & 0xFFFFu,
                failure.site & 0xFFFFu);
  std::string report = "\r\n";
  report += errorMessageText(failure.errorNumber);
  report += " in line ";
  report += std::to_string(kErrorLine);
  report += " of module ";
  report += kModuleName;
  report += " at address ";
  report += address;
  report += "\r\n";
  return report;
}

}  // namespace

void ErrorTrap::handle(const RunTimeError& failure) {
  if (state_ != State::Armed) fatalPath(failure);
  state_ = State::Running;
  try {
    writeReport(failure);
  } catch (const RunTimeError& second) {
    fatalPath(second);
  }
}

void ErrorTrap::writeReport(const RunTimeError& failure) {
  writer_.beep();
  writer_.beep();
  printMessage(writer_, report_, {.name = {}, .errorNumber = failure.errorNumber, .errorLine = kErrorLine});
  end_.setExitStatus(kTrappedStatus);
  end_.endProgram();
}

void ErrorTrap::fatalPath(const RunTimeError& failure) {
  writer_.writeRaw(fatalReport(failure));
  end_.closeFiles();
  if (writer_.setup().console && system_.standardInputIsTerminal()) {
    writer_.writeRaw("\r\n");
    writer_.writeRaw(kKeyPrompt);
    writer_.flush();
    system_.waitForKey(kKeyPromptPauseMilliseconds, writer_.restoreSequence());
    writer_.writeRaw("\r\n");
  }
  // A failure that was not trapped is still a failure: the status says so,
  // whatever was recorded before it.
  end_.setExitStatus(kTrappedStatus);
  end_.endProgram();
}

void ErrorTrap::endAfterStep() { end_.endProgram(); }

}  // namespace vorka
