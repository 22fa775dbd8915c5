#pragma once
// The real operating system behind the System seam.
#include "console/system.h"

namespace vorka {

class PosixSystem final : public System {
 public:
  int standardOutputTerminalColumns() override;
  int controllingTerminalColumns() override;
  bool standardInputIsTerminal() override;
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
  bool sigpipeIgnored_ = false;
};

}  // namespace vorka
