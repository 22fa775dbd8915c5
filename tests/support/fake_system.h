#pragma once
// An in-memory System for tests: files, directories and terminals are
// whatever the test sets up, and everything the program asks is recorded.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "console/system.h"

namespace vorka::testing {

struct FakeFile {
  FakeFile() = default;
  explicit FakeFile(std::string contents, FileKind fileKind = FileKind::Regular)
      : bytes(std::move(contents)), kind(fileKind) {}

  std::string bytes;
  FileKind kind = FileKind::Regular;
  int openError = 0;               // errno the open answers, 0 to open
  int readError = 0;               // errno every read answers, 0 to read
  std::vector<std::size_t> pieces; // most bytes each read delivers, in turn
};

// Thrown by exitProcess, so that a test sees the end of the program.
struct FakeExit {
  int status;
};

class FakeSystem : public System {
 public:
  // What the test sets up.
  int stdoutColumns = -1;        // -1: standard output is not a terminal
  int controllingColumns = 0;    // 0: no controlling terminal
  bool stdinTerminal = false;
  std::map<std::string, std::string> environment;
  std::map<std::string, FakeFile> files;
  std::set<std::string> directories = {"/", "/data"};
  std::string cwd = "/data";
  int cwdError = 0;
  SerialPortAnswer ports[2];

  // What the program did.
  std::string output;
  std::vector<std::string> calls;  // "open PATH", "read H N", "close H", ...

  int standardOutputTerminalColumns() override { return stdoutColumns; }
  int controllingTerminalColumns() override { return controllingColumns; }
  bool standardInputIsTerminal() override { return stdinTerminal; }
  const char* environmentValue(const char* name) override;
  OpenAnswer openForReading(const char* path) override;
  FileKind fileKind(int handle) override;
  bool isDirectory(const char* path) override;
  ReadAnswer read(int handle, std::uint8_t* into, std::size_t count) override;
  void close(int handle) override;
  int currentDirectory(std::string& into) override;
  SerialPortAnswer serialPort(int index) override;
  void writeOutput(const char* bytes, std::size_t count) override;
  void waitForKey(int pauseMilliseconds, std::string_view restoreBytes) override;
  [[noreturn]] void exitProcess(int status) override;

 private:
  struct Handle {
    std::string path;
    std::size_t position = 0;
    std::size_t piece = 0;
  };
  std::map<int, Handle> handles_;
  int nextHandle_ = 3;
};

// Runs the program on system with the given arguments (without the program
// name) and returns its exit status.
int runWithFake(FakeSystem& system, const std::vector<std::string>& arguments);

}  // namespace vorka::testing
