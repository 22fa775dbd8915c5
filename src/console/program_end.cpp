#include "console/program_end.h"

#include <cstdlib>

#include "console/console_writer.h"
#include "system/terminal_system.h"

namespace vorka {

void ProgramEnd::endProgram() {
  writer_.finish();
  writer_.flush();
  system_.exitProcess(valueOf(exitStatus_));
  std::abort();  // exitProcess does not come back
}

}  // namespace vorka
