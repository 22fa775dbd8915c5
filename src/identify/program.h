#pragma once
// The program from start to end: the command tail, the usage panel or the
// identification of the named file, each path ending the process.
#include "console/system.h"

namespace vorka {

// Runs the program with the given arguments (arguments[0] is the program's
// name) and ends the process with its exit status.
[[noreturn]] void runProgram(System& system, int argumentCount, const char* const* arguments);

}  // namespace vorka
