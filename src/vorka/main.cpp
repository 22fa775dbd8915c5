// vorka NAME: tells which archive format the file NAME is in.
#include <array>
#include <string_view>

#include "failures/error_number.h"
#include "failures/raise_site.h"
#include "failures/trap_failure.h"
#include "formats/exit_status.h"
#include "system/posix_file_system.h"
#include "system/posix_terminal_system.h"
#include "system/start_room.h"
#include "vorka/program.h"
#include "vorka/program_messages.h"

namespace {

constexpr std::string_view kLead = "\r\n";
constexpr std::string_view kInLine = " in line 0 of module ";
constexpr std::string_view kAtAddress = " at address ";
constexpr std::string_view kEnd = "\r\n";
constexpr std::string_view kOutOfMemoryText =
    vorka::errorMessageText(vorka::kOutOfMemory.errorNumber);
constexpr std::size_t kReportSize = kLead.size() + kOutOfMemoryText.size() + kInLine.size() +
                                    vorka::kModuleName.size() + kAtAddress.size() + 9 + kEnd.size();

// The fatal report of memory that cannot be had, as the error trap writes
// it ("Out of memory in line 0 of module VORKA    at address 0001:0050"
// between line ends), made at compile time into bytes of their own: the
// entry's check runs before the binary relocates any pointer in memory.
constexpr std::array<char, kReportSize> kOutOfMemoryReport = [] {
  std::array<char, kReportSize> bytes{};
  std::size_t at = 0;
  const auto put = [&](std::string_view text) {
    for (const char c : text)
      bytes[at++] = c;
  };
  const auto putHex = [&](unsigned value) {
    for (int shift = 12; shift >= 0; shift -= 4)
      bytes[at++] = "0123456789ABCDEF"[(value >> shift) & 0xF];
  };
  put(kLead);
  put(kOutOfMemoryText);
  put(kInLine);
  put(vorka::kModuleName);
  put(kAtAddress);
  putHex(vorka::segmentOf(vorka::kOutOfMemory.site));
  put(":");
  putHex(vorka::offsetOf(vorka::kOutOfMemory.site));
  put(kEnd);
  return bytes;
}();

}  // namespace

// Without the room to start in: the report and status of a failure that
// was not trapped, as memory that cannot be had before the trap is armed
// ends the program (the fatal path), on standard output.
extern "C" VORKA_NO_STACK_GUARD void vorkaWithoutRoomToStart() {
  vorka::endBeforeStart(1, kOutOfMemoryReport.data(), kOutOfMemoryReport.size(),
                        vorka::valueOf(vorka::ExitStatus::Trapped));
}

int main(int argc, char** argv) {
  vorka::PosixTerminalSystem terminal;
  vorka::PosixFileSystem files;
  vorka::runProgram(terminal, files, argc, argv);
}
