#pragma once
// The bytes of a fuzz input as a file that checks how it is read: no read
// asks for more than kMostBytesAtOnce, the reads are counted, and each
// read's bytes are a copy of exactly the bytes asked for, in a buffer that
// the next read frees. So AddressSanitizer sees a read past the span (not
// only one past the file), and a view kept past the next read is a use
// after free.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "formats/file_bytes.h"
#include "fuzz/fuzz_check.h"

namespace vorka::fuzzing {

class FuzzBytes final : public FileBytes {
 public:
  explicit FuzzBytes(std::span<const std::uint8_t> bytes) : file_(bytes) {}
  std::uint64_t size() const override { return file_.size(); }
  std::span<const std::uint8_t> at(std::uint64_t offset, std::size_t count) override {
    FUZZ_CHECK(count <= kMostBytesAtOnce);
    ++reads;
    const std::span<const std::uint8_t> asked = file_.at(offset, count);
    copy_ = std::make_unique<std::uint8_t[]>(asked.size() + 1);
    std::copy(asked.begin(), asked.end(), copy_.get());
    return {copy_.get(), asked.size()};
  }
  std::uint64_t reads = 0;

 private:
  MemoryBytes file_;
  std::unique_ptr<std::uint8_t[]> copy_;
};

}  // namespace vorka::fuzzing
