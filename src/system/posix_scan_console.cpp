#include "system/posix_scan_console.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "system/ending_signal_erase.h"
#include "system/write_all.h"

namespace vorka {
PosixScanConsole::PosixScanConsole() {
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
}

int PosixScanConsole::writeOutput(const char* bytes, std::size_t count) {
  return writeAll(STDOUT_FILENO, bytes, count);
}

void PosixScanConsole::writeError(std::string_view text) {
  writeAll(STDERR_FILENO, text.data(), text.size());
}

bool PosixScanConsole::standardOutputIsOpen() { return fcntl(STDOUT_FILENO, F_GETFD) != -1; }

bool PosixScanConsole::standardOutputIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

bool PosixScanConsole::standardInputIsTerminal() { return isatty(STDIN_FILENO) == 1; }

bool PosixScanConsole::standardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

std::optional<int> PosixScanConsole::standardErrorColumns() {
  struct winsize size {};
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return std::nullopt;
  return size.ws_col;
}

bool PosixScanConsole::standardOutputIsPipe() {
  struct stat status {};
  return fstat(STDOUT_FILENO, &status) == 0 && S_ISFIFO(status.st_mode);
}

std::optional<FileIdentity> PosixScanConsole::standardOutputFile() {
  struct stat status {};
  if (fstat(STDOUT_FILENO, &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  return FileIdentity{static_cast<std::uint64_t>(status.st_dev),
                      static_cast<std::uint64_t>(status.st_ino)};
}

void PosixScanConsole::armLineErase(std::string_view eraseBytes) {
  armEraseOnEndingSignals(STDERR_FILENO, eraseBytes);
}

void PosixScanConsole::disarmLineErase() { disarmEraseOnEndingSignals(); }

void PosixScanConsole::markLineShown(bool shown) { vorka::markLineShown(shown); }

}  // namespace vorka
