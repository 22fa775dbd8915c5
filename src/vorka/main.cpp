// vorka NAME: tells which archive format the file NAME is in.
#include "failures/trap_failure.h"
#include "formats/exit_status.h"
#include "system/posix_file_system.h"
#include "system/posix_terminal_system.h"
#include "system/start_room.h"
#include "vorka/fatal_report.h"
#include "vorka/program.h"
#include "vorka/program_messages.h"

namespace {

// The fatal report of memory that cannot be had, made at compile time into
// bytes of their own: the entry's check runs before the binary relocates
// any pointer in memory.
constexpr vorka::FatalReport kOutOfMemoryReport = vorka::fatalReportOf(
    vorka::errorMessageText(vorka::kOutOfMemory.errorNumber), vorka::kOutOfMemory.site);

}  // namespace

// Without the room to start in: the report and status of a failure that
// was not trapped, as memory that cannot be had before the trap is armed
// ends the program (the fatal path), on standard output.
extern "C" VORKA_NO_STACK_GUARD void vorkaWithoutRoomToStart() {
  vorka::endBeforeStart(1, kOutOfMemoryReport.bytes.data(), kOutOfMemoryReport.size,
                        vorka::valueOf(vorka::ExitStatus::Trapped));
}

int main(int argc, char** argv) {
  vorka::PosixTerminalSystem terminal;
  vorka::PosixFileSystem files;
  vorka::runProgram(terminal, files, argc, argv);
}
