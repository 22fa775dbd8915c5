// The fatal path on a real terminal: its report, the key prompt, and the
// terminal's modes, attributes and cursor put back after a key or a signal.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "e2e/process.h"
#include "e2e/terminal_screen.h"
#include "support/expected_text.h"

namespace vorka::e2e {
namespace {

const std::string kFatalReport = testing::expectedFatalLine("Device I/O error", "0001:0040");

struct Child {
  pid_t pid = -1;
  int master = -1;
  std::string output;

  // Reads what the child wrote until text appears or it ends.
  bool readUntil(const std::string& text) {
    char buffer[4096];
    while (output.find(text) == std::string::npos) {
      pollfd ready{master, POLLIN, 0};
      if (poll(&ready, 1, 5000) <= 0) return false;
      const ssize_t got = read(master, buffer, sizeof buffer);
      if (got <= 0) return false;
      output.append(buffer, static_cast<std::size_t>(got));
    }
    return true;
  }

  void readToEnd() { readUntil(std::string(1, '\0')); }

  bool echoing() const {
    termios modes{};
    tcgetattr(master, &modes);
    return (modes.c_lflag & ECHO) != 0 && (modes.c_lflag & ICANON) != 0;
  }

  // Waits until the child sleeps in the kernel reading the key, the
  // terminal switched to single keys. False when it ended instead.
  bool waitForTheKeyRead() const { return waitUntilWaitingForBytes(pid) && !echoing(); }

  RunResult wait() {
    RunResult result;
    collectEnd(pid, result);
    return result;
  }
};

// The fatal-path program on an 80 x 25 terminal, with nothing but TERM in
// its environment and no shell around it to repair the terminal.
Child start(const std::vector<int>& ignoredSignals = {}) {
  RunOptions options;
  options.binary = VORKA_FATAL_PATH;
  options.environment = {"TERM=xterm"};
  options.ignoredSignals = ignoredSignals;
  const TerminalChild started = startOnTerminal(options, 25, 80);
  Child child;
  child.pid = started.pid;
  child.master = started.master;
  return child;
}

// Presses key in the key wait of child and checks how the program ends:
// status 255, no signal, the terminal's modes put back.
void pressAndExpectTheEnd(Child& child, const std::string& key) {
  ASSERT_EQ(write(child.master, key.data(), key.size()), static_cast<ssize_t>(key.size()));
  child.readToEnd();
  const RunResult end = child.wait();
  EXPECT_EQ(end.status, 255);
  EXPECT_EQ(end.signal, 0);
  EXPECT_TRUE(child.echoing()) << "the terminal's modes are put back";
  close(child.master);
}

TEST(FatalPath, ReportThenKeyPrompt) {
  Child child = start();
  ASSERT_TRUE(child.echoing());
  ASSERT_TRUE(child.readUntil("Hit any key to return to system"));
  ASSERT_TRUE(child.waitForTheKeyRead());
  pressAndExpectTheEnd(child, "x");

  TerminalScreen screen(25, 80);
  screen.feed(child.output);
  EXPECT_EQ(screen.text(0), "half a line");
  EXPECT_EQ(screen.colours(0), std::string(11, 'C'));
  EXPECT_EQ(screen.text(1), kFatalReport);
  EXPECT_EQ(screen.colours(1), std::string(kFatalReport.size(), '?'))
      << "the report is in the terminal's own colours";
  EXPECT_EQ(screen.text(2), "");
  EXPECT_EQ(screen.text(3), "Hit any key to return to system");
  EXPECT_EQ(screen.cursorRow(), 4);
  EXPECT_TRUE(screen.cursorVisible());
  EXPECT_TRUE(screen.penIsDefault());
}

TEST(FatalPath, SignalDuringTheKeyWaitPutsTheTerminalBack) {
  // Every signal that ends a process by default and can be caught.
  for (int signalNumber : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU,
                           SIGXFSZ, SIGVTALRM, SIGPROF, SIGPIPE, SIGRTMIN}) {
    SCOPED_TRACE(strsignal(signalNumber));
    Child child = start();
    ASSERT_TRUE(child.readUntil("Hit any key to return to system"));
    ASSERT_TRUE(child.waitForTheKeyRead());
    kill(child.pid, signalNumber);
    child.readToEnd();
    const RunResult end = child.wait();
    EXPECT_EQ(end.signal, signalNumber);
    EXPECT_TRUE(child.echoing());
    close(child.master);
    TerminalScreen screen(25, 80);
    screen.feed(child.output);
    EXPECT_TRUE(screen.cursorVisible());
    EXPECT_TRUE(screen.penIsDefault());
  }
}

TEST(FatalPath, ASignalTheCallerIgnoresStaysIgnored) {
  // As under nohup: a hangup during the key wait changes nothing, and the
  // key still ends the wait.
  Child child = start({SIGHUP});
  ASSERT_TRUE(child.readUntil("Hit any key to return to system"));
  ASSERT_TRUE(child.waitForTheKeyRead());
  kill(child.pid, SIGHUP);
  ASSERT_TRUE(child.waitForTheKeyRead()) << "still waiting for the key";
  pressAndExpectTheEnd(child, "x");
}

TEST(FatalPath, SignalsThatEndNothingLeaveTheKeyWaitWaiting) {
  // A window resize, a child's end, urgent data and a continue are no key:
  // after each the program still waits, and the key then ends the wait.
  Child child = start();
  ASSERT_TRUE(child.readUntil("Hit any key to return to system"));
  ASSERT_TRUE(child.waitForTheKeyRead());
  for (const int signalNumber : {SIGWINCH, SIGCHLD, SIGURG, SIGCONT}) {
    SCOPED_TRACE(strsignal(signalNumber));
    kill(child.pid, signalNumber);
    if (!child.waitForTheKeyRead()) {
      ADD_FAILURE() << "the key wait ended";
      break;
    }
  }
  pressAndExpectTheEnd(child, "x");
}

TEST(FatalPath, CtrlCPressedAsTheKeyIsAKey) {
  // The wait reads single keys without signals: Ctrl-C is the key pressed,
  // not an interrupt.
  Child child = start();
  ASSERT_TRUE(child.readUntil("Hit any key to return to system"));
  ASSERT_TRUE(child.waitForTheKeyRead());
  pressAndExpectTheEnd(child, "\x03");
}

}  // namespace
}  // namespace vorka::e2e
