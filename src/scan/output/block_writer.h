#pragma once
// Standard output in large blocks: records are gathered in one buffer that
// is written when the next record would not fit and at the end, never a
// write per record, so that every write ends at a record's end. A reader
// of a stalled run, or of one killed mid-way, holds whole records. To a
// pipe the block is PIPE_BUF bytes: a write of no more is taken by the
// pipe whole or not at all, so that a run killed while it waits for a full
// pipe leaves whole records in it too.
#include <cstddef>
#include <memory>
#include <string_view>

#include "system/scan_console.h"

namespace vorka {

class BlockWriter {
 public:
  static constexpr std::size_t kBlockSize = 64 * 1024;
  // PIPE_BUF, as POSIX has it at least and Linux exactly.
  static constexpr std::size_t kPipeBlockSize = 4096;

  // Writes through console in blocks of blockSize bytes.
  explicit BlockWriter(ScanConsole& console, std::size_t blockSize = kBlockSize);
  BlockWriter(const BlockWriter&) = delete;
  BlockWriter& operator=(const BlockWriter&) = delete;

  // Adds one record (or the header, or the counts) whole: what is held is
  // written out first when the record would not fit beside it, and a
  // record longer than a block is then written by itself, in one write.
  // After a failed write nothing more is written.
  void append(std::string_view record);
  // Writes out what is held. Returns 0, or the errno of the first write
  // that failed, now or before.
  int flush();
  // The errno of the first write that failed; 0 while none has.
  int error() const { return error_; }

 private:
  ScanConsole& console_;
  std::size_t blockSize_;
  std::unique_ptr<char[]> block_;
  std::size_t used_ = 0;
  int error_ = 0;
};

}  // namespace vorka
