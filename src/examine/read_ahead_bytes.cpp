#include "examine/read_ahead_bytes.h"

#include <algorithm>

#include "failures/kernel_errors.h"
#include "failures/run_time_error.h"

namespace vorka {

ReadAheadBytes::ReadAheadBytes(FileSystem& files, int handle, std::uint64_t size)
    : files_(files), handle_(handle), size_(size) {}

std::span<const std::uint8_t> ReadAheadBytes::at(std::uint64_t offset, std::size_t count) {
  if (offset >= size_) return {};
  count = static_cast<std::size_t>(
      std::min<std::uint64_t>(std::min(count, kMostBytesAtOnce), size_ - offset));
  const bool held = offset >= windowAt_ && offset - windowAt_ + count <= window_.size();
  if (!held) {
    const auto wanted = static_cast<std::size_t>(
        std::min<std::uint64_t>(std::max(count, kReadAheadBytes), size_ - offset));
    window_.resize(wanted);
    windowAt_ = offset;
    std::size_t got = 0;
    while (got < wanted) {
      const ReadAnswer answer =
          files_.readAt(handle_, offset + got, window_.data() + got, wanted - got);
      if (answer.error != 0) {
        raiseSystemError(readErrorNumber(answer.error, FileKind::Regular), RaiseSite::Read,
                         answer.error);
      }
      if (answer.count == 0) break;
      got += answer.count;
    }
    // A file that shrank since its size was asked gives what it has.
    window_.resize(got);
  }
  const auto from = static_cast<std::size_t>(offset - windowAt_);
  if (from >= window_.size()) return {};
  return std::span<const std::uint8_t>(window_).subspan(from,
                                                        std::min(count, window_.size() - from));
}

}  // namespace vorka
