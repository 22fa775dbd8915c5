#pragma once
// The real operating system behind the TerminalSystem half of the seam.
#include <optional>

#include "system/terminal_system.h"

namespace vorka {

class PosixTerminalSystem final : public TerminalSystem {
 public:
  bool standardOutputIsTerminal() override;
  std::optional<int> standardOutputColumns() override;
  std::optional<int> controllingTerminalColumns() override;
  bool standardInputIsTerminal() override;
  const char* terminalType() override;
  const char* noColorSetting() override;
  void writeOutput(const char* bytes, std::size_t count) override;
  void waitForKey(int pauseMilliseconds, std::string_view restoreBytes) override;
  [[noreturn]] void exitProcess(int status) override;

 private:
  // One question to the kernel answers both facts of standard output.
  struct StandardOutputFacts {
    bool isTerminal = false;
    std::optional<int> columns;
  };
  const StandardOutputFacts& standardOutput();

  std::optional<StandardOutputFacts> standardOutput_;
  bool outputSignalsIgnored_ = false;
  bool callerIgnoresPipe_ = false;       // SIGPIPE was ignored before the program ran
  bool callerIgnoresFileLimit_ = false;  // so was SIGXFSZ
};

}  // namespace vorka
