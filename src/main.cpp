// vorka NAME: tells which archive format the file NAME is in.
#include "console/posix_system.h"
#include "identify/program.h"

int main(int argc, char** argv) {
  vorka::PosixSystem system;
  vorka::runProgram(system, argc, argv);
}
