#include "system/posix_terminal_system.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "system/write_all.h"

namespace vorka {
namespace {

// The columns a terminal reports; none when handle is no terminal or the
// terminal reports 0. isTerminal is set when handle is a terminal.
std::optional<int> columnsOf(int handle, bool* isTerminal = nullptr) {
  struct winsize size {};
  const bool terminal = ioctl(handle, TIOCGWINSZ, &size) == 0;
  if (isTerminal != nullptr) *isTerminal = terminal;
  if (!terminal || size.ws_col == 0) return std::nullopt;
  return size.ws_col;
}

// Whether signal number ends a process by default and may be caught: every
// signal but those that stop, continue or are ignored by default, and
// SIGKILL and SIGSTOP, which cannot be caught.
bool endsProcessByDefault(int signalNumber) {
  switch (signalNumber) {
    case SIGKILL:
    case SIGSTOP:
    case SIGTSTP:
    case SIGTTIN:
    case SIGTTOU:
    case SIGCONT:
    case SIGCHLD:
    case SIGURG:
    case SIGWINCH:
      return false;
    default:
      return true;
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

// The dispositions in force before the key wait, put back after it.
struct sigaction savedActions[NSIG];

// Installed with SA_RESETHAND and SA_NODEFER: the signal's default action
// is back in force and the signal not blocked, so raising it again ends the
// process by that signal, as the caller expects.
void restoreAndDie(int signalNumber) {
  tcsetattr(STDIN_FILENO, TCSANOW, &keyWaitRestore.modes);
  // Nothing is left to do about a failure: the process ends either way.
  writeAll(STDOUT_FILENO, keyWaitRestore.bytes, keyWaitRestore.size);
  raise(signalNumber);
  _exit(128 + signalNumber);
}

}  // namespace

const PosixTerminalSystem::StandardOutputFacts& PosixTerminalSystem::standardOutput() {
  if (!standardOutput_) {
    StandardOutputFacts facts;
    facts.columns = columnsOf(STDOUT_FILENO, &facts.isTerminal);
    standardOutput_ = facts;
  }
  return *standardOutput_;
}

bool PosixTerminalSystem::standardOutputIsTerminal() { return standardOutput().isTerminal; }

std::optional<int> PosixTerminalSystem::standardOutputColumns() { return standardOutput().columns; }

std::optional<int> PosixTerminalSystem::controllingTerminalColumns() {
  const int handle = ::open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (handle < 0) return std::nullopt;
  const std::optional<int> columns = columnsOf(handle);
  ::close(handle);
  return columns;
}

bool PosixTerminalSystem::standardInputIsTerminal() { return isatty(STDIN_FILENO) == 1; }

const char* PosixTerminalSystem::terminalType() { return getenv("TERM"); }

const char* PosixTerminalSystem::noColorSetting() { return getenv("NO_COLOR"); }

void PosixTerminalSystem::writeOutput(const char* bytes, std::size_t count) {
  if (!outputSignalsIgnored_) {
    // Neither a reader that has gone away nor a file size limit may end the
    // program by a signal: the exit status is the answer, whatever became
    // of the text. The write then fails, and that is ignored.
    callerIgnoresPipe_ = signal(SIGPIPE, SIG_IGN) == SIG_IGN;
    callerIgnoresFileLimit_ = signal(SIGXFSZ, SIG_IGN) == SIG_IGN;
    outputSignalsIgnored_ = true;
  }
  writeAll(STDOUT_FILENO, bytes, count);
}

void PosixTerminalSystem::waitForKey(int pauseMilliseconds, std::string_view restoreBytes) {
  struct termios modes {};
  if (tcgetattr(STDIN_FILENO, &modes) != 0) return;
  keyWaitRestore.modes = modes;
  keyWaitRestore.size = restoreBytes.size() < sizeof keyWaitRestore.bytes
                            ? restoreBytes.size()
                            : sizeof keyWaitRestore.bytes;
  std::memcpy(keyWaitRestore.bytes, restoreBytes.data(), keyWaitRestore.size);

  // Every signal that would end the process puts the terminal back first;
  // one that the caller ignores (as nohup does for SIGHUP) stays ignored.
  struct sigaction handler {};
  handler.sa_handler = restoreAndDie;
  handler.sa_flags = SA_RESETHAND | SA_NODEFER;
  sigemptyset(&handler.sa_mask);
  bool installed[NSIG] = {};
  for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) {
    if (!endsProcessByDefault(signalNumber)) continue;
    if (sigaction(signalNumber, &handler, &savedActions[signalNumber]) != 0) continue;
    installed[signalNumber] = true;
    bool callerIgnores = savedActions[signalNumber].sa_handler == SIG_IGN;
    if (signalNumber == SIGPIPE && outputSignalsIgnored_) callerIgnores = callerIgnoresPipe_;
    if (signalNumber == SIGXFSZ && outputSignalsIgnored_) callerIgnores = callerIgnoresFileLimit_;
    if (callerIgnores) {
      sigaction(signalNumber, &savedActions[signalNumber], nullptr);
      installed[signalNumber] = false;
    }
  }

  struct timespec pause {
    pauseMilliseconds / 1000, (pauseMilliseconds % 1000) * 1000000L
  };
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
  for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) {
    if (installed[signalNumber]) sigaction(signalNumber, &savedActions[signalNumber], nullptr);
  }
}

void PosixTerminalSystem::exitProcess(int status) { _exit(status); }

}  // namespace vorka
