#include "console/posix_system.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vorka {
namespace {

constexpr int kOpenFlags = O_RDONLY | O_NOCTTY | O_CLOEXEC;

int columnsOf(int handle) {
  struct winsize size {};
  if (ioctl(handle, TIOCGWINSZ, &size) != 0) return -1;
  return size.ws_col;
}

// Writes all of bytes to handle; gives up silently on a failure.
void writeAll(int handle, const char* bytes, std::size_t count) {
  while (count > 0) {
    const ssize_t written = ::write(handle, bytes, count);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes += written;
    count -= static_cast<std::size_t>(written);
  }
}

// What a signal that ends the key wait must put back. Plain data, set before
// the handlers are installed and only read by them.
struct KeyWaitRestore {
  struct termios modes;
  char bytes[64];
  std::size_t size;
};
KeyWaitRestore keyWaitRestore;

constexpr int kKeyWaitSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Installed with SA_RESETHAND and SA_NODEFER: the signal's default action
// is back in force and the signal not blocked, so raising it again ends the
// process by that signal, as the caller expects.
void restoreAndDie(int signalNumber) {
  tcsetattr(STDIN_FILENO, TCSANOW, &keyWaitRestore.modes);
  writeAll(STDOUT_FILENO, keyWaitRestore.bytes, keyWaitRestore.size);
  raise(signalNumber);
  _exit(128 + signalNumber);
}

void setKeyWaitHandlers(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = handler == SIG_DFL ? 0 : SA_RESETHAND | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  for (int signalNumber : kKeyWaitSignals) sigaction(signalNumber, &action, nullptr);
}

}  // namespace

int PosixSystem::standardOutputTerminalColumns() { return columnsOf(STDOUT_FILENO); }

int PosixSystem::controllingTerminalColumns() {
  const int handle = ::open("/dev/tty", kOpenFlags);
  if (handle < 0) return 0;
  const int columns = columnsOf(handle);
  ::close(handle);
  return columns < 0 ? 0 : columns;
}

bool PosixSystem::standardInputIsTerminal() { return isatty(STDIN_FILENO) == 1; }

const char* PosixSystem::environmentValue(const char* name) { return getenv(name); }

OpenAnswer PosixSystem::openForReading(const char* path) {
  for (;;) {
    const int handle = ::open(path, kOpenFlags);
    if (handle >= 0) return {handle, 0};
    if (errno != EINTR) return {-1, errno};
  }
}

FileKind PosixSystem::fileKind(int handle) {
  struct stat status {};
  if (fstat(handle, &status) != 0) return FileKind::Other;
  if (S_ISREG(status.st_mode)) return FileKind::Regular;
  if (S_ISDIR(status.st_mode)) return FileKind::Directory;
  if (S_ISCHR(status.st_mode)) return FileKind::CharacterDevice;
  return FileKind::Other;
}

bool PosixSystem::isDirectory(const char* path) {
  struct stat status {};
  return stat(path, &status) == 0 && S_ISDIR(status.st_mode);
}

ReadAnswer PosixSystem::read(int handle, std::uint8_t* into, std::size_t count) {
  for (;;) {
    const ssize_t got = ::read(handle, into, count);
    if (got >= 0) return {static_cast<std::size_t>(got), 0};
    if (errno != EINTR) return {0, errno};
  }
}

void PosixSystem::close(int handle) { ::close(handle); }

int PosixSystem::currentDirectory(std::string& into) {
  char buffer[PATH_MAX];
  if (getcwd(buffer, sizeof buffer) == nullptr) return errno;
  into.assign(buffer);
  return 0;
}

SerialPortAnswer PosixSystem::serialPort(int index) {
  // The port is only looked at: opening a serial device raises its modem
  // lines, so the UART type comes from the kernel's description in sysfs.
  char device[32];
  char type[48];
  std::snprintf(device, sizeof device, "/dev/ttyS%d", index);
  std::snprintf(type, sizeof type, "/sys/class/tty/ttyS%d/type", index);
  SerialPortAnswer answer;
  struct stat status {};
  answer.deviceExists = stat(device, &status) == 0 && S_ISCHR(status.st_mode);
  if (!answer.deviceExists) return answer;
  const int handle = ::open(type, kOpenFlags);
  if (handle < 0) return answer;
  char text[16] = {};
  const ssize_t got = ::read(handle, text, sizeof text - 1);
  ::close(handle);
  answer.hasUart = got > 0 && std::strtol(text, nullptr, 10) != 0;
  return answer;
}

void PosixSystem::writeOutput(const char* bytes, std::size_t count) {
  if (!sigpipeIgnored_) {
    // A reader that has gone away must not end the program by a signal:
    // the exit status is the answer, whatever became of the text.
    signal(SIGPIPE, SIG_IGN);
    sigpipeIgnored_ = true;
  }
  writeAll(STDOUT_FILENO, bytes, count);
}

void PosixSystem::waitForKey(int pauseMilliseconds, std::string_view restoreBytes) {
  struct termios modes {};
  if (tcgetattr(STDIN_FILENO, &modes) != 0) return;
  keyWaitRestore.modes = modes;
  keyWaitRestore.size = restoreBytes.size() < sizeof keyWaitRestore.bytes
                            ? restoreBytes.size()
                            : sizeof keyWaitRestore.bytes;
  std::memcpy(keyWaitRestore.bytes, restoreBytes.data(), keyWaitRestore.size);
  setKeyWaitHandlers(restoreAndDie);

  struct timespec pause {pauseMilliseconds / 1000, (pauseMilliseconds % 1000) * 1000000L};
  while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }

  struct termios raw = modes;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  // TCSAFLUSH discards the keys typed ahead as it switches.
  if (tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw) == 0) {
    // One key may send several bytes (an arrow key, for one): take them all.
    char key[32];
    while (::read(STDIN_FILENO, key, sizeof key) < 0 && errno == EINTR) {
    }
  }
  tcsetattr(STDIN_FILENO, TCSANOW, &modes);
  setKeyWaitHandlers(SIG_DFL);
}

void PosixSystem::exitProcess(int status) { _exit(status); }

}  // namespace vorka
