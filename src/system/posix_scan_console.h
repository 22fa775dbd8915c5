#pragma once
// The real standard streams behind ScanConsole.
#include "system/scan_console.h"

namespace vorka {

class PosixScanConsole final : public ScanConsole {
 public:
  // Ignores SIGPIPE and SIGXFSZ for the whole process, so that output to a
  // reader that has gone or past the file size limit fails with an errno
  // (EPIPE, EFBIG) instead of ending the process.
  PosixScanConsole();

  int writeOutput(const char* bytes, std::size_t count) override;
  void writeError(std::string_view text) override;
  bool standardOutputIsOpen() override;
  bool standardOutputIsTerminal() override;
  bool standardInputIsTerminal() override;
  bool standardErrorIsTerminal() override;
  std::optional<int> standardErrorColumns() override;
  std::optional<FileIdentity> standardOutputFile() override;
  bool standardOutputIsPipe() override;
  void armLineErase(std::string_view eraseBytes) override;
  void disarmLineErase() override;
  void markLineShown(bool shown) override;
};

}  // namespace vorka
