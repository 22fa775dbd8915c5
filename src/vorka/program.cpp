#include "vorka/program.h"

#include <string>

#include "examine/examination.h"
#include "rules/command_line.h"
#include "vorka/error_trap.h"
#include "vorka/fragment_list.h"
#include "vorka/output_buffer.h"
#include "vorka/program_end.h"
#include "vorka/program_messages.h"

namespace vorka {
namespace {

// Prints the message of an outcome that is not a failure: the verdict's
// lines, or the missing-file line, showing commandText as the name.
void printOutcome(ConsoleWriter& writer, const Outcome& outcome, std::string_view commandText) {
  const MessageValues values{.name = commandText, .errorNumber = 0, .errorLine = 0};
  if (outcome.kind == OutcomeKind::MissingFile) {
    printMessage(writer, kMissingFileLine, values);
    return;
  }
  const Verdict& verdict = verdictOf(outcome.verdict);
  printMessage(writer, verdict.preamble, values);
  printMessage(writer, verdict.lines, values);
}

}  // namespace

WriterSetup askWriterSetup(TerminalSystem& terminal) {
  const bool console = terminal.standardOutputIsTerminal();
  const std::optional<int> columns =
      console ? terminal.standardOutputColumns() : terminal.controllingTerminalColumns();
  return writerSetupFor(console, columns, terminal.terminalType(), terminal.noColorSetting());
}

void runProgram(TerminalSystem& terminal, FileSystem& files, int argumentCount,
                const char* const* arguments) {
  OutputBuffer output(terminal);
  ConsoleWriter writer(output, askWriterSetup(terminal));
  ProgramEnd end(terminal, writer);
  OpenFile file(files);
  ErrorTrap trap(terminal, writer, end, file);
  trap.guard([&] {
    const std::string rawTail = rawCommandTail(argumentCount, arguments);
    const std::string commandText = makeCommandText(rawTail);
    if (isBlank(commandText)) {
      printMessage(writer, kUsagePanel, {});
      end.endProgram();  // nothing recorded: status 0
    }
    trap.arm();
    const Outcome outcome = examineName(files, rawTail, file);
    if (outcome.kind == OutcomeKind::Failure) trap.report(outcome.failure);
    printOutcome(writer, outcome, commandText);
    end.setExitStatus(exitStatusOf(outcome));
    end.endProgram();
  });
}

}  // namespace vorka
