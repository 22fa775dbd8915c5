#pragma once
// Standard output in large blocks: records are gathered in one buffer that
// is written when it is full and at the end, never a write per record.
#include <cstddef>
#include <memory>
#include <string_view>

#include "scan/output/scan_console.h"

namespace vorka {

class BlockWriter {
 public:
  static constexpr std::size_t kBlockSize = 64 * 1024;

  explicit BlockWriter(ScanConsole& console);
  BlockWriter(const BlockWriter&) = delete;
  BlockWriter& operator=(const BlockWriter&) = delete;

  // Adds bytes, writing out each block as it fills. After a failed write
  // nothing more is written.
  void append(std::string_view bytes);
  // Writes out what is held. Returns 0, or the errno of the first write
  // that failed, now or before.
  int flush();
  // The errno of the first write that failed; 0 while none has.
  int error() const { return error_; }

 private:
  ScanConsole& console_;
  std::unique_ptr<char[]> block_;
  std::size_t used_ = 0;
  int error_ = 0;
};

}  // namespace vorka
