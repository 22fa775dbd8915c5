#include "vorka/error_trap.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "examine/header_probe.h"
#include "system/terminal_system.h"
#include "vorka/console_writer.h"
#include "vorka/program_end.h"

namespace vorka {
namespace {

// The program's statements carry no line numbers.
constexpr std::int32_t kErrorLine = 0;

// Writes "<text> in line 0 of module VORKA    at address SSSS:OOOO" between
// line ends into buffer, without taking any memory: the fatal path may be
// running because there is none.
std::string_view fatalReport(const RunTimeError& failure, char (&buffer)[128]) {
  const std::string_view text = errorMessageText(failure.errorNumber);
  const int size = std::snprintf(
      buffer, sizeof buffer, "\r\n%.*s in line %d of module %.*s at address %04X:%04X\r\n",
      static_cast<int>(text.size()), text.data(), kErrorLine, static_cast<int>(kModuleName.size()),
      kModuleName.data(), segmentOf(failure.site), offsetOf(failure.site));
  return {buffer,
          size < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(size), sizeof buffer - 1)};
}

}  // namespace

void ErrorTrap::report(const RunTimeError& failure) {
  if (state_ != State::Armed) fatalPath(failure);
  state_ = State::Running;
  const std::optional<RunTimeError> second = trapFailure([&] { writeReport(failure); });
  fatalPath(second.value_or(failure));
}

void ErrorTrap::writeReport(const RunTimeError& failure) {
  writer_.beep();
  writer_.beep();
  printMessage(writer_, report_,
               {.name = {}, .errorNumber = numberOf(failure.errorNumber), .errorLine = kErrorLine});
  end_.setExitStatus(ExitStatus::Trapped);
  end_.endProgram();
}

void ErrorTrap::fatalPath(const RunTimeError& failure) {
  char buffer[128];
  writer_.writeRaw(fatalReport(failure, buffer));
  file_.close();
  if (writer_.setup().console && system_.standardInputIsTerminal()) {
    writer_.writeRaw("\r\n");
    writer_.writeRaw(kKeyPrompt);
    writer_.flush();
    system_.waitForKey(kKeyPromptPauseMilliseconds, writer_.restoreSequence());
    writer_.writeRaw("\r\n");
  }
  // A failure that was not trapped is still a failure: the status says so,
  // whatever was recorded before it.
  end_.setExitStatus(ExitStatus::Trapped);
  end_.endProgram();
}

}  // namespace vorka
