#pragma once
// vorka from start to end: the command tail, the usage panel or the
// examination of the named file, its message, and the end with its status.
#include "system/file_system.h"
#include "system/terminal_system.h"
#include "vorka/console_writer.h"

namespace vorka {

// The writer's setup for this run, from what the system says of standard
// output, the controlling terminal and the terminal type.
WriterSetup askWriterSetup(TerminalSystem& terminal);

// Runs the program with the given arguments (arguments[0] is the program's
// name) and ends the process with its exit status.
[[noreturn]] void runProgram(TerminalSystem& terminal, FileSystem& files, int argumentCount,
                             const char* const* arguments);

}  // namespace vorka
