#pragma once
// What the tests of the header checks share: bytes assembled in a string,
// the bitwise CRCs that their headers are made right with (apart from the
// tables of the code under test), a file in memory that counts its reads,
// and the comparison of a confirmation with the one a row expects.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "formats/confirmation.h"
#include "formats/file_bytes.h"

namespace vorka::testing {

// Bytes are held in a string: the headers are assembled by appending.
using Bytes = std::string;

inline std::span<const std::uint8_t> spanOf(const Bytes& bytes) {
  return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

// Appends the count-byte little-endian form of value.
inline void appendLe(Bytes& bytes, std::uint64_t value, int count) {
  for (int i = 0; i < count; ++i)
    bytes.push_back(static_cast<char>(value >> (8 * i)));
}

// A bitwise CRC-32 (ARJ, ZIP).
inline std::uint32_t referenceCrc32(const Bytes& bytes) {
  std::uint32_t crc = 0xFFFFFFFFU;
  for (const std::uint8_t byte : spanOf(bytes)) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc & 1U) != 0 ? (crc >> 1) ^ 0xEDB88320U : crc >> 1;
  }
  return ~crc;
}

// A bitwise CRC-16 (LZH).
inline std::uint16_t referenceCrc16(const Bytes& bytes) {
  std::uint16_t crc = 0;
  for (const std::uint8_t byte : spanOf(bytes)) {
    crc = static_cast<std::uint16_t>(crc ^ byte);
    for (int bit = 0; bit < 8; ++bit) {
      crc = (crc & 1U) != 0 ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001U)
                            : static_cast<std::uint16_t>(crc >> 1);
    }
  }
  return crc;
}

// The one recording file of the format tests: a file's bytes in memory,
// recording what the checks ask of them, the reads and the bytes those
// gave. With Spans::OneAtATime each read lands in one buffer that the next
// read overwrites, so that a check that keeps a span past its next read
// sees other bytes, and asks no more than kMostBytesAtOnce.
class RecordingBytes final : public FileBytes {
 public:
  enum class Spans { Kept, OneAtATime };
  explicit RecordingBytes(std::span<const std::uint8_t> bytes, Spans spans = Spans::Kept)
      : memory_(bytes), spans_(spans) {}
  explicit RecordingBytes(const Bytes& bytes, Spans spans = Spans::Kept)
      : RecordingBytes(spanOf(bytes), spans) {}
  std::uint64_t size() const override { return memory_.size(); }
  std::span<const std::uint8_t> at(std::uint64_t offset, std::size_t count) override {
    const auto read = memory_.at(offset, count);
    ++reads;
    bytesRead += read.size();
    if (spans_ == Spans::Kept) return read;
    EXPECT_LE(count, kMostBytesAtOnce);
    buffer_.assign(kMostBytesAtOnce, 0xA5);
    std::copy(read.begin(), read.end(), buffer_.begin());
    return {buffer_.data(), read.size()};
  }
  std::size_t reads = 0;
  std::uint64_t bytesRead = 0;

 private:
  MemoryBytes memory_;
  Spans spans_;
  std::vector<std::uint8_t> buffer_;
};

// Checks found against expected, row naming the case.
inline void expectConfirmation(const std::optional<Confirmation>& found,
                               const std::optional<Confirmation>& expected,
                               const std::string& row) {
  ASSERT_EQ(found.has_value(), expected.has_value()) << row;
  if (!found) return;
  EXPECT_EQ(found->kind, expected->kind) << row;
  EXPECT_EQ(found->offset, expected->offset) << row;
  EXPECT_EQ(found->basis, expected->basis) << row;
}

}  // namespace vorka::testing
