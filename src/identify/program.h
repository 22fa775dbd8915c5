#pragma once
// The program from start to end: the command tail, the usage panel or the
// identification of the named file, each path ending the process.
#include "console/console_writer.h"
#include "console/system.h"

namespace vorka {

// The writer's setup for this run, from what the system says of standard
// output, the controlling terminal and TERM.
WriterSetup askWriterSetup(System& system);

// Runs the program with the given arguments (arguments[0] is the program's
// name) and ends the process with its exit status.
[[noreturn]] void runProgram(System& system, int argumentCount, const char* const* arguments);

}  // namespace vorka
