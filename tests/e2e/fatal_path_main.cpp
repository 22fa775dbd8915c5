// A test program that takes the fatal path for real: the program's own
// trap and writer on the real system, with a failure raised before the trap
// is armed, after some coloured text. No ordinary run of vorka gets there.
#include "examine/header_probe.h"
#include "system/posix_file_system.h"
#include "system/posix_terminal_system.h"
#include "vorka/error_trap.h"
#include "vorka/output_buffer.h"
#include "vorka/program.h"
#include "vorka/program_end.h"

int main() {
  vorka::PosixTerminalSystem terminal;
  vorka::PosixFileSystem files;
  vorka::OutputBuffer output(terminal);
  vorka::ConsoleWriter writer(output, vorka::askWriterSetup(terminal));
  vorka::ProgramEnd end(terminal, writer);
  vorka::OpenFile file(files);
  vorka::ErrorTrap trap(terminal, writer, end, file);
  trap.guard([&] {
    writer.setColour(12);
    writer.writeText("half a line", false);
    vorka::raiseError(vorka::ErrorNumber::DeviceIoError, vorka::RaiseSite::Read);
  });
}
