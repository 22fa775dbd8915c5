#include "console/program_end.h"

#include <cstdlib>

#include "console/console_writer.h"
#include "console/system.h"

namespace vorka {

void ProgramEnd::closeFiles() {
  if (openFile_ < 0) return;
  system_.close(openFile_);
  openFile_ = -1;
}

void ProgramEnd::endProgram() {
  writer_.finish();
  writer_.flush();
  system_.exitProcess(exitStatus_);
  std::abort();  // exitProcess does not come back
}

}  // namespace vorka
