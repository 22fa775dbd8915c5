// A test program that takes the fatal path for real: the program's own
// trap and writer on the real system, with a failure raised before the trap
// is armed, after some coloured text. No ordinary run of vorka gets there.
#include "console/output_buffer.h"
#include "console/posix_system.h"
#include "console/program_end.h"
#include "identify/error_trap.h"
#include "identify/program.h"

int main() {
  vorka::PosixSystem system;
  vorka::OutputBuffer output(system);
  vorka::ConsoleWriter writer(output, vorka::askWriterSetup(system));
  vorka::ProgramEnd end(system, writer);
  vorka::ErrorTrap trap(system, writer, end);
  trap.guard([&] {
    writer.setColour(12);
    writer.writeText("half a line", false);
    vorka::raiseError(57, 0x0001'0040);
  });
}
