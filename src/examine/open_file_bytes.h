#pragma once
// The confirming examination of an open file: its bytes read through the
// system seam as the header checks ask for them.
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "examine/header_probe.h"
#include "formats/confirmation.h"
#include "formats/file_bytes.h"
#include "system/file_system.h"

namespace vorka {

// The bytes read at once from the start of a regular file when the first
// bytes already read do not hold what a check asks for: most headers that
// confirm at the start lie within them.
inline constexpr std::size_t kHeadBytes = 4096;

// The most bytes read from a stream (a pipe, FIFO or device), which can be
// read only from its start on: the window of the search behind a stub, and
// a header starting at its end.
inline constexpr std::size_t kMostStreamBytes = kMostBytesAtOnce;

// The bytes of an open regular file of size bytes, read through files:
// the bytes already read from its start (first) serve what they hold;
// then the first kHeadBytes in one read; anything else in one read a
// request, but for a request within one of the last two such reads,
// served from it (a read at the start takes the whole stub window). A refused read is raised
// with its error number and errno.
class OpenFileBytes final : public FileBytes {
 public:
  OpenFileBytes(FileSystem& files, int handle, std::uint64_t size,
                std::span<const std::uint8_t> first);
  std::uint64_t size() const override { return size_; }
  std::span<const std::uint8_t> at(std::uint64_t offset, std::size_t count) override;

 private:
  // Reads count bytes from offset into into (resized to what was read).
  void readInto(std::uint64_t offset, std::size_t count, std::vector<std::uint8_t>& into);

  FileSystem& files_;
  int handle_;
  std::uint64_t size_;
  std::span<const std::uint8_t> first_;
  bool headRead_ = false;
  std::vector<std::uint8_t> head_;
  // The last two reads beyond the head: where each starts, how many bytes
  // it asked for, and those it got; the next to be read over.
  struct FarRead {
    std::uint64_t at = 0;
    std::size_t asked = 0;  // 0: none read
    std::vector<std::uint8_t> bytes;
  };
  std::array<FarRead, 2> far_;
  std::size_t nextFar_ = 0;
};

// Confirms the archive in file, open, whose first bytes probe holds (read
// through files by readHeaderProbe): a regular file through OpenFileBytes;
// a stream on from where the probe left it, up to kMostStreamBytes: all
// of it when it ends before, else its start, whatever follows unknown.
// Raises a refused read or fstat. With then, it is called with the
// confirmation and the file's bytes before the bytes are let go: a
// regular file's read ahead a window at a time (ReadAheadBytes), a
// stream's those held, cut true when the stream went on past them; and a
// second reader of the same bytes for the member test (tested), whose
// reads leave the first one's views alone: a regular file's own
// ReadAheadBytes, a stream's bytes held, their size exactly those held.
using WithConfirmedBytes =
    std::function<void(FileBytes& walked, FileBytes& tested, const Confirmation&, bool cut)>;
Confirmation confirmOpenFile(FileSystem& files, const OpenFile& file, const HeaderProbe& probe,
                             const WithConfirmedBytes& then = nullptr);

}  // namespace vorka
