#include "vorka/error_trap.h"

#include <string_view>

#include "examine/header_probe.h"
#include "system/terminal_system.h"
#include "vorka/console_writer.h"
#include "vorka/fatal_report.h"
#include "vorka/program_end.h"

namespace vorka {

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
  writer_.writeRaw(fatalReportOf(errorMessageText(failure.errorNumber), failure.site).text());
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
