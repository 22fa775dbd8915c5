#pragma once
// The bytes of an open regular file as a member walk reads them: many
// small headers one after another, so each read that misses takes a
// window of kReadAheadBytes from where it starts, and the headers that
// follow are served from it. Memory is the window alone, whatever the
// file's size.
#include <cstdint>
#include <span>
#include <vector>

#include "formats/file_bytes.h"
#include "system/file_system.h"

namespace vorka {

// The bytes one read that misses takes: at least this, or the count asked
// for when more (at most kMostBytesAtOnce).
inline constexpr std::size_t kReadAheadBytes = 64 * 1024;

// The bytes of an open regular file of size bytes, read through files a
// window at a time. A refused read is raised with its error number and
// errno, as OpenFileBytes raises it.
class ReadAheadBytes final : public FileBytes {
 public:
  ReadAheadBytes(FileSystem& files, int handle, std::uint64_t size);
  std::uint64_t size() const override { return size_; }
  std::span<const std::uint8_t> at(std::uint64_t offset, std::size_t count) override;

 private:
  FileSystem& files_;
  int handle_;
  std::uint64_t size_;
  std::uint64_t windowAt_ = 0;
  std::vector<std::uint8_t> window_;  // the bytes from windowAt_ on
};

}  // namespace vorka
