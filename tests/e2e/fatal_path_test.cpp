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
#include <string>
#include <thread>

#include "e2e/process.h"
#include "e2e/terminal_screen.h"

namespace vorka::e2e {
namespace {

const std::string kFatalReport =
    "Device I/O error in line 0 of module VORKA    at address 0001:0040";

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

  // Waits until the child has switched the terminal to single keys.
  bool waitForRawMode() {
    for (int i = 0; i < 500 && echoing(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return !echoing();
  }

  int wait(int& signal) {
    int status = 0;
    waitpid(pid, &status, 0);
    signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

Child start() {
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  Child child;
  child.pid = forkpty(&child.master, nullptr, nullptr, &size);
  if (child.pid == 0) {
    char* const argv[] = {const_cast<char*>(VORKA_FATAL_PATH), nullptr};
    char* const envp[] = {const_cast<char*>("TERM=xterm"), nullptr};
    execve(argv[0], argv, envp);
    _exit(121);
  }
  return child;
}

TEST(FatalPath, ReportThenKeyPrompt) {
  Child child = start();
  ASSERT_TRUE(child.echoing());
  ASSERT_TRUE(child.readUntil("Hit any key to return to system"));
  ASSERT_TRUE(child.waitForRawMode());
  ASSERT_EQ(write(child.master, "x", 1), 1);
  child.readToEnd();
  int signal = 0;
  EXPECT_EQ(child.wait(signal), 255);
  EXPECT_EQ(signal, 0);
  EXPECT_TRUE(child.echoing()) << "the terminal's modes are put back";
  close(child.master);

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
  for (int signalNumber : {SIGTERM, SIGHUP, SIGINT}) {
    Child child = start();
    ASSERT_TRUE(child.readUntil("Hit any key to return to system"));
    ASSERT_TRUE(child.waitForRawMode());
    kill(child.pid, signalNumber);
    child.readToEnd();
    int signal = 0;
    child.wait(signal);
    EXPECT_EQ(signal, signalNumber);
    EXPECT_TRUE(child.echoing()) << signalNumber;
    close(child.master);
    TerminalScreen screen(25, 80);
    screen.feed(child.output);
    EXPECT_TRUE(screen.cursorVisible()) << signalNumber;
    EXPECT_TRUE(screen.penIsDefault()) << signalNumber;
  }
}

}  // namespace
}  // namespace vorka::e2e
