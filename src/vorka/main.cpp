// vorka NAME: tells which archive format the file NAME is in.
#include "system/posix_file_system.h"
#include "system/posix_terminal_system.h"
#include "vorka/program.h"

int main(int argc, char** argv) {
  vorka::PosixTerminalSystem terminal;
  vorka::PosixFileSystem files;
  vorka::runProgram(terminal, files, argc, argv);
}
