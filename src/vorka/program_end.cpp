#include "vorka/program_end.h"

#include <cstdlib>

#include "system/terminal_system.h"
#include "vorka/console_writer.h"

namespace vorka {

void ProgramEnd::endProgram() {
  writer_.finish();
  writer_.flush();
  system_.exitProcess(valueOf(exitStatus_));
  std::abort();  // exitProcess does not come back
}

}  // namespace vorka
