#pragma once
// The bytes of one file as the confirming examination asks for them: at an
// offset, a bounded count at a time. The header checks read through this
// and nothing else, so that they are pure (tested on bytes in memory) and
// the reads of a real file (examine/open_file_bytes.h) live apart from them.
#include <cstddef>
#include <cstdint>
#include <span>

namespace vorka {

// The most bytes one call of FileBytes::at may ask for: the ZIP end
// search's window (the end record and the longest comment, with the ZIP64
// locator before them) and the stub window's tail both fit.
inline constexpr std::size_t kMostBytesAtOnce = 72 * 1024;

class FileBytes {
 public:
  virtual ~FileBytes() = default;
  // The file's size in bytes.
  virtual std::uint64_t size() const = 0;
  // The bytes from offset on, count of them (count at most
  // kMostBytesAtOnce), fewer where the file ends before: an empty span at
  // or past the end. The span stays valid until the next call of at. A
  // refused read is raised as a run-time failure and never returns.
  virtual std::span<const std::uint8_t> at(std::uint64_t offset, std::size_t count) = 0;
};

// The bytes of a file held in memory: for tests and fuzz targets.
class MemoryBytes final : public FileBytes {
 public:
  explicit MemoryBytes(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::uint64_t size() const override { return bytes_.size(); }
  std::span<const std::uint8_t> at(std::uint64_t offset, std::size_t count) override {
    if (offset >= bytes_.size()) return {};
    const std::size_t from = static_cast<std::size_t>(offset);
    const std::size_t bounded = count < kMostBytesAtOnce ? count : kMostBytesAtOnce;
    const std::size_t left = bytes_.size() - from;
    return bytes_.subspan(from, bounded < left ? bounded : left);
  }

 private:
  std::span<const std::uint8_t> bytes_;
};

}  // namespace vorka
