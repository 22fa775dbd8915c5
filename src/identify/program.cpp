/*
 * Carries one run from the command tail to the end of the process: a blank tail prints the usage
 * panel, otherwise the named file is opened, its first bytes are identified and the verdict is
 * printed. The writer, the program end and the trap are built in that order because each needs the
 * one before it, and the work runs inside the trap's guard.
 */
#include "identify/program.h"

#include <string>

#include "console/console_writer.h"
#include "console/output_buffer.h"
#include "console/program_end.h"
#include "identify/command_line.h"
#include "identify/error_trap.h"
#include "identify/header_probe.h"
#include "identify/message.h"
#include "identify/messages.h"
#include "identify/signature.h"

namespace vorka {
namespace {

// Opens the file that typedName names, reads its header and prints the
// verdict, or the missing-file line. Ends the program.
[[noreturn]] void identifyFile(System& system, ConsoleWriter& writer, ProgramEnd& end,
                               std::string_view typedName, std::string_view commandText) {
  // Messages show the raised tail while the file is opened under its typed spelling: a.zip is
  // opened, A.ZIP is shown.
  const MessageValues values{.name = commandText, .errorNumber = 0, .errorLine = 0};
  OpenFile file;
  if (!openNamedFile(system, typedName, end, file)) {
    printMessage(writer, kMissingFileLine, values);
    end.setExitStatus(99);
    end.endProgram();
  }
  const HeaderProbe probe = readHeaderProbe(system, file);
  const Verdict& verdict = verdictOf(identifyFormat(probe.view()));
  printMessage(writer, verdict.preamble, values);
  printMessage(writer, verdict.lines, values);
  end.setExitStatus(verdict.exitStatus);
  end.endProgram();
}

}  // namespace

WriterSetup askWriterSetup(System& system) {
  int columns = system.standardOutputTerminalColumns();
  // A negative count means standard output is no terminal; the width then comes from the
  // controlling terminal, but console stays false.
  const bool console = columns >= 0;
  if (!console) columns = system.controllingTerminalColumns();
  return writerSetupFor(console, columns, system.environmentValue("TERM"));
}

void runProgram(System& system, int argumentCount, const char* const* arguments) {
  OutputBuffer output(system);
  ConsoleWriter writer(output, askWriterSetup(system));
  ProgramEnd end(system, writer);
  ErrorTrap trap(system, writer, end);
  trap.guard([&] {
    const std::string rawTail = rawCommandTail(argumentCount, arguments);
    const std::string commandText = makeCommandText(rawTail);
    if (isBlank(commandText)) {
      printMessage(writer, kUsagePanel, {});
      end.endProgram();
    }
    trap.arm();
    // The typed name is a view into rawTail, which must therefore outlive this call.
    identifyFile(system, writer, end, nameAsTyped(rawTail), commandText);
  });
}

}  // namespace vorka
